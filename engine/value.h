// Typed values as the engine delivers them, one column of the current record at
// a time. Null is its own type, never an empty text or a zero.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

struct Date {
  int32_t year = 1;  // 1..9999; the readers deliver a date outside that range as null
  uint8_t month = 1;
  uint8_t day = 1;
  friend bool operator==(const Date&, const Date&) = default;
};

// A decimal number as stored (binary-coded decimal): `count` digits, most
// significant first, of which the last `scale` follow the decimal point. A
// digit above 9 is kept as stored; the display rule decides what it means.
// Only the first `count` digits are meaningful; the rest stay unset, since
// zeroing them for every value made costs more than the whole decode.
struct Decimal {
  bool negative = false;
  uint8_t count = 0;
  uint8_t scale = 0;
  std::array<uint8_t, 64> digits;
};

enum class ValueType : uint8_t {
  kNull,
  kText,       // text in the opening's encoding, valid until the cursor moves; a memo's with memo texts
  kInteger,    // integer: of the column's width, sign-extended
  kFloat,      // real
  kDecimal,    // decimal
  kLogical,    // logical
  kDate,       // date
  kTime,       // milliseconds: of the day, 0..86'399'999
  kTimestamp,  // date + milliseconds
  kData,       // a bytes or blob column that holds data; its content is not read, except that
               // of a picture blob when the opening asks for it (OpenOptions::blob_bytes): then in `text`
};

struct Value {
  ValueType type = ValueType::kNull;
  std::string_view text;
  int64_t integer = 0;
  double real = 0;
  bool logical = false;
  Date date;
  uint32_t milliseconds = 0;
  Decimal decimal;

  bool is_null() const { return type == ValueType::kNull; }

  static Value Null() { return {}; }
  static Value Text(std::string_view t) {
    Value v;
    v.type = ValueType::kText;
    v.text = t;
    return v;
  }
  static Value Integer(int64_t i) {
    Value v;
    v.type = ValueType::kInteger;
    v.integer = i;
    return v;
  }
  static Value Float(double d) {
    Value v;
    v.type = ValueType::kFloat;
    v.real = d;
    return v;
  }
  static Value Logical(bool b) {
    Value v;
    v.type = ValueType::kLogical;
    v.logical = b;
    return v;
  }
  static Value OfDate(Date d) {
    Value v;
    v.type = ValueType::kDate;
    v.date = d;
    return v;
  }
  static Value OfTime(uint32_t ms) {
    Value v;
    v.type = ValueType::kTime;
    v.milliseconds = ms;
    return v;
  }
  static Value OfTimestamp(Date d, uint32_t ms) {
    Value v;
    v.type = ValueType::kTimestamp;
    v.date = d;
    v.milliseconds = ms;
    return v;
  }
  static Value OfDecimal(const Decimal& d) {
    Value v;
    v.type = ValueType::kDecimal;
    v.decimal = d;
    return v;
  }
  static Value Data() {
    Value v;
    v.type = ValueType::kData;
    return v;
  }
  static Value DataBytes(std::string_view bytes) {
    Value v;
    v.type = ValueType::kData;
    v.text = bytes;
    return v;
  }
};

}  // namespace engine
