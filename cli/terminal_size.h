// What the progress line needs to know of the terminal behind a stream.
#pragma once

#include <cstddef>
#include <cstdio>

namespace cli {

// True when `stream` is a terminal, where a line redrawn in place is read by
// a person rather than kept in a file.
bool IsTerminal(std::FILE* stream);

// The terminal's width in columns; 80 when it cannot tell.
std::size_t TerminalColumns(std::FILE* stream);

}  // namespace cli
