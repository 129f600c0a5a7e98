#include <windows.h>

#include "base/full_path.h"

namespace base {

// Paths are the system's ANSI code page throughout, as the rest of the
// program takes them; the system knows drive letters and either slash.
std::string FullPath(const std::string& path) {
  if (path.empty()) return path;
  const bool drive = path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  if (drive || path.rfind("\\\\", 0) == 0) return path;
  std::string full(MAX_PATH, '\0');
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The size it asks for counts the terminating NUL; the length it writes does not.
    const DWORD n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return path;
    if (n < full.size()) {
      full.resize(n);
      return full;
    }
    full.resize(n);
  }
  return path;
}

}  // namespace base
