#include "page/page_composer.h"

#include <initializer_list>
#include <new>
#include <stdexcept>

#include "page/modern_page.h"
#include "page/page_runs.h"
#include "page/record_lines.h"
#include "platform/page_file/page_file.h"

namespace page {

// The composer's hold on the page's block, where it builds its lines in place.
class LineWriter {
 public:
  explicit LineWriter(PageLines& lines) : lines_(lines) {}

  // One line from its pieces: no string per line.
  void Line(std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces) lines_.block_.append(piece);
    lines_.EndLine();
  }
  std::string& block() { return lines_.block_; }
  void LineEnded() { lines_.LineEnded(); }
  void Flush() { lines_.Flush(); }
  // True when the page goes to a sink instead of being held whole.
  bool streams() const { return static_cast<bool>(lines_.sink_); }

 private:
  PageLines& lines_;
};

namespace {

// Records composed before the page's size is estimated from them.
constexpr std::size_t kSampleRecords = kNotedRecords;
// Past this a count is more likely a damaged header than a page anyone holds
// whole; such a page just grows. A 32-bit process has no 4 GiB to give (the
// shift would wrap to 0 there and no page would ever get its room).
constexpr std::size_t kMaxRoom = sizeof(std::size_t) > 4 ? std::size_t{4} << 30 : std::size_t{1} << 30;

// Room for the rest of a held page, estimated from its first records with a
// margin. Room never touched costs no memory, a copy while growing costs the
// page twice.
void ReserveForRest(std::string& block, std::size_t body_start, std::size_t done, std::size_t expected) {
  if (expected <= done) return;
  const std::size_t per_record = (block.size() - body_start) / done + 1;
  const std::size_t rest = expected - done;
  if (rest > kMaxRoom / per_record) return;
  const std::size_t room = block.size() + rest * per_record + rest * per_record / 4 + 4096;
  if (room > kMaxRoom) return;
  // Room that cannot be had is only a missed hint.
  try {
    block.reserve(room);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}

std::string_view CharsetName(PageEncoding encoding) {
  return encoding == PageEncoding::kUtf8 ? "utf-8" : "windows-1251";
}

void OpeningLines(const PageSettings& s, PageEncoding encoding, LineWriter& lines) {
  lines.Line({"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">"});
  lines.Line({"<HTML><HEAD>"});
  lines.Line(
      {"<meta http-equiv=\"content-type\" content=\"text/html;charset=", CharsetName(encoding), "\">"});
  lines.Line({"<meta name=\"keywords\" content=\"", s.Keywords, "\">"});
  lines.Line({"<meta name=\"author\" content=\"", s.Author, "\">"});
  lines.Line({"<meta name=\"generator\" content=\"Lumtabra 2.0\">"});
  lines.Line({"<title>", s.PageTitle, "</title>"});
  lines.Line({"</HEAD>"});
  lines.Line({"<BODY BGCOLOR=\"", s.PageColor, "\" text=\"", s.TextColor, "\" Background=\"",
              s.PageBackground, "\">"});
  lines.Line({"<H1><Center>", s.TableHeading, "</Center></H1>"});
  lines.Line({"<table border=\"", s.BorderSize, "\" bordercolor=\"", s.BorderColor, "\" width=\"",
              s.TableWidth, "\" cellpadding=\"", s.CellPadding, "\" cellspacing=\"", s.CellSpacing,
              "\" align=\"", s.TableAlign, "\" background=\"", s.TableBackground, "\">"});
}

// Everything before the first record's row.
void HeadLines(const PageSettings& settings, const std::vector<std::string>& names, PageEncoding encoding,
               const ModernStyle* modern, PageLines& page) {
  if (modern != nullptr) {
    AppendModernHead(settings, names, encoding, *modern, page);
    return;
  }
  LineWriter lines(page);
  OpeningLines(settings, encoding, lines);
  lines.Line({"<tr>"});
  for (const std::string& name : names) lines.Line({"<th>", name, "</th>"});
  lines.Line({"</tr>"});
}

void TableEndLines(const ModernStyle* modern, PageLines& page) {
  if (modern != nullptr) {
    AppendModernTableEnd(page);
  } else {
    page.Append("</table>");
  }
}

void PageEndLines(const ModernStyle* modern, PageLines& page) {
  if (modern != nullptr) {
    AppendModernPageEnd(page);
  } else {
    page.Append("</BODY>");
    page.Append("</HTML>");
  }
}

}  // namespace

PageFrame ComposeFrame(const PageSettings& settings, const std::vector<std::string>& names,
                       PageEncoding encoding, const ModernStyle* modern) {
  PageLines head, table_end, page_end;
  HeadLines(settings, names, encoding, modern, head);
  TableEndLines(modern, table_end);
  PageEndLines(modern, page_end);
  return {head.bytes(), table_end.bytes(), page_end.bytes()};
}

void ComposePage(const PageSettings& settings, TableView& view, PageLines& page,
                 const ComposeOptions& options) {
  LineWriter lines(page);
  const ModernStyle* modern = options.modern;
  const std::vector<std::string> names = view.FieldNames();
  HeadLines(settings, names, options.encoding, modern, page);

  std::string& block = lines.block();
  const std::optional<std::size_t> expected = lines.streams() ? std::nullopt : view.RecordCountHint();
  const std::size_t body_start = block.size();
  bool in_runs = false;
  if (options.runs != nullptr && options.workers != nullptr && options.workers->most() > 0) {
    const std::size_t places = options.runs->Start();
    // The runs' lines, appended as one walk would have: the held page gets
    // its room where that walk's 256th record begins.
    std::size_t records = 0;
    in_runs = ComposeInRuns(
        *options.runs, places, names.size(), options,
        [&](std::string_view run, std::span<const std::size_t> record_ends) {
          if (expected && records < kSampleRecords && records + record_ends.size() >= kSampleRecords) {
            const std::size_t before = kSampleRecords - 1 - records;
            const std::size_t cut = before == 0 ? 0 : record_ends[before - 1];
            page.AppendLines(run.substr(0, cut));
            ReserveForRest(block, body_start, kSampleRecords, *expected);
            run.remove_prefix(cut);
          }
          records += record_ends.size();
          page.AppendLines(run);
        });
  }
  if (!in_runs) {
    std::size_t records = 0;
    while (view.NextRecord()) {
      if (++records == kSampleRecords && expected) ReserveForRest(block, body_start, records, *expected);
      AppendRecordLines(view, names.size(), block, [&] { lines.LineEnded(); });
    }
  }

  TableEndLines(modern, page);
  PageEndLines(modern, page);
  lines.Flush();
}

void ComposePage(const PageSettings& settings, TableView& view, PageLines& lines, PageEncoding encoding) {
  ComposeOptions options;
  options.encoding = encoding;
  ComposePage(settings, view, lines, options);
}

PageLines ComposePage(const PageSettings& settings, TableView& view, const ComposeOptions& options) {
  PageLines lines;
  ComposePage(settings, view, lines, options);
  return lines;
}

void SavePage(const PageLines& lines, const std::string& path) {
  platform::PageFile file(path);
  file.Write(lines.bytes());
  file.Commit();
}

}  // namespace page
