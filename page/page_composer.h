// The page composer: the whole template of the page. It builds the HTML 4.0
// Transitional page from the fourteen settings and a table view, and writes it.
// Every text goes in byte for byte: nothing is escaped, trimmed or converted.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace page {

// Fourteen Windows-1251 texts, used verbatim, each possibly empty.
struct PageSettings {
  std::string Keywords;
  std::string Author;
  std::string PageTitle;
  std::string PageColor;
  std::string TextColor;
  std::string PageBackground;
  std::string TableHeading;
  std::string BorderSize;
  std::string BorderColor;
  std::string TableWidth;
  std::string CellPadding;
  std::string CellSpacing;
  std::string TableAlign;
  std::string TableBackground;
};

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
};

// Receives the page in chunks of whole lines, so a large page can go to its file
// while it is composed instead of being held whole.
using PageSink = std::function<void(std::string_view chunk)>;

// The page as lines. It is held as one block of bytes, every line followed by
// CR LF, which is exactly the page file, so saving writes it without a copy.
// Built with a sink, the block is handed over and emptied whenever it holds
// chunk_size bytes or more at the end of a line, and once more by Flush().
class PageLines {
 public:
  PageLines() = default;
  explicit PageLines(PageSink sink, std::size_t chunk_size = std::size_t{1} << 20)
      : sink_(std::move(sink)), chunk_size_(chunk_size) {}

  void Append(std::string_view line) {
    block_.append(line);
    EndLine();
  }
  // For building a line in place: the caller appends the line's bytes to
  // block() and then calls EndLine().
  std::string& block() { return block_; }
  void EndLine() {
    block_.append("\r\n", 2);
    LineEnded();
  }
  // For a line whose CR LF the caller appended with its last bytes: one append
  // instead of two, for the many cell lines.
  void LineEnded() {
    ++count_;
    if (sink_ && block_.size() >= chunk_size_) Flush();
  }
  // Hands what the block holds to the sink; does nothing without one.
  void Flush() {
    if (!sink_ || block_.empty()) return;
    sink_(block_);
    block_.clear();
  }
  // The whole page without a sink; with one, only what is not yet handed over.
  const std::string& bytes() const { return block_; }
  // Every line appended, also those already handed to the sink.
  std::size_t count() const { return count_; }
  // True when the page goes to a sink instead of being held whole.
  bool streams() const { return static_cast<bool>(sink_); }

 private:
  std::string block_;
  std::size_t count_ = 0;
  PageSink sink_;
  std::size_t chunk_size_ = 0;
};

PageLines ComposePage(const PageSettings& settings, TableView& view);

// The same page appended to `lines`, which is flushed at the end, so a page
// with a sink has reached it whole when this returns.
void ComposePage(const PageSettings& settings, TableView& view, PageLines& lines);

// Writes the page file at `path` (file system encoding), replacing an existing
// file whole. Throws base::EFCreateError or base::EWriteError; on either the
// former file at `path` is left exactly as it was (see platform/page_file/page_file.h).
void SavePage(const PageLines& lines, const std::string& path);

}  // namespace page
