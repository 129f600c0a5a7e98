// A cursor over a Paradox table: along the block chain (the default and the
// primary-key order) or along a list of record offsets built from an index.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/io/order_reads.h"
#include "engine/paradox/px_table_data.h"
#include "engine/table_source.h"

namespace engine::paradox {

class ChainCursor : public Cursor {
 public:
  explicit ChainCursor(std::shared_ptr<const TableData> table);
  bool Next() override;
  Value Get(std::size_t column) override;

 private:
  std::shared_ptr<const TableData> table_;
  ChainRecords records_;
  std::span<const unsigned char> record_;  // empty when not on a record
  std::vector<unsigned char> plain_;       // an encrypted record, unscrambled
  std::vector<std::string> buffers_;
};

class OrderCursor : public Cursor {
 public:
  OrderCursor(std::shared_ptr<const TableData> table, std::vector<uint32_t> records);
  bool Next() override;
  Value Get(std::size_t column) override;

 private:
  std::shared_ptr<const TableData> table_;
  std::vector<uint32_t> records_;
  std::size_t next_ = 0;
  std::span<const unsigned char> record_;  // empty when not on a record
  std::vector<unsigned char> plain_;       // an encrypted record, unscrambled
  std::vector<std::string> buffers_;
  io::OrderReads reads_;  // over records_
};

// Decodes column `column` of `record`, a whole record's bytes.
Value ReadColumn(const TableData& table, std::span<const unsigned char> record, std::size_t column,
                 std::string& buffer);

}  // namespace engine::paradox
