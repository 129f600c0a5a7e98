// What both systems' mapped files share: the view the readers see and the
// errors a failed open reports.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "engine/engine_error.h"
#include "engine/io/byte_source.h"

namespace engine::io {

// The bytes of a mapping; the system's twin unmaps them.
class MappedView : public ByteSource {
 public:
  MappedView(std::string path, const unsigned char* data, std::size_t size)
      : path_(std::move(path)), data_(data), size_(size) {}
  std::span<const unsigned char> bytes() const override { return {data_, size_}; }
  const std::string& path() const override { return path_; }

 protected:
  std::string path_;
  const unsigned char* data_;
  std::size_t size_;
};

enum class OpenFailure { kMissing, kDenied, kOther };

// The report of a file that would not open, worded for a table or any file.
// `reason` is the system's, for a failure of no customary text of its own.
inline EngineError OpenError(OpenFailure failure, const std::string& path, bool is_table,
                             const std::string& reason = {}) {
  const std::string label = is_table ? "Table" : "File";
  switch (failure) {
    case OpenFailure::kMissing:
      return MakeError(is_table ? status::kNoSuchTable : status::kNoSuchFile,
                       is_table ? "Table does not exist." : "File does not exist.", label, path);
    case OpenFailure::kDenied: return MakeError(status::kPermissionDenied, "Permission denied.", label, path);
    case OpenFailure::kOther: break;
  }
  if (reason.empty()) return MakeError(status::kCannotOpen, "Cannot open file.", label, path);
  return EngineError(status::kCannotOpen, {"Cannot open file.", reason, PathLine(label, path)}, {path});
}

// A file that is something else than a regular file; `what` names it ("a
// named pipe (FIFO)").
inline NotRegularFile NotRegularError(const std::string& path, bool is_table, const std::string& what) {
  return NotRegularFile(status::kCannotOpen,
                        {"Cannot open file.", "The file is " + what + ", not a regular file.",
                         PathLine(is_table ? "Table" : "File", path)},
                        {path});
}

}  // namespace engine::io
