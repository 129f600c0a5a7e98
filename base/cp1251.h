// Windows-1251 is the text encoding of every table, setting and page text; these
// convert it at the program's edges (the window, the terminal, file names).
#pragma once

#include <string>
#include <string_view>

namespace base {

// The Unicode code point of a Windows-1251 byte (0x98, undefined, maps to U+0098).
char32_t Cp1251ToUnicode(unsigned char byte);

// The Windows-1251 byte of a code point, or '?' when the code page lacks it.
// The no-break spaces U+00A0, U+2007 and U+202F all become 0xA0.
char UnicodeToCp1251(char32_t code_point);

std::string Cp1251ToUtf8(std::string_view text);

// Invalid UTF-8 sequences become '?', one per byte.
std::string Utf8ToCp1251(std::string_view text);

}  // namespace base
