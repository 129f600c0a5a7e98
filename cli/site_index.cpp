/*
 * Composes the index page by showing the run's rows to the ordinary page composer as if they were
 * a table. ComposeSiteIndex wraps the rows in a view and turns the look into settings and options;
 * ComposePage then takes the cells through the view. Names come in the file system's encoding and
 * messages in Windows-1251, so the view brings each to the page's encoding before appending it.
 */
#include "cli/site_index.h"

#include "base/cp1251.h"
#include "page/display_html.h"
#include "page/generate_split_pages.h"

namespace cli {
namespace {

// Keeps references to the rows and the look, so both must outlive it.
class IndexView : public page::TableView {
 public:
  IndexView(const std::vector<IndexRow>& rows, const IndexLook& look) : rows_(rows), look_(look) {}

  std::vector<std::string> FieldNames() override {
    return {"Table", "Records", "Fields", "Kind", "Code page"};
  }
  // at_ is one past the current row: the first call makes it 1 and AppendText reads rows_[0]. So
  // AppendText needs a NextRecord that returned true.
  bool NextRecord() override { return ++at_ <= rows_.size(); }
  void AppendText(std::size_t field, std::string& out) override {
    const IndexRow& row = rows_[at_ - 1];
    switch (field) {
      case 0:
        if (row.ok) {
          // The link is escaped from the file system's spelling, not the recoded one, which may
          // have lost characters.
          out += "<a href=\"" + page::UrlEscaped(row.page) + "\">";
          Text(FromFileSystem(row.table), out);
          out += "</a>";
        } else {
          // A message of several lines keeps them, as a memo's text does.
          page::display::AppendMemoText(FromFileSystem(row.table) + ": " + FromCp1251(row.message),
                                        look_.escape, out);
        }
        break;
      case 1:
        // A failed table leaves its counts blank, so it can't be taken for an empty one.
        if (row.ok) out += std::to_string(row.records);
        break;
      case 2:
        if (row.ok) out += std::to_string(row.fields);
        break;
      case 3: out += row.kind; break;
      case 4: out += row.code_page; break;
    }
  }

 private:
  bool Utf8() const { return look_.encoding == page::PageEncoding::kUtf8; }
  std::string FromFileSystem(const std::string& text) const {
    return Utf8() ? text : base::Utf8ToCp1251(text);
  }
  std::string FromCp1251(const std::string& text) const { return Utf8() ? base::Cp1251ToUtf8(text) : text; }
  void Text(const std::string& text, std::string& out) const {
    if (look_.escape) {
      page::display::AppendEscaped(text, out);
    } else {
      out += text;
    }
  }

  const std::vector<IndexRow>& rows_;
  const IndexLook& look_;
  std::size_t at_ = 0;
};

}  // namespace

page::PageLines ComposeSiteIndex(const std::vector<IndexRow>& rows, const IndexLook& look) {
  IndexView view(rows, look);
  page::ModernStyle modern;
  const std::string caption =
      look.encoding == page::PageEncoding::kUtf8 ? look.caption : base::Utf8ToCp1251(look.caption);
  page::display::AppendEscaped(caption, modern.caption);
  // One flag per column, in the order of FieldNames.
  modern.right_aligned = {false, true, true, false, true};
  page::PageLines lines;
  page::ComposeOptions options;
  options.encoding = look.encoding;
  options.modern = look.modern ? &modern : nullptr;
  page::ComposePage(page::SettingsFromEdits(look.edits), view, lines, options);
  return lines;
}

}  // namespace cli
