// Control characters made visible. A terminal acts on C0 controls, DEL and C1
// controls (ESC and CSI start sequences that move the cursor, retitle or clear
// the window), so a file name, a setting or a table's text shown raw could
// do all that or print lines that seem the program's own. Shown here as
// \xNN, one per byte, as careful command-line tools do.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cli {

// How an encoding reads the character at the start of `rest` (never empty):
// its length in bytes and its code point; 0 when the bytes there are no
// character of the encoding (base::ReadUtf8 for UTF-8).
using CharacterReader = std::size_t (*)(std::string_view rest, char32_t& code_point);

// `text` with each control character, and each byte that `read` finds no
// character in, as \xNN of its bytes.
std::string EscapeControls(std::string_view text, CharacterReader read);

}  // namespace cli
