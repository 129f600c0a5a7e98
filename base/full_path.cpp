/*
 * Completes a path through std::filesystem, using the error code form so that a failure returns
 * the input instead of throwing.
 */
#include "base/full_path.h"

#include <filesystem>
#include <system_error>

namespace base {

std::string FullPath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  if (ec) return path;
  return full.lexically_normal().string();
}

}  // namespace base
