// Field values: which column kind each stored type becomes, and decoding one
// field's bytes in place. Numbers, dates and times are big-endian with the top
// bit flipped so that they sort as raw bytes; all-zero bytes are blank (null).
#pragma once

#include <span>
#include <string>

#include "base/codepage.h"
#include "engine/bytes/byte_view.h"
#include "engine/paradox/px_blob.h"
#include "engine/paradox/px_header.h"
#include "engine/table_source.h"
#include "engine/value.h"

namespace engine::paradox {

// The column of `field`, named `name` (already Windows-1251).
Column ColumnOf(const FieldSpec& field, std::string name);

// What the decoder needs beyond the field's bytes.
struct DecodeContext {
  const base::CodePageConverter* converter = nullptr;
  const BlobFile* mb = nullptr;  // the .mb file, or nullptr when there is none
  // Memo and formatted memo fields deliver their texts, not only whether they
  // hold data.
  bool memo_texts = false;
  // Graphic, binary and OLE blobs deliver their bytes.
  bool blob_bytes = false;
};

// Decodes `raw` (the field's bytes, `field.length` of them) as a value of the
// column `kind`. A converted text lands in `buffer`; an unconverted one points
// into `raw`.
Value DecodeField(const FieldSpec& field, ColumnKind kind, std::span<const unsigned char> raw,
                  const DecodeContext& context, std::string& buffer);

// A signed integer of raw.size() bytes (1..8), stored big-endian with its top bit flipped.
int64_t FlippedInteger(std::span<const unsigned char> raw);

// The date of day `day` counted from 0001-01-01 as day 1; false outside years 1..9999.
bool DateOfDay(int64_t day, Date& out);

}  // namespace engine::paradox
