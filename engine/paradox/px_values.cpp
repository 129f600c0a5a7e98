#include "engine/paradox/px_values.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "engine/civil_date.h"
#include "engine/paradox/px_blob.h"

namespace engine::paradox {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;
// Day number of 1970-01-01 when 0001-01-01 is day 1.
constexpr int64_t kUnixEpochDay = 719'163;

bool AllZero(std::span<const unsigned char> raw) {
  for (unsigned char b : raw) {
    if (b != 0) return false;
  }
  return true;
}

uint64_t BigEndian(std::span<const unsigned char> raw) {
  // The widths of numbers, money, dates and times load at once.
  if (raw.size() == 8 || raw.size() == 4) {
    uint64_t v = 0;
    std::memcpy(&v, raw.data(), raw.size());
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return raw.size() == 8 ? v : v >> 32;
  }
  uint64_t v = 0;
  for (unsigned char b : raw) v = (v << 8) | b;
  return v;
}

double FlippedDouble(std::span<const unsigned char> raw) {
  uint64_t v = BigEndian(raw);
  constexpr uint64_t kTop = uint64_t{1} << 63;
  v = (v & kTop) != 0 ? v & ~kTop : ~v;
  return std::bit_cast<double>(v);
}

struct KindOfType {
  ColumnKind kind;
  BlobSubtype subtype;
  uint8_t fixed_length;  // 0 when the descriptor's size is the length
};

KindOfType KindOf(uint8_t type) {
  using K = ColumnKind;
  using B = BlobSubtype;
  switch (type) {
    case field_type::kAlpha: return {K::kText, B::kOther, 0};
    case field_type::kDate: return {K::kDate, B::kOther, 4};
    case field_type::kShort: return {K::kInt16, B::kOther, 2};
    case field_type::kLong: return {K::kInt32, B::kOther, 4};
    case field_type::kCurrency: return {K::kMoney, B::kOther, 8};
    case field_type::kNumber: return {K::kFloat, B::kOther, 8};
    case field_type::kLogical: return {K::kLogical, B::kOther, 1};
    case field_type::kMemo: return {K::kBlob, B::kMemo, 0};
    case field_type::kBlob: return {K::kBlob, B::kBinary, 0};
    case field_type::kFmtMemo: return {K::kBlob, B::kFmtMemo, 0};
    case field_type::kOle: return {K::kBlob, B::kParadoxOle, 0};
    case field_type::kGraphic: return {K::kBlob, B::kGraphic, 0};
    case field_type::kTime: return {K::kTime, B::kOther, 4};
    case field_type::kTimestamp: return {K::kTimestamp, B::kOther, 8};
    case field_type::kAutoInc: return {K::kAutoInc, B::kOther, 4};
    case field_type::kBcd: return {K::kBcd, B::kOther, 17};
    case field_type::kBytes: return {K::kBytes, B::kOther, 0};
    default: return {K::kUnsupported, B::kOther, 0};
  }
}

Value Converted(std::string_view text, const DecodeContext& context, std::string& buffer) {
  if (context.converter == nullptr || context.converter->passes_through()) return Value::Text(text);
  buffer.clear();
  context.converter->Append(text, buffer);
  return Value::Text(buffer);
}

// A memo's or formatted memo's text, from the record's leader or the .mb,
// without the NULs and blanks after it. One whose text cannot be found keeps
// showing that it holds data.
Value DecodeMemo(const FieldSpec& field, const BlobPointer& p, std::span<const unsigned char> raw,
                 const DecodeContext& context, std::string& buffer) {
  std::span<const unsigned char> blob;
  std::vector<unsigned char> scratch;  // an encrypted .mb's blob, unscrambled
  if (InLeader(p)) {
    blob = raw.first(p.length);
  } else if (context.mb == nullptr) {
    return Value::Data();  // the opening told that the .mb is missing
  } else if (const auto in_mb = BlobIn(*context.mb, p, scratch)) {
    blob = *in_mb;
  } else {
    return Value::Text({});  // a pointer that leads nowhere holds no data
  }
  // A formatted memo without the sections' layout (as other writers than
  // Paradox store them) is text as it stands.
  if (field.type == field_type::kFmtMemo) blob = FormattedMemoText(blob).value_or(blob);
  std::string_view text(reinterpret_cast<const char*>(blob.data()), blob.size());
  while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.remove_suffix(1);
  // The value must outlive `scratch`.
  if (!scratch.empty() && (context.converter == nullptr || context.converter->passes_through())) {
    buffer.assign(text);
    return Value::Text(buffer);
  }
  return Converted(text, context, buffer);
}

// A blob's bytes, from the .mb or, for one wholly in the record, from the
// leader; never from a leader that holds only its first bytes.
Value BlobBytes(bool graphic, const BlobPointer& p, std::span<const unsigned char> raw,
                const DecodeContext& context, std::string& buffer) {
  std::span<const unsigned char> blob;
  std::vector<unsigned char> scratch;
  if (InLeader(p)) {
    blob = raw.first(p.length);
  } else if (context.mb == nullptr) {
    return Value::Data();
  } else if (const auto in_mb = BlobIn(*context.mb, p, scratch)) {
    blob = *in_mb;
  } else {
    return Value::Null();
  }
  // A graphic blob holds a header of its own before the picture: kind 1 in
  // its first four bytes (01 00 00 01; an OLE object's are 01 00 00 02),
  // then the picture's length, the blob's less these 8 bytes.
  if (graphic && blob.size() >= 8 && blob[0] == 1 && blob[1] == 0 && blob[2] == 0 && blob[3] == 1 &&
      bytes::ByteView(blob).U32LE(4) == blob.size() - 8) {
    blob = blob.subspan(8);
  }
  buffer.assign(reinterpret_cast<const char*>(blob.data()), blob.size());
  return Value::DataBytes(buffer);
}

Value DecodeBlob(const FieldSpec& field, std::span<const unsigned char> raw, const DecodeContext& context,
                 std::string& buffer) {
  BlobPointer p;
  const bool memo =
      (field.type == field_type::kMemo || field.type == field_type::kFmtMemo) && context.memo_texts;
  // A field too short for its pointer holds nothing we can find.
  if (!ReadBlobPointer(raw, p) || p.length == 0) return memo ? Value::Text({}) : Value::Null();
  if (memo) return DecodeMemo(field, p, raw, context, buffer);
  if (context.blob_bytes && (field.type == field_type::kGraphic || field.type == field_type::kBlob ||
                             field.type == field_type::kOle)) {
    return BlobBytes(field.type == field_type::kGraphic, p, raw, context, buffer);
  }
  if (context.mb == nullptr || InLeader(p)) return Value::Data();
  return ResolvesIn(*context.mb, p) ? Value::Data() : Value::Null();
}

Value DecodeBcd(const FieldSpec& field, std::span<const unsigned char> raw) {
  // Byte 0: bit 7 the sign (set = positive), bit 6 "value present"; a blank is
  // stored as 0 or as the bare number of decimals.
  const uint8_t lead = raw[0];
  if ((lead & 0x40) == 0) return Value::Null();
  Decimal d;
  d.negative = (lead & 0x80) == 0;
  d.count = 32;
  d.scale = field.size_byte;
  const uint8_t flip = d.negative ? 0x0F : 0x00;
  for (std::size_t i = 0; i < 16; ++i) {
    d.digits[2 * i] = static_cast<uint8_t>((raw[1 + i] >> 4) ^ flip);
    d.digits[2 * i + 1] = static_cast<uint8_t>((raw[1 + i] & 0x0F) ^ flip);
  }
  return Value::OfDecimal(d);
}

}  // namespace

