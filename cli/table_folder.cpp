/*
 * Finds the tables in two passes. The walk gathers the relative path of each regular file, and a
 * lower-case set of the same paths; the second pass picks by extension. A text table needs its
 * schema, which the walk may meet after it, so the choice waits until the set is full.
 */
#include "cli/table_folder.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "cli/flags.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// Changes ASCII letters only, whatever the locale; other bytes stay as they are.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

[[noreturn]] void CannotRead(const fs::path& folder, const std::error_code& ec) {
  throw UsageError("cannot read the folder '" + folder.string() + "': " + ec.message());
}

}  // namespace

std::vector<std::string> TablesUnder(const std::string& folder) {
  const fs::path root(folder);
  std::error_code ec;
  std::vector<fs::path> files;
  // Each file's name in lower case, to find a text table's schema beside it.
  std::set<std::string> lower;
  fs::recursive_directory_iterator it(root, ec), end;
  if (ec) CannotRead(root, ec);
  for (; it != end; it.increment(ec)) {
    if (ec) CannotRead(it->path().parent_path(), ec);
    std::error_code type_ec;
    // An entry whose type can't be told, such as a broken link, is skipped; its own error code
    // keeps ec for the walk.
    if (!it->is_regular_file(type_ec)) continue;
    const fs::path relative = it->path().lexically_relative(root);
    files.push_back(relative);
    lower.insert(Lower(relative.generic_string()));
  }
  // A failed increment makes the iterator the end one, which leaves the loop with ec set.
  if (ec) CannotRead(root, ec);
  std::vector<fs::path> tables;
  for (const fs::path& file : files) {
    const std::string ext = Lower(file.extension().string());
    if (ext == ".db" || ext == ".dbf") {
      tables.push_back(file);
    } else if (ext == ".txt") {
      fs::path schema = file;
      schema.replace_extension(".sch");
      // "a/DATA.TXT" looks for "a/data.sch", which "a/Data.SCH" also matches.
      if (lower.count(Lower(schema.generic_string())) != 0) tables.push_back(file);
    }
  }
  // Folder by folder, as a listing shows them.
  std::sort(tables.begin(), tables.end());
  std::vector<std::string> names;
  for (const fs::path& t : tables) names.push_back(t.generic_string());
  return names;
}

}  // namespace cli
