/*
 * Reads a password up to the first line feed or the end of input, drops one trailing carriage
 * return and turns down an empty or overlong result with a UsageError. The messages carry the
 * source's name and the system's reason or the length limit, not the bytes read. A separate check
 * tells whether two names lead to the same file, with several spellings counting as standard
 * input.
 */
#include "cli/password_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli/flags.h"

namespace cli {
namespace {

std::string Named(const std::string& path) {
  return path == "-" ? "standard input" : "the password file " + path;
}

// "-" and the names systems give standard input.
bool IsStandardInput(const std::string& path) {
  return path == "-" || path == "/dev/stdin" || path == "/dev/fd/0" || path == "/proc/self/fd/0";
}

}  // namespace

std::shared_ptr<const base::Password> ReadPasswordFile(const std::string& path) {
  const bool standard_input = path == "-";
  std::FILE* file = standard_input ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw UsageError("cannot read " + Named(path) + ": " + std::strerror(errno));
  // Unbuffered, the bytes go from the system straight into the password.
  std::setvbuf(file, nullptr, _IONBF, 0);
  auto password = std::make_shared<base::Password>();
  // An int, so that EOF stays distinct from the byte 0xFF.
  int c;
  while ((c = std::getc(file)) != EOF && c != '\n') {
    password->Append(static_cast<unsigned char>(c));
    if (password->too_long()) break;
  }
  const bool failed = std::ferror(file) != 0;
  // Saved before fclose, which may change errno.
  const int error = errno;
  if (!standard_input) std::fclose(file);
  if (failed) throw UsageError("cannot read " + Named(path) + ": " + std::strerror(error));
  // A first line of only CR LF becomes empty here and is turned down below.
  if (!password->too_long() && !password->empty() && password->bytes().back() == '\r') password->DropLast();
  if (password->too_long()) {
    throw UsageError(Named(path) + " holds a password longer than " +
                     std::to_string(base::Password::kMaxLength) + " bytes, more than any table's");
  }
  if (password->empty()) throw UsageError(Named(path) + " holds no password on its first line");
  return password;
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a == b || (IsStandardInput(a) && IsStandardInput(b))) return true;
  // Standard input may also be a file named on the line (`< settings.txt`).
  const std::filesystem::path x = IsStandardInput(a) ? "/dev/stdin" : a;
  const std::filesystem::path y = IsStandardInput(b) ? "/dev/stdin" : b;
  std::error_code ec;
  // A name that cannot be looked up sets `ec` and gives false instead of throwing.
  return std::filesystem::equivalent(x, y, ec) && !ec;
}

}  // namespace cli
