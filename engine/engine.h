// The table engine: opens one table file by path and kind, read-only, never
// writing or creating anything beside it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine/table_source.h"

namespace engine {

// The kind names the table component hands over: "DBASE", "FOXPRO", "PARADOX",
// "ASCIIDRV".
class Engine {
 public:
  // Throws EngineError when the table cannot be opened ("Table does not exist.",
  // "Unknown table type.", "Corrupt table/index header.", ...).
  std::unique_ptr<TableSource> OpenTable(const std::string& path, const std::string& kind) const;
};

// True when a file with `extension` (".FPT", ".CDX") lies beside the table.
bool HasCompanion(const std::string& table_path, const std::string& extension);

// The files of the table at `table_path` opened as `kind`: its full path first,
// then every companion beside it that the engine reads or would read with it
// (memo, index, blob and schema files, secondary indexes it only lists), found
// as OpenTable finds them, letter case ignored.
std::vector<std::string> TableFiles(const std::string& table_path, const std::string& kind);

}  // namespace engine
