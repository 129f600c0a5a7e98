// The page composer: the whole template of the page. It builds the HTML 4.0
// Transitional page from the fourteen settings and a table view, and writes it.
// Every text goes in byte for byte: nothing is escaped, trimmed or converted.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/worker_pool.h"
#include "page/page_encoding.h"
#include "page/page_settings.h"

namespace page {

// A forward-only source of the field names, then the records one by one, so the
// generate command can feed the composer straight from an open table.
class TableView {
 public:
  virtual ~TableView() = default;
  // Read once, before any record.
  virtual std::vector<std::string> FieldNames() = 0;
  // Moves to the next record (the first one on the first call); false when none
  // is left. An error raised here passes through ComposePage unchanged.
  virtual bool NextRecord() = 0;
  // Appends the display text of field `field` of the current record to `out`.
  virtual void AppendText(std::size_t field, std::string& out) = 0;
  // How many records the walk will give, when the view can tell beforehand. Only
  // a hint: a page held whole is then given its room once, instead of growing
  // by copies that need the old and the new block at once.
  virtual std::optional<std::size_t> RecordCountHint() { return std::nullopt; }
  // Of a view over one run of records (RecordRuns::Open): the place in the
  // whole walk after the current record.
  virtual std::size_t Position() const { return 0; }
};

// The records of a table view as places of its walk (record numbers, places
// in an index's order), some of which may hold no record: cut into runs of
// consecutive places, a page is composed on several threads at once and put
// together in order, byte for byte the page of one walk.
class RecordRuns {
 public:
  virtual ~RecordRuns() = default;
  // Before the records, on the composing thread, where one walk would fetch
  // its first record: raises what that fetch would. Returns the places; 0
  // when the walk cannot be cut.
  virtual std::size_t Start() = 0;
  // A guess at the page's bytes for one place, before any run is composed.
  virtual std::size_t BytesPerPlace() const = 0;
  // A view of the records at places [begin, end) (NextRecord, AppendText and
  // Position), opened and read on a thread of its own while other runs are.
  virtual std::unique_ptr<TableView> Open(std::size_t begin, std::size_t end) const = 0;
  // Every record before place `position` is on the page, and no run reads it
  // again. Called on any thread while runs are read, one call at a time.
  virtual void Passed(std::size_t position) = 0;
  // The walk in runs has ended, when it did not end for `error` (null).
  virtual void Ended(const std::exception_ptr& error) = 0;
};

// Receives the page in chunks of whole lines, so a large page can go to its file
// while it is composed instead of being held whole.
using PageSink = std::function<void(std::string_view chunk)>;

// The page as lines. It is held as one block of bytes, every line followed by
// CR LF, which is exactly the page file, so saving writes it without a copy.
// Built with a sink, the block is handed over and emptied whenever it holds
// chunk_size bytes or more at the end of a line, and once more when the
// composer is done.
class PageLines {
 public:
  PageLines() = default;
  explicit PageLines(PageSink sink, std::size_t chunk_size = std::size_t{1} << 20)
      : sink_(std::move(sink)), chunk_size_(chunk_size) {}

  void Append(std::string_view line) {
    block_.append(line);
    EndLine();
  }
  // Lines composed elsewhere, each ended by CR LF: kept, and with a sink
  // handed over by the same rule as lines appended one by one (the first
  // chunk goes once the lines reach chunk_size). Once a chunk has gone, they
  // go to the sink at once, as a chunk of their own.
  void AppendLines(std::string_view lines) {
    if (sink_ && block_.empty() && handed_) {
      if (!lines.empty()) sink_(lines);
      return;
    }
    block_.append(lines);
    LineEnded();
  }
  // The whole page without a sink; with one, only what is not yet handed over.
  const std::string& bytes() const { return block_; }

 private:
  // The composer builds its lines in place in the block: no string per line.
  friend class LineWriter;

  void EndLine() {
    block_.append("\r\n", 2);
    LineEnded();
  }
  // For a line whose CR LF the caller appended with its last bytes: one append
  // instead of two, for the many cell lines.
  void LineEnded() {
    if (sink_ && block_.size() >= chunk_size_) Flush();
  }
  // Hands what the block holds to the sink; does nothing without one.
  void Flush() {
    if (!sink_ || block_.empty()) return;
    handed_ = true;
    sink_(block_);
    block_.clear();
  }

  std::string block_;
  bool handed_ = false;  // a chunk has gone to the sink
  PageSink sink_;
  std::size_t chunk_size_ = 0;
};

// What the HTML5 page of `--style modern` needs beyond the settings; a page
// without one is the HTML 4.0 page, byte for byte.
struct ModernStyle {
  std::string caption;              // the table's name, ready for the page
  std::vector<bool> right_aligned;  // by field: numbers, money, dates and times
};

// How records are cut into runs: the page bytes a run is cut for (one that
// passes half as much again ends at that record, whatever its records hold),
// and the fewest runs worth threads.
struct RunShape {
  std::size_t run_bytes = std::size_t{1} << 20;
  std::size_t min_runs = 4;
};

// How a page is composed beyond its settings and view.
struct ComposeOptions {
  // What the content-type line declares.
  PageEncoding encoding = PageEncoding::kWindows1251;
  // The view's records as runs, and the workers that compose them; without
  // either (or with too few records) the page is composed on this thread.
  RecordRuns* runs = nullptr;
  base::WorkerPool* workers = nullptr;
  RunShape shape = {};
  // The HTML5 page of `--style modern` (modern_page.h); null: the HTML 4.0 page.
  const ModernStyle* modern = nullptr;
};

// A page held whole, in Windows-1251.
PageLines ComposePage(const PageSettings& settings, TableView& view, const ComposeOptions& options = {});

// The same page appended to `lines`, which is flushed at the end, so a page
// with a sink has reached it whole when this returns. With runs, the page's
// bytes, the moment its first chunk goes and its errors are those of one
// walk: the first record in order that cannot be read fails the page with its
// error, after the lines before it were appended.
void ComposePage(const PageSettings& settings, TableView& view, PageLines& lines,
                 const ComposeOptions& options = {});
void ComposePage(const PageSettings& settings, TableView& view, PageLines& lines, PageEncoding encoding);

// The bytes the composer writes around a page's record rows: its head up to
// and with the header row, the lines that close the table, and the page's
// last lines. A line after the table (the links between split pages) goes
// between the latter two.
struct PageFrame {
  std::string head;
  std::string table_end;
  std::string page_end;
};
PageFrame ComposeFrame(const PageSettings& settings, const std::vector<std::string>& names,
                       PageEncoding encoding, const ModernStyle* modern);

// Writes the page file at `path` (file system encoding), replacing an existing
// file whole. Throws base::EFCreateError or base::EWriteError; on either the
// former file at `path` is left exactly as it was (see platform/page_file/page_file.h).
void SavePage(const PageLines& lines, const std::string& path);

}  // namespace page
