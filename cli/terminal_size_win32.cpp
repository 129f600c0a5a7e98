/*
 * Answers the same two questions through the C runtime and the console API.
 */
#include <io.h>
#include <windows.h>

#include "cli/terminal_size.h"

namespace cli {

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

std::size_t TerminalColumns(std::FILE* stream) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  if (GetConsoleScreenBufferInfo(handle, &info) && info.srWindow.Right > info.srWindow.Left) {
    // Both edges are inclusive: Left 0 and Right 119 make 120 columns.
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
  }
  return 80;
}

}  // namespace cli
