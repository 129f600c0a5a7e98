// UTF-8, the second road's text encoding and the encoding of Linux file names
// and terminals: one character read, one written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// The character at the start of `rest` (never empty): its length in bytes and
// its code point; 0 when the bytes there are not UTF-8 (a stray or cut-off
// byte, an overlong form, a surrogate, a value past U+10FFFF).
std::size_t ReadUtf8(std::string_view rest, char32_t& code_point);

// Appends the UTF-8 form of `code_point` (at most U+10FFFF).
void AppendUtf8(char32_t code_point, std::string& out);

// Whether `text` is UTF-8 throughout.
bool IsUtf8(std::string_view text);

// `text` with each byte that starts no UTF-8 character as '?'.
std::string ValidUtf8(std::string_view text);

// The first character of `text`: its UTF-8 sequence, or its first byte when
// that starts none; empty for an empty text.
std::string_view FirstUtf8Character(std::string_view text);

}  // namespace base
