// Texts between the terminal and the program: arguments arrive in the locale's
// encoding and become Windows-1251; messages and --info go back out in it.
// Both need setlocale(LC_ALL, "") to have run.
#pragma once

#include <string>

namespace cli {

// A character Windows-1251 lacks, or a byte the locale's encoding does not
// define, becomes '?'. In the C locale the texts are taken as UTF-8, the
// encoding of Linux file names and terminals, of which ASCII is a part.
std::string FromTerminal(const std::string& text);

// Windows-1251 to the locale's encoding; a character the encoding lacks
// becomes '?'.
std::string ToTerminal(const std::string& cp1251);

}  // namespace cli
