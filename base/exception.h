// The exception classes every layer raises. A message is Windows-1251 text, the
// bytes a user reads once the window or the CLI converts them for display.
#pragma once

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace base {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  // `paths` are the files the message names, as the file system spells them.
  Exception(std::string message, std::vector<std::string> paths)
      : message_(std::move(message)), paths_(std::move(paths)) {}
  const std::string& message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  // The message holds each of these converted to Windows-1251, where a
  // character the code page lacks became '?'; a caller that can show the
  // original (a terminal) puts it back.
  const std::vector<std::string>& paths() const noexcept { return paths_; }

 private:
  std::string message_;
  std::vector<std::string> paths_;
};

// Ends a command silently: the error display shows nothing for it.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

// The page file could not be created or emptied.
class EFCreateError : public Exception {
 public:
  using Exception::Exception;
};

// Fewer bytes reached the page file than the page holds. The message is the
// window's; `detail`, when there is one, names the file and the system's
// reason for a caller that shows them (the command line).
class EWriteError : public Exception {
 public:
  EWriteError() : Exception("Stream write error") {}
  // `paths`: the files `detail` names, as the file system spells them.
  explicit EWriteError(std::string detail, std::vector<std::string> paths = {})
      : Exception("Stream write error", std::move(paths)), detail_(std::move(detail)) {}
  const std::string& detail() const noexcept { return detail_; }

 private:
  std::string detail_;
};

}  // namespace base
