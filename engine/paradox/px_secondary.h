// Secondary indexes beside a table: single-field .Xnn (nn = the field's number in
// hex) and named or composite .XGn files. Each .X* file is itself a keyed table
// whose chain order is the index order; its entries lead back to table records.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/sibling_files.h"
#include "engine/paradox/px_cipher.h"
#include "engine/paradox/px_header.h"
#include "engine/paradox/px_table_data.h"
#include "engine/table_source.h"

namespace engine::paradox {

class SecondaryIndex {
 public:
  // The index files beside the table, in listing order (.Xnn by number, then .XGn
  // by number). A file that cannot be described is listed only when its name
  // tells its field (.Xnn); its order then fails with "Corrupt index.". One
  // whose fields no longer match the table's at the numbers it names is listed
  // by its stored name and those fields of today; its order fails with "Index
  // is out of date.".
  static std::vector<SecondaryIndex> Find(const TableData& table, const io::SiblingFiles& siblings);

  const IndexDescription& description() const { return description_; }

  // The table's records in this index's order, as file offsets, found on the
  // threads of `parallel` when it is given. Throws "Corrupt index." or "Index
  // is out of date." with the index file's path.
  std::vector<uint32_t> Order(const TableData& table, const ParallelFor& parallel = {}) const;

 private:
  std::string path_;
  IndexDescription description_;
  std::shared_ptr<io::ByteSource> source_;  // null when the file could not be read
  Header header_;
  std::vector<uint16_t> fields_;  // 0-based table fields, in key order
  std::optional<Cipher> cipher_;  // an encrypted index file's
  bool maintained_ = false;
  bool out_of_date_ = false;  // the table was restructured after the index was written

  bool Describe(const TableData& table);
  // The index's entries in `index` (its plain bytes), once they are found to
  // cover the table as it is; `source`, when given, gets back what was read.
  Chain CheckedEntries(const TableData& table, bytes::ByteView index, const io::ByteSource* source) const;
  void CheckUnchanged(const TableData& table) const;
};

}  // namespace engine::paradox
