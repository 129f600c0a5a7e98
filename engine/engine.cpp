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
bool IsCompanion(TableKind kind, const std::string& ext) {
  switch (kind) {
    case TableKind::kDbase:
      // FoxPro's as well: which of them a .dbf reads depends on the files beside it.
      // The .cpg names the code page of a table without a language byte.
      return ext == ".DBT" || ext == ".FPT" || ext == ".MDX" || ext == ".CDX" || ext == ".CPG";
    case TableKind::kParadox: {
      if (ext == ".PX" || ext == ".MB") return true;
      const bool index = ext.size() == 4 && ext[0] == '.' && (ext[1] == 'X' || ext[1] == 'Y');
      return index && (IsHex(ext[2]) || ext[2] == 'G') && IsHex(ext[3]);
    }
    case TableKind::kText: return ext == ".SCH";
  }
  return false;
}

std::vector<std::string> FilesOf(const std::string& full, TableKind kind, const io::SiblingFiles& siblings) {
  std::vector<std::string> files{full};
  for (const std::string& ext : siblings.Extensions()) {
    if (!IsCompanion(kind, ext)) continue;
    if (auto path = siblings.PathOf(ext)) files.push_back(*path);
  }
  return files;
}

// A FoxPro memo or index file beside a .dbf makes it FoxPro's: its production
// index is then the .cdx.
bool FoxProBeside(const io::SiblingFiles& siblings) {
  return siblings.PathOf(".FPT").has_value() || siblings.PathOf(".CDX").has_value();
}

}  // namespace

OpenedTable Engine::Open(const std::string& path, TableKind kind, const OpenOptions& options) const {
  const std::string full = base::FullPath(path);
  auto data = io::MapFile(full, true);
  auto siblings = io::DirectorySiblings(full);
  OpenedTable opened;
  opened.files = FilesOf(full, kind, *siblings);
  if (!options.index_file.empty()) {
    const std::string index_file = base::FullPath(options.index_file);
    // Stand-alone index files order dBASE tables only.
    if (kind != TableKind::kDbase) {
      throw MakeError(status::kForeignIndex, "Foreign index file format.", "File", index_file);
    }
    opened.files.push_back(index_file);
  }
  switch (kind) {
    case TableKind::kParadox:
      opened.source = paradox::OpenParadoxTable(std::move(data), std::move(siblings), options);
      break;
    case TableKind::kText:
      opened.source = text::OpenTextTable(std::move(data), std::move(siblings), options);
      break;
    case TableKind::kDbase: {
      const bool foxpro = FoxProBeside(*siblings);
      opened.source = dbase::OpenDbaseTable(std::move(data), std::move(siblings), foxpro, options);
      break;
    }
  }
  return opened;
}

std::unique_ptr<TableSource> Engine::OpenTable(const std::string& path, TableKind kind) const {
  return Open(path, kind).source;
}

std::vector<std::string> TableFiles(const std::string& table_path, TableKind kind) {
  const std::string full = base::FullPath(table_path);
  return FilesOf(full, kind, *io::DirectorySiblings(full));
}

}  // namespace engine
