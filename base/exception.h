// The exception classes every layer raises. A message is Windows-1251 text, the
// bytes a user reads once the window or the CLI converts them for display.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace base {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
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
  explicit EWriteError(std::string detail) : Exception("Stream write error"), detail_(std::move(detail)) {}
  const std::string& detail() const noexcept { return detail_; }

 private:
  std::string detail_;
};

}  // namespace base
