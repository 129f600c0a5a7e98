// A folder given as TABLE: the tables under it, at any depth, in path order.
#pragma once

#include <string>
#include <vector>

namespace cli {

// The tables under `folder` as paths relative to it, "/" between folders:
// files ending in .db or .dbf, and .txt files with a .sch file of the same
// name beside them, the extensions in any letter case. Their memo, index,
// blob and schema files are no tables. Throws UsageError naming a folder
// that cannot be read.
std::vector<std::string> TablesUnder(const std::string& folder);

}  // namespace cli
