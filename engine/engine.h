// The table engine: opens one table file by path and kind, read-only, never
// writing or creating anything beside it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine/open_options.h"
#include "engine/table_source.h"

namespace engine {

// Which reader opens a table. A FoxPro table is a dBASE one: the engine tells
// it by the files beside it.
enum class TableKind : uint8_t { kParadox, kDbase, kText };

// A table the engine opened, and the files it was found with.
struct OpenedTable {
  std::unique_ptr<TableSource> source;
  // As TableFiles names them, from the opening's own look into the folder,
  // and the stand-alone index file the opening was given.
  std::vector<std::string> files;
};

class Engine {
 public:
  // Looks into the table's folder once: the companions the reader opens,
  // whether a dBASE table is FoxPro's (an .FPT or .CDX beside it) and the
  // files named all come from that one listing. Throws EngineError when the
  // table cannot be opened ("Table does not exist.", "Unknown table type.",
  // "Corrupt table/index header.", ...).
  OpenedTable Open(const std::string& path, TableKind kind, const OpenOptions& options = {}) const;
  // The same, when only the table is wanted.
  std::unique_ptr<TableSource> OpenTable(const std::string& path, TableKind kind) const;
};

// The files of the table at `table_path` opened as `kind`: its full path first,
// then every companion beside it that the engine reads or would read with it
// (memo, index, blob and schema files, secondary indexes it only lists), found
// as Open finds them, letter case ignored.
std::vector<std::string> TableFiles(const std::string& table_path, TableKind kind);

}  // namespace engine