int64_t FlippedInteger(std::span<const unsigned char> raw) {
  const unsigned bits = static_cast<unsigned>(raw.size()) * 8;
  const uint64_t sign = uint64_t{1} << (bits - 1);
  const uint64_t v = BigEndian(raw) ^ sign;
  return static_cast<int64_t>(v ^ sign) - static_cast<int64_t>(sign);
}

bool DateOfDay(int64_t day, Date& out) {
  const auto date = DateFromUnixDays(day - kUnixEpochDay);
  if (!date) return false;
  out = *date;
  return true;
}

Column ColumnOf(const FieldSpec& field, std::string name) {
  const KindOfType k = KindOf(field.type);
  Column c;
  c.name = std::move(name);
  c.kind = k.kind;
  c.subtype = k.subtype;
  c.size = field.size_byte;
  if (k.kind == ColumnKind::kBcd) c.scale = field.size_byte;
  // A fixed-width type with another stored width cannot be decoded.
  if (k.fixed_length != 0 && field.length != k.fixed_length) c.kind = ColumnKind::kUnsupported;
  return c;
}

Value DecodeField(const FieldSpec& field, ColumnKind kind, std::span<const unsigned char> raw,
                  const DecodeContext& context, std::string& buffer) {
  switch (kind) {
    case ColumnKind::kText: {
      const void* nul = std::memchr(raw.data(), 0, raw.size());
      const std::size_t n = nul == nullptr ? raw.size() : static_cast<const unsigned char*>(nul) - raw.data();
      if (n == 0) return Value::Null();
      return Converted(std::string_view(reinterpret_cast<const char*>(raw.data()), n), context, buffer);
    }
    case ColumnKind::kBlob: return DecodeBlob(field, raw, context, buffer);
    case ColumnKind::kBytes: return AllZero(raw) ? Value::Null() : Value::Data();
    case ColumnKind::kBcd: return DecodeBcd(field, raw);
    default: break;
  }
  if (AllZero(raw)) return Value::Null();
  switch (kind) {
    case ColumnKind::kInt16:
    case ColumnKind::kInt32:
    case ColumnKind::kAutoInc: return Value::Integer(FlippedInteger(raw));
    case ColumnKind::kFloat:
    case ColumnKind::kMoney: return Value::Float(FlippedDouble(raw));
    case ColumnKind::kLogical: return Value::Logical((raw[0] ^ 0x80) != 0);
    case ColumnKind::kDate: {
      Date d;
      return DateOfDay(FlippedInteger(raw), d) ? Value::OfDate(d) : Value::Null();
    }
    case ColumnKind::kTime: {
      const int64_t ms = FlippedInteger(raw);
      if (ms < 0 || ms >= kMsPerDay) return Value::Null();
      return Value::OfTime(static_cast<uint32_t>(ms));
    }
    case ColumnKind::kTimestamp: {
      // Rounded to the nearest millisecond (ties to even) before the split.
      const double v = std::nearbyint(FlippedDouble(raw));
      if (!std::isfinite(v) || v < 0 || v > 1e15) return Value::Null();
      const auto ms = static_cast<int64_t>(v);
      Date d;
      if (!DateOfDay(ms / kMsPerDay, d)) return Value::Null();
      return Value::OfTimestamp(d, static_cast<uint32_t>(ms % kMsPerDay));
    }
    default: return Value::Null();
  }
}

}  // namespace engine::paradox
