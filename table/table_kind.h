// The table kind handed to the engine, chosen by the file's extension.
#pragma once

#include <string>

#include "engine/engine.h"

namespace table {

// ".DB" and any other or no extension: a Paradox table; ".TXT": a text table;
// ".DBF": a dBASE-family one (the engine tells FoxPro's by the files beside
// it). Letter case is ignored; only the file name's last dot counts.
engine::TableKind TableKindFor(const std::string& path);

}  // namespace table
