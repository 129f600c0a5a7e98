// How the display rules read the regional values.
#pragma once

#include <string>
#include <string_view>

namespace page::display {

// A one-character regional value is the first character of its text; an empty
// text writes nothing.
inline std::string_view OneChar(const std::string& text) { return std::string_view(text).substr(0, 1); }

}  // namespace page::display
