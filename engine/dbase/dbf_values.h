// Decoders for the stored forms of .dbf field values: pure functions of the
// field's bytes. See docs/formats/dbase.md, "Field types".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/value.h"

namespace engine::dbase {

// C: trailing blanks trimmed, then cut at the first NUL; nullopt when the field
// is all blanks.
std::optional<std::string_view> CharacterText(std::string_view field);

// N and F: spaces and NULs stripped at both ends, then a plain decimal number
// with an optional exponent; nullopt for anything else.
std::optional<double> NumberValue(std::string_view field);

// D: eight digits YYYYMMDD naming a real day.
std::optional<Date> DateValue(std::string_view field);

// L: T t Y y true, F f N n false.
std::optional<bool> LogicalValue(char stored);

struct Timestamp {
  Date date;
  uint32_t milliseconds = 0;
};

// Level-7 binary types (big-endian, sorting like the numbers).
std::optional<int32_t> Level7Int(const unsigned char* p);
std::optional<double> Level7Double(const unsigned char* p);
std::optional<Timestamp> Level7Timestamp(const unsigned char* p);

// Visual FoxPro T: Julian day and milliseconds, little-endian.
std::optional<Timestamp> FoxDateTime(const unsigned char* p);
int32_t FoxInt(const unsigned char* p);
double FoxMoney(const unsigned char* p);
double FoxDouble(const unsigned char* p);

// A memo field's block pointer.
struct MemoPointer {
  enum class Kind : uint8_t { kEmpty, kBlock, kInvalid } kind = Kind::kEmpty;
  uint64_t block = 0;
};
// `field` is the 10-byte text form or, when 4 bytes long, the binary form.
MemoPointer ReadMemoPointer(std::string_view field);

}  // namespace engine::dbase
