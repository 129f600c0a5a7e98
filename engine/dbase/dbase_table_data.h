// What an open dBASE-family table holds while cursors walk it: the mapped file,
// its checked header, the code-page converters, the memo and index files. It
// is not changed once opened (but for the flag a walk raises when it meets a
// memo it cannot read), so cursors on several threads may share it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "engine/bytes/byte_view.h"
#include "engine/dbase/dbf_header.h"
#include "engine/dbase/index_file.h"
#include "engine/dbase/memo_file.h"
#include "engine/io/byte_source.h"
#include "engine/table_source.h"

namespace engine::dbase {

struct TableData {
  TableData(std::unique_ptr<io::ByteSource> source, DbfHeader h, MemoFile m)
      : data(std::move(source)), view(data->bytes()), header(std::move(h)), memo(std::move(m)) {}

  std::unique_ptr<io::ByteSource> data;
  bytes::ByteView view;
  DbfHeader header;
  TextCodePage code_page;
  base::CodePageConverter converter;  // the table's texts into the opening's encoding
  // Texts marked not to be converted (Visual FoxPro's binary fields): their
  // bytes stand, read as Windows-1251 where the target is UTF-8.
  base::CodePageConverter binary_converter;
  MemoFile memo;
  bool memo_texts = false;  // memo fields deliver their texts
  bool blob_bytes = false;  // general, picture and binary memos deliver their bytes
  // A walk met a memo whose block could not be read; warnings() tells it once.
  mutable std::atomic<bool> memo_unread{false};
  std::vector<Column> columns;
  std::vector<std::size_t> field_of_column;  // columns hide _NullFlags
  std::unique_ptr<IndexFile> index_file;     // the production index
  std::unique_ptr<IndexFile> standalone;     // the index file the opening was given, if any
  // One per tag of index_file, then the stand-alone file's.
  std::vector<IndexDescription> indexes;
  std::vector<std::string> warnings;  // what was read with care, for the table's warnings()

  const std::string& path() const { return data->path(); }
  // Record `n` (from 0, below header.records): always inside the file.
  const unsigned char* Record(uint64_t n) const {
    return view.data() + header.header_length + n * header.record_length;
  }
  // Only '*' marks a deleted record; other writers put 0x00 or 0x20 for live.
  bool Deleted(uint64_t n) const { return *Record(n) == '*'; }
  // Throws FileChanged when the table or its memo file was cut short while
  // being read: what was read since may be zeros.
  void CheckUnchanged() const {
    io::ThrowIfChanged(data.get(), "Table");
    io::ThrowIfChanged(memo.source(), "File");
  }
};

// The cursor over `table`'s records in physical order when `order` is null,
// else over the records `order` lists (numbers from 1, inside the table).
std::unique_ptr<Cursor> MakeDbaseCursor(std::shared_ptr<const TableData> table,
                                        std::shared_ptr<const std::vector<uint32_t>> order);

}  // namespace engine::dbase
