// The about box of both windows.
#pragma once

#include <string>

namespace window {

inline constexpr const char* kAboutCaption = "Автор";

// One line, UTF-8: the team, the version and the day the program was built
// (day.month.year).
std::string AboutText();

}  // namespace window
