// What both systems' page files share: the temporary name and the wording of
// a failure to create or to write.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/exception.h"

namespace platform::page_file {

// The reason a creation error gives for a page that would replace the table,
// or one of its memo, index or blob files, while it is read.
inline constexpr const char* kTableFileReason = "The file belongs to the table being read";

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

// `full_path` and `system_text` in Windows-1251, as messages are; `paths` the
// file as the file system spells it, where that can differ.
inline base::EFCreateError CreateError(const std::string& full_path, const std::string& system_text,
                                       std::vector<std::string> paths = {}) {
  return base::EFCreateError("Cannot create file \"" + full_path + "\". " + system_text, std::move(paths));
}

// The window's "Stream write error", with the file and the reason for those who show them.
inline base::EWriteError WriteError(const std::string& full_path, const std::string& system_text,
                                    std::vector<std::string> paths = {}) {
  return base::EWriteError("Cannot write file \"" + full_path + "\". " + system_text, std::move(paths));
}

// The name of a page being written beside the one it replaces: the page's own
// name (its first bytes, never cut inside a UTF-8 sequence), the program and
// its process number, so that a file left by a crash says where it came from.
inline std::string TempName(const std::string& page_name, unsigned long pid, unsigned random) {
  constexpr std::size_t kNameKept = 64;
  std::size_t kept = page_name.size();
  if (kept > kNameKept) {
    kept = kNameKept;
    while (kept > 0 && (static_cast<unsigned char>(page_name[kept]) & 0xC0) == 0x80) --kept;
  }
  char tail[48];
  std::snprintf(tail, sizeof tail, ".lumtabra-%lu-%08x.tmp", pid, random);
  return "." + page_name.substr(0, kept) + tail;
}

}  // namespace platform::page_file
