// The index page of a folder run: one row per table in path order, with a
// link to its page, its record and field counts, its kind and code page, or
// the message it failed with. The page follows the run's settings, style and
// encoding.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "page/generate_command.h"

namespace cli {

struct IndexRow {
  std::string table;  // under the folder, "/" between folders (file system encoding)
  std::string page;   // the page's path from the index page (file system encoding)
  bool ok = false;
  std::size_t records = 0;
  std::size_t fields = 0;
  std::string kind;       // "Paradox", "dBASE" or "text"
  std::string code_page;  // "866", "1251", ...; "none" when the table names none
  std::string message;    // why it failed, in Windows-1251
};

struct IndexLook {
  page::EditTexts edits;  // in the page's encoding
  page::PageEncoding encoding = page::PageEncoding::kWindows1251;
  bool escape = false;  // the tables' names and messages escaped, as cells are
  bool modern = false;
  std::string caption;  // the folder's name, for the HTML5 page (file system encoding)
};

// The index page's lines.
page::PageLines ComposeSiteIndex(const std::vector<IndexRow>& rows, const IndexLook& look);

}  // namespace cli
