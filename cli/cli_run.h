// One run of lumtabra-cli: each table goes down the window's own road, the
// generate command, with the open dialog answered by the table and the save
// dialog by its page's path. Several tables are converted at once, each with
// components of its own; what each leaves (its page on standard output, its
// messages) is reported whole and in the order the tables were given. A failed
// table is reported and the run goes on.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitTableFailed = 1;
inline constexpr int kExitUsage = 2;

// `args` without the program's name. Pages for "-" and --info go to `out`,
// messages to `err`.
int Run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace cli
