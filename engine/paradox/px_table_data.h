// What an open Paradox table holds once its header is read: the mapped file, its
// columns and chain, the code-page converter, the .mb file when there is one,
// and for an encrypted table the cipher that unscrambles its blocks as they
// are read. Cursors share it and only read it, so they may walk on several threads.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "engine/bytes/byte_view.h"
#include "engine/io/byte_source.h"
#include "engine/open_options.h"
#include "engine/paradox/px_blob.h"
#include "engine/paradox/px_blocks.h"
#include "engine/paradox/px_cipher.h"
#include "engine/paradox/px_header.h"
#include "engine/paradox/px_values.h"
#include "engine/table_source.h"

namespace engine::paradox {

struct TableData {
  TableData(TextCodePage cp, const OpenOptions& options)
      : code_page(cp),
        converter(cp.code_page, options.text_encoding),
        memo_texts(options.memo_texts),
        blob_bytes(options.blob_bytes) {}

  std::unique_ptr<io::ByteSource> source;
  bytes::ByteView file;
  std::string path;
  Header header;
  Chain chain;
  std::vector<Column> columns;
  TextCodePage code_page;
  base::CodePageConverter converter;  // the table's texts into the opening's encoding
  bool memo_texts = false;            // memo fields deliver their texts
  bool blob_bytes = false;            // picture blobs deliver their bytes
  std::optional<Cipher> cipher;       // an encrypted table's
  std::unique_ptr<io::ByteSource> mb_source;
  std::optional<BlobFile> mb;
  std::vector<std::string> warnings;  // what the opening read with care

  DecodeContext context() const { return {&converter, mb ? &*mb : nullptr, memo_texts, blob_bytes}; }
  // The record at file offset `offset` (inside the chain): the file's own
  // bytes, or unscrambled into `scratch`, the caller's.
  std::span<const unsigned char> Record(uint32_t offset, std::vector<unsigned char>& scratch) const {
    if (!cipher) return file.Span(offset, header.record_size);
    scratch.resize(header.record_size);
    cipher->Decipher(file, offset, scratch);
    return scratch;
  }
  // Throws FileChanged when the table or its .mb file was cut short while
  // being read: what was read since may be zeros.
  void CheckUnchanged() const {
    io::ThrowIfChanged(source.get(), "Table");
    io::ThrowIfChanged(mb_source.get(), "File");
  }
};

}  // namespace engine::paradox
