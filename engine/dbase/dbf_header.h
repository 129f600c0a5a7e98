// The .dbf header and its field descriptors, read once when a table opens and
// checked against each other and the file size. See docs/formats/dbase.md,
// sections "Header" and "Field descriptors".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/bytes/byte_view.h"

namespace engine::dbase {

enum class Dialect : uint8_t {
  kDbase,         // dBASE III, III PLUS, IV, 5, FoxBASE, FoxPro 2.x, Clipper
  kLevel7,        // dBASE 7: 48-byte descriptors, binary I + O @ types
  kVisualFoxPro,  // 0x30, 0x31, 0x32: _NullFlags, 4-byte memo pointers, V Q B
};

// How the bytes of one field turn into a value.
enum class Decoding : uint8_t {
  kCharacter,        // C: trailing blanks trimmed, cut at a NUL
  kVarChar,          // VFP V: length from the last byte when the length bit is set
  kNumber,           // N, F: a number as text
  kDate,             // D: YYYYMMDD
  kLogical,          // L
  kMemo,             // M G P W and dBASE B: a block pointer into the memo file
  kVarBinary,        // VFP Q
  kLevel7Int,        // level-7 I and +: big-endian, sign bit flipped
  kLevel7Double,     // level-7 O
  kLevel7Timestamp,  // level-7 @
  kFoxInt,           // VFP I: int32 little-endian
  kFoxMoney,         // VFP Y: int64 / 10000
  kFoxDouble,        // VFP B: little-endian double
  kFoxDateTime,      // VFP T: Julian day + milliseconds
  kNone,             // a type this engine does not present
};

struct FieldDescriptor {
  std::string raw_name;  // in the table's code page
  char type = 0;
  int length = 0;
  int decimals = 0;
  uint8_t flags = 0;    // Visual FoxPro field flags (byte 18)
  uint32_t offset = 0;  // inside the record, after the deletion byte
  Decoding decoding = Decoding::kNone;
  int null_bit = -1;    // bit in _NullFlags saying "null", or -1
  int length_bit = -1;  // bit in _NullFlags saying "shorter than the field", or -1
};

struct DbfHeader {
  uint8_t version = 0;
  Dialect dialect = Dialect::kDbase;
  uint32_t header_records = 0;          // the header's count, deleted records included
  uint64_t records = 0;                 // that count, capped by the whole records the file holds
  uint32_t header_length = 0;           // offset of record 1
  uint32_t record_length = 0;           // stride, deletion byte included
  uint8_t table_flags = 0;              // byte 28
  uint8_t language_driver = 0;          // byte 29
  std::vector<FieldDescriptor> fields;  // every stored field, _NullFlags included
  int null_flags_field = -1;            // index in `fields` of _NullFlags, or -1
};

// Reads and checks the header. Throws EngineError naming `path`: "Unknown table
// type." for dBASE II and unknown version bytes, "Corrupt table/index header."
// when the lengths disagree with each other or with the file.
DbfHeader ReadDbfHeader(bytes::ByteView file, const std::string& path);

}  // namespace engine::dbase
