// What an open Paradox table holds once its header is read: the mapped file, its
// columns and chain, the code-page converter and the .mb file when there is one.
// Cursors share it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "engine/bytes/byte_view.h"
#include "engine/io/byte_source.h"
#include "engine/paradox/px_blocks.h"
#include "engine/paradox/px_header.h"
#include "engine/paradox/px_values.h"
#include "engine/table_source.h"

namespace engine::paradox {

struct TableData {
  explicit TableData(int code_page) : converter(code_page) {}

  std::unique_ptr<io::ByteSource> source;
  bytes::ByteView file;
  std::string path;
  Header header;
  Chain chain;
  std::vector<Column> columns;
  base::CodePageConverter converter;
  std::unique_ptr<io::ByteSource> mb_source;
  bytes::ByteView mb;

  // What a cursor decodes with, converting through `texts` (the table's
  // converter, or a thread's own clone of it).
  DecodeContext context(const base::CodePageConverter& texts) const {
    return {&texts, mb_source ? &mb : nullptr};
  }
  // Throws FileChanged when the table or its .mb file was cut short while
  // being read: what was read since may be zeros.
  void CheckUnchanged() const {
    io::ThrowIfChanged(source.get(), "Table");
    io::ThrowIfChanged(mb_source.get(), "File");
  }
};

}  // namespace engine::paradox
