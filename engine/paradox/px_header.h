// The header shared by .db tables and .Xnn/.XGn secondary index files: the fixed
// part, the level-4+ extension and the variable part (field descriptors, names,
// field numbers, sort-order and index names). Layout: docs/formats/paradox.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bytes/byte_view.h"
#include "engine/paradox/px_errors.h"

namespace engine::paradox {

// Header byte 0x04.
namespace file_type {
inline constexpr uint8_t kKeyedTable = 0;
inline constexpr uint8_t kPrimaryIndex = 1;
inline constexpr uint8_t kUnkeyedTable = 2;
inline constexpr uint8_t kSecondary = 3;            // .Xnn, not maintained
inline constexpr uint8_t kSecondaryMaintained = 5;  // .Xnn
inline constexpr uint8_t kComposite = 6;            // .XGn, not maintained
inline constexpr uint8_t kCompositeMaintained = 8;  // .XGn
}  // namespace file_type

// Field type codes of the descriptors.
namespace field_type {
inline constexpr uint8_t kAlpha = 0x01;
inline constexpr uint8_t kDate = 0x02;
inline constexpr uint8_t kShort = 0x03;
inline constexpr uint8_t kLong = 0x04;
inline constexpr uint8_t kCurrency = 0x05;
inline constexpr uint8_t kNumber = 0x06;
inline constexpr uint8_t kLogical = 0x09;
inline constexpr uint8_t kMemo = 0x0C;
inline constexpr uint8_t kBlob = 0x0D;
inline constexpr uint8_t kFmtMemo = 0x0E;
inline constexpr uint8_t kOle = 0x0F;
inline constexpr uint8_t kGraphic = 0x10;
inline constexpr uint8_t kTime = 0x14;
inline constexpr uint8_t kTimestamp = 0x15;
inline constexpr uint8_t kAutoInc = 0x16;
inline constexpr uint8_t kBcd = 0x17;
inline constexpr uint8_t kBytes = 0x18;
}  // namespace field_type

// Version byte 0x39: 3 = 3.0, 4 = 3.5, 5..9 = 4.x, 10..11 = 5.x, 12 = 7.x.
inline constexpr uint8_t kFirstLevel4Version = 5;
inline constexpr uint8_t kLevel7Version = 12;

struct FieldSpec {
  uint8_t type = 0;
  uint8_t size_byte = 0;  // the stored length, except for BCD: the number of decimals
  uint16_t length = 0;    // bytes in the record
  uint32_t offset = 0;    // from the record's start
  std::string_view name;  // the stored bytes, table code page
};

struct Header {
  uint16_t record_size = 0;
  uint16_t header_size = 0;
  uint8_t file_type = 0;
  uint32_t block_size = 0;
  uint32_t records = 0;
  uint16_t first_block = 0;
  uint8_t version = 0;
  uint16_t key_fields = 0;
  uint8_t sort_order = 0;
  int code_page = 0;                // 0 when the bytes pass unchanged
  uint32_t key = 0;                 // the password's check value (px_cipher.h); 0: not encrypted
  uint8_t first_indexed_field = 0;  // byte 0x15 of an index file
  uint8_t index_flags = 0;          // byte 0x55 of an index file
  std::vector<FieldSpec> fields;
  std::vector<uint16_t> field_numbers;  // level 4+; empty when absent
  std::string_view index_name;          // level-4+ index files

  bool keyed() const { return file_type == file_type::kKeyedTable; }
  bool encrypted() const { return key != 0; }
};

// Reads a .db or .X* header. Throws "Corrupt table/index header." for `path` with
// `role`; a level below 3.0 fails with the engine's Paradox 1.0 report.
Header ParseHeader(bytes::ByteView file, const std::string& path, FileRole role);

// The stored length of a field of `type` whose descriptor size byte is `size`.
uint16_t StoredLength(uint8_t type, uint8_t size);

// Level 3.0/3.5 headers carry no code page; the sort order names it.
int CodePageOfSortOrder(uint8_t sort_order);

}  // namespace engine::paradox
