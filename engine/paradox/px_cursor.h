// A cursor over a Paradox table: along the block chain (the default and the
// primary-key order) or along a list of record offsets built from an index.
// Either walk can be cut into runs over places in its order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/io/order_reads.h"
#include "engine/paradox/px_blocks.h"
#include "engine/paradox/px_table_data.h"
#include "engine/table_source.h"

namespace engine::paradox {

// Over the records at places [begin, end) of the chain; the whole walk gives
// the blocks it passed back, a run leaves that to it.
class ChainCursor : public Cursor {
 public:
  explicit ChainCursor(std::shared_ptr<const TableData> table);
  ChainCursor(std::shared_ptr<const TableData> table, uint64_t begin, uint64_t end);
  bool Next() override;
  Value Get(std::size_t column) override;
  std::size_t Positions() const override;
  std::unique_ptr<Cursor> Run(std::size_t begin, std::size_t end) const override;
  std::size_t Position() const override { return static_cast<std::size_t>(position_); }
  void ReleaseBefore(std::size_t position) override;

 private:
  std::shared_ptr<const TableData> table_;
  ChainRecords records_;
  uint64_t position_;
  uint64_t end_;
  std::span<const unsigned char> record_;  // empty when not on a record
  std::vector<unsigned char> plain_;       // an encrypted record, unscrambled
  std::vector<std::string> buffers_;
  // What ReleaseBefore has given back: the blocks before this place in the chain.
  std::size_t released_blocks_ = 0;
  PassedBlocks passed_;
};

// Over the records at places [begin, end) of `records`, an order of file offsets.
class OrderCursor : public Cursor {
 public:
  OrderCursor(std::shared_ptr<const TableData> table, std::shared_ptr<const std::vector<uint32_t>> records);
  OrderCursor(std::shared_ptr<const TableData> table, std::shared_ptr<const std::vector<uint32_t>> records,
              std::size_t begin, std::size_t end);
  bool Next() override;
  Value Get(std::size_t column) override;
  std::size_t Positions() const override { return records_->size(); }
  std::unique_ptr<Cursor> Run(std::size_t begin, std::size_t end) const override;
  std::size_t Position() const override { return std::min(next_, end_); }
  void ReleaseBefore(std::size_t position) override;

 private:
  std::shared_ptr<const TableData> table_;
  std::shared_ptr<const std::vector<uint32_t>> records_;
  std::size_t begin_;
  std::size_t next_;
  std::size_t end_;
  std::span<const unsigned char> record_;  // empty when not on a record
  std::vector<unsigned char> plain_;       // an encrypted record, unscrambled
  std::vector<std::string> buffers_;
  std::optional<io::OrderReads> reads_;  // the whole walk's
  io::ReadAhead ahead_;                  // a run's
};

// Decodes column `column` of `record`, a whole record's bytes.
Value ReadColumn(const TableData& table, std::span<const unsigned char> record, std::size_t column,
                 std::string& buffer);

}  // namespace engine::paradox
