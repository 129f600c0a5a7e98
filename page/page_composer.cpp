#include "page/page_composer.h"

#include <initializer_list>
#include <new>
#include <stdexcept>

#include "platform/page_file/page_file.h"

namespace page {
namespace {

// Records composed before the page's size is estimated from them.
constexpr std::size_t kSampleRecords = 256;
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

// One line from its pieces, built in the page's block: no string per line.
void Line(PageLines& lines, std::initializer_list<std::string_view> pieces) {
  std::string& block = lines.block();
  for (std::string_view piece : pieces) block.append(piece);
  lines.EndLine();
}

void OpeningLines(const PageSettings& s, PageLines& lines) {
  Line(lines, {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">"});
  Line(lines, {"<HTML><HEAD>"});
  Line(lines, {"<meta http-equiv=\"content-type\" content=\"text/html;charset=windows-1251\">"});
  Line(lines, {"<meta name=\"keywords\" content=\"", s.Keywords, "\">"});
  Line(lines, {"<meta name=\"author\" content=\"", s.Author, "\">"});
  Line(lines, {"<meta name=\"generator\" content=\"Lumtabra 2.0\">"});
  Line(lines, {"<title>", s.PageTitle, "</title>"});
  Line(lines, {"</HEAD>"});
  Line(lines, {"<BODY BGCOLOR=\"", s.PageColor, "\" text=\"", s.TextColor, "\" Background=\"",
               s.PageBackground, "\">"});
  Line(lines, {"<H1><Center>", s.TableHeading, "</Center></H1>"});
  Line(lines, {"<table border=\"", s.BorderSize, "\" bordercolor=\"", s.BorderColor, "\" width=\"",
               s.TableWidth, "\" cellpadding=\"", s.CellPadding, "\" cellspacing=\"", s.CellSpacing,
               "\" align=\"", s.TableAlign, "\" background=\"", s.TableBackground, "\">"});
}

}  // namespace

void ComposePage(const PageSettings& settings, TableView& view, PageLines& lines) {
  OpeningLines(settings, lines);

  const std::vector<std::string> names = view.FieldNames();
  Line(lines, {"<tr>"});
  for (const std::string& name : names) Line(lines, {"<th>", name, "</th>"});
  Line(lines, {"</tr>"});

  std::string& block = lines.block();
  const std::optional<std::size_t> expected = lines.streams() ? std::nullopt : view.RecordCountHint();
  const std::size_t body_start = block.size();
  std::size_t records = 0;
  while (view.NextRecord()) {
    if (++records == kSampleRecords && expected) ReserveForRest(block, body_start, records, *expected);
    // The record's lines in whole appends, their CR LF included: they are most
    // of the page.
    block.append("<tr>\r\n", 6);
    lines.LineEnded();
    for (std::size_t field = 0; field < names.size(); ++field) {
      block.append("<td>", 4);
      const std::size_t start = block.size();
      view.AppendText(field, block);
      // Only a text of no characters at all takes the placeholder.
      if (block.size() == start) block.push_back('_');
      block.append("</td>\r\n", 7);
      lines.LineEnded();
    }
    block.append("</tr>\r\n", 7);
    lines.LineEnded();
  }

  Line(lines, {"</table>"});
  Line(lines, {"</BODY>"});
  Line(lines, {"</HTML>"});
  lines.Flush();
}

PageLines ComposePage(const PageSettings& settings, TableView& view) {
  PageLines lines;
  ComposePage(settings, view, lines);
  return lines;
}

void SavePage(const PageLines& lines, const std::string& path) {
  platform::PageFile file(path);
  file.Write(lines.bytes());
  file.Commit();
}

}  // namespace page
