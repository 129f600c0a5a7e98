// Runs the built lumtabra-cli with arguments in a folder and collects what it
// printed and how it ended.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace cli_testing {

inline std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

struct Result {
  int status = -1;  // -1 when it did not end by itself (a signal)
  std::string out;
  std::string err;
};

// Output goes to files of `scratch`; the program runs in `folder` under `locale`,
// looked for in `locale_path` when one is given.
// Standard input is `input`'s file when one is given.
inline Result RunCli(const testing_support::ScratchDir& scratch, const std::string& folder,
                     const std::vector<std::string>& args, const std::string& locale = "C.UTF-8",
                     const std::string& locale_path = "", const std::string& input = "") {
  std::string command = "cd " + Quote(folder) + " && LC_ALL=" + Quote(locale) + " ";
  if (!locale_path.empty()) command += "LOCPATH=" + Quote(locale_path) + " ";
  command += Quote(LUMTABRA_CLI);
  for (const auto& a : args) command += " " + Quote(a);
  command += " >" + Quote(scratch.Path(".out")) + " 2>" + Quote(scratch.Path(".err"));
  if (!input.empty()) command += " <" + Quote(input);
  const int status = std::system(command.c_str());
  Result r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = testing_support::ReadFile(scratch.Path(".out"));
  r.err = testing_support::ReadFile(scratch.Path(".err"));
  return r;
}

inline Result RunCli(const testing_support::ScratchDir& dir, const std::vector<std::string>& args) {
  return RunCli(dir, dir.path().string(), args);
}

// The cells of the page's data rows, one row a line, cells joined by "|".
inline std::string Cells(const std::string& page) {
  std::string out;
  for (std::size_t at = page.find("<tr>\r\n<td>"); at != std::string::npos;
       at = page.find("<tr>\r\n<td>", at + 1)) {
    const std::size_t end = page.find("</tr>", at);
    std::string row;
    for (std::size_t cell = page.find("<td>", at); cell < end; cell = page.find("<td>", cell + 1)) {
      const std::size_t close = page.find("</td>", cell);
      row += (row.empty() ? "" : "|") + page.substr(cell + 4, close - cell - 4);
    }
    out += row + "\n";
  }
  return out;
}

}  // namespace cli_testing
