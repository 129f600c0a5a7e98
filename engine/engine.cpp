#include "engine/engine.h"

#include "base/full_path.h"
#include "engine/dbase/dbase_table.h"
#include "engine/io/byte_source.h"
#include "engine/io/sibling_files.h"
#include "engine/paradox/paradox_table.h"
#include "engine/text/text_table.h"

namespace engine {
namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Upper-case extensions, with the dot. A Paradox table's primary index (.PX)
// and the data halves of its secondary ones (.Ynn, .YGn) are never read, but
// they belong to the table all the same.
bool IsCompanion(const std::string& kind, const std::string& ext) {
  if (kind == "DBASE" || kind == "FOXPRO") {
    // Both kinds: which one a .dbf is depends on the files beside it.
    return ext == ".DBT" || ext == ".FPT" || ext == ".MDX" || ext == ".CDX";
  }
  if (kind == "PARADOX") {
    if (ext == ".PX" || ext == ".MB") return true;
    const bool index = ext.size() == 4 && ext[0] == '.' && (ext[1] == 'X' || ext[1] == 'Y');
    return index && (IsHex(ext[2]) || ext[2] == 'G') && IsHex(ext[3]);
  }
  if (kind == "ASCIIDRV") return ext == ".SCH";
  return false;
}

}  // namespace

std::unique_ptr<TableSource> Engine::OpenTable(const std::string& path, const std::string& kind) const {
  // Reports name the table by its full path.
  const std::string full = base::FullPath(path);
  if (kind != "DBASE" && kind != "FOXPRO" && kind != "PARADOX" && kind != "ASCIIDRV") {
    throw MakeError(status::kUnknownTableType, "Unknown table type.", "Table", full);
  }
  auto data = io::MapFile(full, true);
  auto siblings = io::DirectorySiblings(full);
  if (kind == "PARADOX") return paradox::OpenParadoxTable(std::move(data), std::move(siblings));
  if (kind == "ASCIIDRV") return text::OpenTextTable(std::move(data), std::move(siblings));
  return dbase::OpenDbaseTable(std::move(data), std::move(siblings), kind == "FOXPRO");
}

bool HasCompanion(const std::string& table_path, const std::string& extension) {
  return io::DirectorySiblings(base::FullPath(table_path))->PathOf(extension).has_value();
}

std::vector<std::string> TableFiles(const std::string& table_path, const std::string& kind) {
  const std::string full = base::FullPath(table_path);
  std::vector<std::string> files{full};
  const auto siblings = io::DirectorySiblings(full);
  for (const std::string& ext : siblings->Extensions()) {
    if (!IsCompanion(kind, ext)) continue;
    if (auto path = siblings->PathOf(ext)) files.push_back(*path);
  }
  return files;
}

}  // namespace engine
