// The table kind handed to the engine, chosen by the file's extension.
#pragma once

#include <string>

namespace table {

// ".DB" and any other or no extension: "PARADOX"; ".TXT": "ASCIIDRV"; ".DBF":
// "DBASE", or "FOXPRO" when a FoxPro memo or index file (.FPT, .CDX) lies beside
// the table. Letter case is ignored; only the file name's last dot counts.
std::string TableKindFor(const std::string& path);

}  // namespace table
