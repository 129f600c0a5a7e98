#include "engine/dbase/dbf_header.h"

#include <algorithm>

#include "engine/engine_error.h"

namespace engine::dbase {
namespace {

constexpr uint32_t kShortDescriptor = 32;
constexpr uint32_t kLevel7Descriptor = 48;
constexpr uint32_t kLevel7FirstDescriptor = 68;

[[noreturn]] void CorruptHeader(const std::string& path) {
  throw MakeError(status::kCorruptHeader, "Corrupt table/index header.", "Table", path);
}

[[noreturn]] void UnknownType(const std::string& path) {
  throw MakeError(status::kUnknownTableType, "Unknown table type.", "Table", path);
}

// The version bytes the dBASE family writes (docs/formats/dbase.md, "Version
// byte"). dBASE II (0x02) has another header layout and is refused.
bool KnownVersion(uint8_t v) {
  switch (v) {
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x43:
    case 0x63:
    case 0x7B:
    case 0x83:
    case 0x8B:
    case 0x8C:
    case 0xCB:
    case 0xE5:
    case 0xF5:
    case 0xFB: return true;
    default: return false;
  }
}

Decoding DecodingOf(char type, int length, Dialect d) {
  const bool level7 = d == Dialect::kLevel7;
  const bool vfp = d == Dialect::kVisualFoxPro;
  auto sized = [length](int want, Decoding dec) { return length == want ? dec : Decoding::kNone; };
  switch (type) {
    case 'C': return Decoding::kCharacter;
    case 'N':
    case 'F': return Decoding::kNumber;
    case 'D': return Decoding::kDate;
    case 'L': return Decoding::kLogical;
    case 'M':
    case 'G':
    case 'P': return Decoding::kMemo;
    case 'B': return vfp ? sized(8, Decoding::kFoxDouble) : Decoding::kMemo;
    case 'W': return level7 ? Decoding::kNone : Decoding::kMemo;
    case 'Y': return level7 ? Decoding::kNone : sized(8, Decoding::kFoxMoney);
    case 'T': return level7 ? Decoding::kNone : sized(8, Decoding::kFoxDateTime);
    case 'I': return sized(4, level7 ? Decoding::kLevel7Int : Decoding::kFoxInt);
    case 'V': return vfp ? Decoding::kVarChar : Decoding::kNone;
    case 'Q': return vfp ? Decoding::kVarBinary : Decoding::kNone;
    case '+': return level7 ? sized(4, Decoding::kLevel7Int) : Decoding::kNone;
    case 'O': return level7 ? sized(8, Decoding::kLevel7Double) : Decoding::kNone;
    case '@': return level7 ? sized(8, Decoding::kLevel7Timestamp) : Decoding::kNone;
    default: return Decoding::kNone;
  }
}

std::string NameOf(std::string_view raw) {
  const auto nul = raw.find('\0');
  if (nul != std::string_view::npos) raw = raw.substr(0, nul);
  while (!raw.empty() && raw.back() == ' ') raw.remove_suffix(1);
  return std::string(raw);
}

// Walks the fields in order and hands out the _NullFlags bits: a V or Q field
// takes a length bit, then a nullable field a null bit (docs/formats/dbase.md,
// "_NullFlags").
void AssignNullBits(DbfHeader& h) {
  if (h.dialect != Dialect::kVisualFoxPro || h.null_flags_field < 0) return;
  const int capacity = 8 * h.fields[static_cast<std::size_t>(h.null_flags_field)].length;
  int next = 0;
  for (std::size_t i = 0; i < h.fields.size(); ++i) {
    if (static_cast<int>(i) == h.null_flags_field) continue;
    FieldDescriptor& f = h.fields[i];
    if (f.type == 'V' || f.type == 'Q') {
      if (next < capacity) f.length_bit = next;
      ++next;
    }
    if (f.flags & 0x02) {
      if (next < capacity) f.null_bit = next;
      ++next;
    }
  }
}

}  // namespace

DbfHeader ReadDbfHeader(bytes::ByteView file, const std::string& path) {
  if (file.size() < kShortDescriptor) CorruptHeader(path);
  DbfHeader h;
  h.version = file.U8(0);
  if (!KnownVersion(h.version)) UnknownType(path);
  if ((h.version & 0x07) == 4) {
    h.dialect = Dialect::kLevel7;
  } else if (h.version >= 0x30 && h.version <= 0x32) {
    h.dialect = Dialect::kVisualFoxPro;
  }
  h.header_records = file.U32LE(4);
  h.header_length = file.U16LE(8);
  h.record_length = file.U16LE(10);
  h.table_flags = file.U8(28);
  h.language_driver = file.U8(29);

  const bool level7 = h.dialect == Dialect::kLevel7;
  const uint32_t first = level7 ? kLevel7FirstDescriptor : kShortDescriptor;
  const uint32_t step = level7 ? kLevel7Descriptor : kShortDescriptor;
  if (h.header_length < first || h.header_length > file.size() || h.record_length == 0) {
    CorruptHeader(path);
  }

  // Descriptors end at 0x0D, at 0x00 (some writers) or at the header length
  // (writers that leave the terminator out).
  uint64_t plain_sum = 0;
  uint64_t long_sum = 0;
  for (uint32_t pos = first; pos + step <= h.header_length; pos += step) {
    const uint8_t lead = file.U8(pos);
    if (lead == 0x0D || lead == 0x00) break;
    FieldDescriptor f;
    if (level7) {
      f.raw_name = NameOf(file.Chars(pos, 32));
      f.type = static_cast<char>(file.U8(pos + 32));
      f.length = file.U8(pos + 33);
      f.decimals = file.U8(pos + 34);
    } else {
      f.raw_name = NameOf(file.Chars(pos, 11));
      f.type = static_cast<char>(file.U8(pos + 11));
      f.length = file.U8(pos + 16);
      f.decimals = file.U8(pos + 17);
      f.flags = file.U8(pos + 18);
    }
    plain_sum += static_cast<uint64_t>(f.length);
    long_sum += static_cast<uint64_t>(f.type == 'C' ? f.length + 256 * f.decimals : f.length);
    h.fields.push_back(std::move(f));
  }
  // FoxPro, Clipper and Harbour keep the high byte of a long C length in the
  // decimals byte; use it only when that alone makes the lengths add up.
  const bool long_c = !level7 && plain_sum + 1 != h.record_length && long_sum + 1 == h.record_length;
  const uint64_t field_span = (long_c ? long_sum : plain_sum) + 1;

  uint32_t offset = 1;
  for (std::size_t i = 0; i < h.fields.size(); ++i) {
    FieldDescriptor& f = h.fields[i];
    if (long_c && f.type == 'C') {
      f.length += 256 * f.decimals;
      f.decimals = 0;
    }
    f.offset = offset;
    offset += static_cast<uint32_t>(f.length);
    if (f.type == '0' && h.dialect == Dialect::kVisualFoxPro && h.null_flags_field < 0) {
      h.null_flags_field = static_cast<int>(i);
    }
    f.decoding = DecodingOf(f.type, f.length, h.dialect);
  }
  AssignNullBits(h);

  // A truncated last record, or a count larger than the file, is cut to the
  // whole records the file holds.
  // The stride is the header's record length even when the fields reach past
  // it (one writer stores 1016 for 1017-byte records): the last record read
  // must still hold all its fields.
  const uint64_t body = file.size() - h.header_length;
  const uint64_t span = std::max<uint64_t>(field_span, h.record_length);
  const uint64_t whole = body < span ? 0 : (body - span) / h.record_length + 1;
  h.records = std::min<uint64_t>(h.header_records, whole);
  return h;
}

}  // namespace engine::dbase
