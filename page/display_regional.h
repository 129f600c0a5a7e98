// How the display rules read the regional values.
#pragma once

#include <string>
#include <string_view>

#include "base/utf8.h"
#include "platform/ports/regional_settings.h"

namespace page::display {

// A one-character regional value is the first character of its text (one byte
// in Windows-1251, one sequence in UTF-8); an empty text writes nothing.
inline std::string_view OneChar(const ports::RegionalSettings& regional, const std::string& text) {
  const std::string_view all(text);
  if (!regional.utf8 || all.empty() || static_cast<unsigned char>(all[0]) < 0x80) return all.substr(0, 1);
  return base::FirstUtf8Character(all);
}

}  // namespace page::display
