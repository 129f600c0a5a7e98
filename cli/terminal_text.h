// Texts between the terminal and the program: arguments arrive in the locale's
// encoding and become Windows-1251, or UTF-8 for a UTF-8 page; messages and
// --info go back out in it. All need setlocale(LC_ALL, "") to have run.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// A character Windows-1251 lacks, or a byte the locale's encoding does not
// define, becomes '?'. In the C locale the texts are taken as UTF-8, the
// encoding of Linux file names and terminals, of which ASCII is a part.
std::string FromTerminal(const std::string& text);

// The same into UTF-8, without Windows-1251 between: a byte the locale's
// encoding does not define (or that is no UTF-8 in the C locale) becomes '?'.
std::string FromTerminalToUtf8(const std::string& text);

// Windows-1251 to the locale's encoding; a character the encoding lacks
// becomes '?'.
std::string ToTerminal(const std::string& cp1251);

// UTF-8 to the locale's encoding; a character the encoding lacks becomes '?'.
std::string Utf8ToTerminal(const std::string& utf8);

// A file name as the file system spells it, in the terminal's encoding (on
// POSIX systems they are one, so it is the name itself).
std::string PathToTerminal(const std::string& path);

// A text of the locale's encoding as a terminal may show it: control
// characters (C0, line breaks among them, DEL and C1) and bytes that are no
// character of the encoding as \xNN (see control_characters.h).
std::string Printable(std::string_view text);

}  // namespace cli
