#include "engine/paradox/px_header.h"

namespace engine::paradox {
namespace {

constexpr std::size_t kFixedPart = 0x58;
constexpr std::size_t kExtendedPart = 0x78;
constexpr uint32_t kLevel4Marker = 0xFF00FF00;

bool IsTableOrIndexData(uint8_t type) {
  return type == file_type::kKeyedTable || type == file_type::kUnkeyedTable ||
         type == file_type::kSecondary || type == file_type::kSecondaryMaintained ||
         type == file_type::kComposite || type == file_type::kCompositeMaintained;
}

// A zero-terminated string that must end inside `limit`.
std::string_view ReadName(bytes::ByteView view, std::size_t& pos, std::size_t limit) {
  const std::size_t start = pos;
  while (pos < limit && view.U8(pos) != 0) ++pos;
  if (pos >= limit) throw bytes::OutOfRange(start, limit - start);
  std::string_view name = view.Chars(start, pos - start);
  ++pos;
  return name;
}

// Whether the header's first bytes have the layout of a Paradox file at all:
// a known file type, a block size in whole KiB up to 32 that holds a record,
// a header inside the file, at least one field. A file without it (a dBASE
// table without its extension, say) is no Paradox table of any level.
bool HasParadoxLayout(bytes::ByteView file) {
  const uint16_t record_size = file.U16LE(0x00);
  const uint16_t header_size = file.U16LE(0x02);
  const uint8_t block_kib = file.U8(0x05);
  return file.U8(0x04) <= file_type::kCompositeMaintained && block_kib >= 1 && block_kib <= 32 &&
         record_size > 0 && record_size + 6u <= block_kib * 1024u && header_size >= kFixedPart &&
         header_size <= file.size() && file.U16LE(0x21) > 0;
}

}  // namespace

uint16_t StoredLength(uint8_t type, uint8_t size) {
  switch (type) {
    case field_type::kBcd: return 17;
    default: return size;
  }
}

int CodePageOfSortOrder(uint8_t sort_order) {
  switch (sort_order) {
    case 0xC0: return 866;
    case 0x54: return 850;
    case 0xE6:
    case 0x82: return 865;
    case 0x03: return 936;
    case 0x11:
    case 0x62:
    case 0x4C:
    case 0x40: return 1252;
    default: return 437;
  }
}

Header ParseHeader(bytes::ByteView file, const std::string& path, FileRole role) {
  Header h;
  try {
    if (file.size() < kFixedPart) throw CorruptHeader(path, role);
    h.version = file.U8(0x39);
    h.file_type = file.U8(0x04);
    if (h.version < 3) {
      if (role == FileRole::kTable && !HasParadoxLayout(file)) {
        throw MakeError(status::kUnknownTableType, "Not a Paradox table.", "Table", path);
      }
      throw MakeError(status::kParadox1, "Paradox 1.0 tables are not supported.",
                      role == FileRole::kTable ? "Table" : "File", path);
    }
    if (h.version > kLevel7Version) throw CorruptHeader(path, role);
    // A primary or secondary index file handed over as the table itself.
    if (role == FileRole::kTable && h.file_type != file_type::kKeyedTable &&
        h.file_type != file_type::kUnkeyedTable && h.file_type <= file_type::kCompositeMaintained) {
      throw MakeError(status::kUnknownTableType, "Unknown table type.", "Table", path);
    }
    if (!IsTableOrIndexData(h.file_type)) throw CorruptHeader(path, role);
    h.record_size = file.U16LE(0x00);
    h.header_size = file.U16LE(0x02);
    const uint8_t block_kib = file.U8(0x05);
    h.block_size = block_kib * 1024u;
    h.records = file.U32LE(0x06);
    h.first_block = file.U16LE(0x0E);
    h.first_indexed_field = file.U8(0x15);
    const uint16_t field_count = file.U16LE(0x21);
    h.key_fields = file.U16LE(0x23);
    h.sort_order = file.U8(0x29);
    h.index_flags = file.U8(0x55);

    const bool extended = h.version >= kFirstLevel4Version;
    const std::size_t descriptors = extended ? kExtendedPart : kFixedPart;
    if (block_kib < 1 || block_kib > 32 || h.record_size == 0 || h.record_size + 6u > h.block_size ||
        h.header_size < descriptors || h.header_size > file.size() || field_count == 0 ||
        h.key_fields > field_count) {
      throw CorruptHeader(path, role);
    }
    if (extended) {
      h.key = file.U32LE(0x5C);
      h.code_page = file.U16LE(0x6A);
    } else {
      const uint32_t key = file.U32LE(0x25);
      h.key = key == kLevel4Marker ? 0 : key;
      h.code_page = CodePageOfSortOrder(h.sort_order);
    }

    // Everything below lies inside the header; a name that runs past it is damage.
    const bytes::ByteView head = file.Sub(0, h.header_size);
    std::size_t pos = descriptors;
    uint32_t offset = 0;
    // The descriptors must lie in the header before we make room for them.
    if (!head.Has(pos, 2u * field_count)) throw CorruptHeader(path, role);
    h.fields.reserve(field_count);
    for (uint16_t i = 0; i < field_count; ++i) {
      FieldSpec f;
      f.type = head.U8(pos);
      f.size_byte = head.U8(pos + 1);
      f.length = StoredLength(f.type, f.size_byte);
      // A field of length 0 is kept (the table component gives it no field).
      if (f.type == field_type::kBcd && f.size_byte > 32) throw CorruptHeader(path, role);
      f.offset = offset;
      offset += f.length;
      h.fields.push_back(f);
      pos += 2;
    }
    if (offset != h.record_size) throw CorruptHeader(path, role);
    // The table-name pointer and one name pointer per field, then the table name
    // as it was at creation.
    pos += 4 + 4u * field_count + (h.version >= kLevel7Version ? 261 : 79);
    for (auto& f : h.fields) f.name = ReadName(head, pos, h.header_size);

    if (extended) {
      const bool is_index = h.file_type != file_type::kKeyedTable && h.file_type != file_type::kUnkeyedTable;
      // A table needs nothing of what follows; an index file needs all of it.
      if (!head.Has(pos, 2u * field_count)) {
        if (is_index) throw CorruptHeader(path, role);
        return h;
      }
      h.field_numbers.reserve(field_count);
      for (uint16_t i = 0; i < field_count; ++i) h.field_numbers.push_back(head.U16LE(pos + 2u * i));
      pos += 2u * field_count;
      if (is_index) {
        ReadName(head, pos, h.header_size);  // sort-order name
        h.index_name = ReadName(head, pos, h.header_size);
      }
    }
  } catch (const bytes::OutOfRange&) {
    throw CorruptHeader(path, role);
  }
  return h;
}

}  // namespace engine::paradox
