// The generate command: asks for a table, opens and orders it, composes the page
// from its records and the page settings, asks where to save it and saves it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/worker_pool.h"
#include "page/page_composer.h"
#include "page/settings_table.h"
#include "platform/ports/file_dialog.h"
#include "platform/ports/regional_settings.h"
#include "table/ttable.h"

namespace page {

// What the command works on: the window's components and the regional settings.
struct GenerateComponents {
  table::TTable& Table1;
  ports::FileDialog& OpenDialog1;
  ports::FileDialog& SaveDialog1;
  const ports::RegionalSettingsSource& Regional;
};

// The page composed on every core (one thread for small tables).
void Button1Click(GenerateComponents& components, const EditTexts& edits);

// Writes the composed page to the path confirmed in the save dialog.
using PageSaver = std::function<void(const PageLines& lines, const std::string& path)>;

// The threads a page is composed on: the page's bytes, its errors and the
// moment the save dialog is asked stay those of one thread's walk.
struct PageThreads {
  // The most threads, the command's own included; 1: the command's alone.
  std::size_t most = 1;
  // Where the other threads' cores come from; none: as many as `most` asks.
  base::CoreBudget* cores = nullptr;
  RunShape shape = {};
};

// The command with the last step's writer given: Button1Click passes SavePage.
// The page is held whole until the save dialog has been answered. A page path
// naming the table or one of its files fails with the creation error before
// anything is written; a page too large to hold fails with "Out of memory".
void GenerateWith(GenerateComponents& components, const EditTexts& edits, const PageSaver& save,
                  const PageThreads& threads = {});

// Where a page goes while it is being composed: Write receives it in chunks of
// whole lines, Commit once it is whole. Destroyed without Commit, it must leave
// whatever was there before (a page file keeps the former page).
class PageStream {
 public:
  virtual ~PageStream() = default;
  virtual void Write(std::string_view chunk) = 0;
  virtual void Commit() = 0;
};

// Opens the stream for the path confirmed in the save dialog.
using PageStreamOpener = std::function<std::unique_ptr<PageStream>(const std::string& path)>;

// The page file at `path` as a stream: the bytes and the atomic replace of
// SavePage, with the page never held whole.
std::unique_ptr<PageStream> OpenPageFile(const std::string& path);

// Stands between the open table and the composer (to count the records as they
// go, or to change their texts), forwarding to `table_view`.
using TableViewWrapper = std::function<std::unique_ptr<TableView>(TableView& table_view)>;

struct StreamOptions {
  // The page reaches its stream in chunks of whole lines of about this size.
  std::size_t chunk_size = std::size_t{1} << 20;
  TableViewWrapper wrap = {};
  // What the page declares; its texts (the table's, the settings, the
  // regional values) must be in it already.
  PageEncoding encoding = PageEncoding::kWindows1251;
  // The field names and cells are escaped (display_html.h).
  bool escape = false;
  // Pages of this many records each, linked (generate_split_pages.h); 0: one page.
  std::size_t rows_per_page = 0;
  // The HTML5 page with its style sheet (modern_page.h) instead of the HTML 4.0 one.
  bool modern = false;
  PageThreads threads = {};
  // With pictures: the page's path without ".html"; picture cells go to
  // files in the folder beside it (PictureFiles). Empty for none.
  std::string pictures_base = {};
};

// The command for a caller without a person at the save dialog (the command
// line): the page goes to its stream as it is composed, so memory stays small
// whatever the table's size. The page's bytes are those of GenerateWith. The
// save dialog is asked, and the stream opened, when the first chunk is ready,
// so a page smaller than a chunk meets its errors in GenerateWith's order; a
// cancelled dialog ends the command without a page.
void GenerateStreamed(GenerateComponents& components, const EditTexts& edits, const PageStreamOpener& open,
                      const StreamOptions& options = {});

// The fourteen page settings from the edits that feed them.
PageSettings SettingsFromEdits(const EditTexts& edits);

}  // namespace page
