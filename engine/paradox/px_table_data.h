// What an open Paradox table holds once its header is read: the mapped file, its
// columns and chain, the code-page converter and the .mb file when there is one.
// Cursors share it and only read it, so they may walk on several threads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "engine/bytes/byte_view.h"
#include "engine/io/byte_source.h"
#include "engine/open_options.h"
#include "engine/paradox/px_blocks.h"
#include "engine/paradox/px_header.h"
#include "engine/paradox/px_values.h"
#include "engine/table_source.h"

namespace engine::paradox {

struct TableData {
  TableData(TextCodePage cp, const OpenOptions& options)
      : code_page(cp), converter(cp.code_page, options.text_encoding), memo_texts(options.memo_texts) {}

  std::unique_ptr<io::ByteSource> source;
  bytes::ByteView file;
  std::string path;
  Header header;
  Chain chain;
  std::vector<Column> columns;
  TextCodePage code_page;
  base::CodePageConverter converter;  // the table's texts into the opening's encoding
  bool memo_texts = false;            // memo fields deliver their texts
  std::unique_ptr<io::ByteSource> mb_source;
  bytes::ByteView mb;
  std::vector<std::string> warnings;  // what the opening read with care

  DecodeContext context() const { return {&converter, mb_source ? &mb : nullptr, memo_texts}; }
  // Throws FileChanged when the table or its .mb file was cut short while
  // being read: what was read since may be zeros.
  void CheckUnchanged() const {
    io::ThrowIfChanged(source.get(), "Table");
    io::ThrowIfChanged(mb_source.get(), "File");
  }
};

}  // namespace engine::paradox
