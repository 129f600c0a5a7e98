// What --info prints for an open table.
#pragma once

#include <string>

#include "table/ttable.h"

namespace cli {

// Windows-1251 lines, each ending in "\n":
//   fields:               then per field "  <name>\t<class>"
//   indexes:              then per index "  <name>\t<fields or expression>\t<options>"
//   records: <count>
// An index without a name (the Paradox primary one) shows as "(primary)"; no
// options show as "-".
std::string TableInfo(table::TTable& table);

}  // namespace cli
