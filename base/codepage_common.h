// What both platforms' code page converters share: the platform reads a code
// page into code points once, the common part builds the converter's tables.
#pragma once

#include <array>
#include <vector>

namespace base {

// A byte that is no character of the page, alone or as the first of two.
inline constexpr char32_t kNoCharacter = 0xFFFFFFFF;
// A byte that starts a character of two bytes.
inline constexpr char32_t kLeadByte = 0xFFFFFFFE;

// The Far East pages whose characters take one or two bytes: they cannot go
// through a byte table alone.
bool IsMultiByteCodePage(int code_page);

struct CodePagePoints {
  std::array<char32_t, 256> single{};  // a code point, kNoCharacter, or kLeadByte
  // For each lead byte in byte order, the code points of it followed by each
  // of the 256 bytes (kNoCharacter for a pair that is none).
  std::vector<char32_t> pairs;
};

// The platform's side: false when its converter does not know the page. Only
// the pages IsMultiByteCodePage names get lead bytes.
bool ReadCodePage(int code_page, CodePagePoints& points);
bool PlatformKnows(int code_page);

}  // namespace base
