// What both systems' page files share: the temporary name and the wording of
// a failure to create.
#pragma once

#include <cstdio>
#include <string>

#include "base/exception.h"

namespace page::page_file {

// The system's text for an error ends the message: without trailing blanks,
// control characters and full stops.
inline std::string TrimmedSystemText(std::string text) {
  while (!text.empty()) {
    const auto last = static_cast<unsigned char>(text.back());
    if (last > 0x20 && last != 0x7F && last != '.') break;
    text.pop_back();
  }
  return text;
}

// `full_path` and `system_text` in Windows-1251, as messages are.
inline base::EFCreateError CreateError(const std::string& full_path, const std::string& system_text) {
  return base::EFCreateError("Cannot create file \"" + full_path + "\". " + system_text);
}

// The name of a page being written beside the one it replaces, from a random number.
inline std::string TempName(unsigned random) {
  char name[32];
  std::snprintf(name, sizeof name, ".lumtabra-%08x.tmp", random);
  return name;
}

}  // namespace page::page_file
