// Running a shell command from a test and reading what it prints, for the
// tests that ask a peer program or a system tool.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace testing_support {

struct CommandOutput {
  std::string out;  // its standard output
  int status = -1;  // its exit status; -1 when it could not run or did not exit
};

inline CommandOutput RunCommand(const std::string& command) {
  CommandOutput result;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
  const int status = pclose(pipe);
#ifdef _WIN32
  result.status = status;
#else
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  return result;
}

// The standard output of a command that succeeded; nullopt when it failed.
inline std::optional<std::string> SucceededOutput(const std::string& command) {
  CommandOutput result = RunCommand(command);
  if (result.status != 0) return std::nullopt;
  return std::move(result.out);
}

}  // namespace testing_support
