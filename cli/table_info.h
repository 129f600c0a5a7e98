// What --info prints for an open table.
#pragma once

#include <string>

#include "table/ttable.h"

namespace cli {

// Lines in the terminal's encoding, each ending in "\n":
//   fields:               then per field "  <name>\t<class>"
//   indexes:              then per index "  <name>\t<fields or expression>\t<options>"
//   records: <count>
//   code page: <code page>, from <where>
// An index without a name (the Paradox primary one) shows as "(primary)"; no
// options show as "-". The names come in the encoding the table was opened for. The names and expressions
// come from the table's files: for a `terminal` they are shown with their control characters escaped, so only
// the program's own tabs and line breaks reach it.
std::string TableInfo(table::TTable& table, bool terminal);

}  // namespace cli
