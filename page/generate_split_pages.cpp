/*
 * Cuts one ordered stream of page lines into several page files joined by links. SplitPages hands
 * out a SplitStream, whose Write skips the head, passes record rows to the current page and opens
 * the next page at a row's start; Commit closes the last page. Earlier pages are closed before the
 * total is known, so their links rest on a guessed count, and Commit rewrites them if a guess was
 * wrong. SplitPagePath and PagesLine serve both passes, so names and links agree.
 */
#include "page/generate_split_pages.h"

#include <cstdio>
#include <string_view>

#include "base/cp1251.h"
#include "base/exception.h"

namespace page {
namespace {

constexpr std::string_view kRowStart = "<tr>\r\n";
constexpr std::string_view kRowEnd = "</tr>\r\n";

std::size_t NameStart(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
}

// Rounds up: 101 records at 50 a page need 3 pages, and no records still need 1. rows_per_page
// must not be 0, as it divides.
std::size_t PagesFor(std::size_t records, std::size_t rows_per_page) {
  return records == 0 ? 1 : (records + rows_per_page - 1) / rows_per_page;
}

std::string ReadWhole(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) throw base::Exception("Cannot read the page \"" + base::Utf8ToCp1251(path) + "\" again", {path});
  std::string bytes;
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, n);
  // fread returns 0 both at the end and on an error; only ferror tells them apart, so a partly
  // read page is not taken for a whole one.
  if (std::ferror(file.get()) != 0) {
    throw base::Exception("Cannot read the page \"" + base::Utf8ToCp1251(path) + "\" again", {path});
  }
  return bytes;
}

class SplitStream : public PageStream {
 public:
  // head_left_ is computed from plan_, so plan_ must stay declared before it.
  explicit SplitStream(SplitPlan plan) : plan_(std::move(plan)), head_left_(plan_.frame.head.size()) {}

  void Write(std::string_view chunk) override {
    // Chunks end at line ends, so no line spans two of them.
    std::size_t slice = 0;  // the start of what goes to the current page
    std::size_t at = 0;
    if (part_ == Part::kHead) {
      // The head may arrive over several chunks, so it is counted off by length, not compared.
      const std::size_t skip = std::min(head_left_, chunk.size());
      head_left_ -= skip;
      at = slice = skip;
      if (head_left_ == 0) part_ = Part::kRows;
    }
    while (part_ == Part::kRows && at < chunk.size()) {
      const std::size_t end = chunk.find('\n', at);
      const std::size_t next = end == std::string_view::npos ? chunk.size() : end + 1;
      const std::string_view line = chunk.substr(at, next - at);
      if (!in_row_) {
        if (line != kRowStart) {
          // The closing lines: the frame gives them to every page.
          Out(chunk.substr(slice, at - slice));
          part_ = Part::kTail;
          return;
        }
        // Tested at a row's start, not at its end, so a full last page is not followed by an empty
        // one: with 2 rows a page, 4 records open pages at counts 0 and 2 only. Rows before the
        // cut go out first, to the page still open.
        if (records_ % plan_.rows_per_page == 0) {
          Out(chunk.substr(slice, at - slice));
          slice = at;
          NextPage();
        }
        in_row_ = true;
      } else if (line == kRowEnd) {
        in_row_ = false;
        ++records_;
      }
      at = next;
    }
    if (part_ == Part::kRows) Out(chunk.substr(slice, at - slice));
  }

  void Commit() override {
    // With no records no row has opened a page, so the empty table gets its single page here.
    if (!current_) NextPage();
    ClosePage(records_);
    const std::size_t pages = page_;
    // If the lowest and highest guess both equal the final count, each early page is already
    // right. With more than one page at least one guess was made, so the starting values of the
    // two are never compared.
    if (pages > 1 && (early_low_ != records_ || early_high_ != records_)) {
      for (std::size_t number = 1; number < pages; ++number) RewriteLinks(number, pages);
    }
  }

 private:
  // Moves forward only; once in kTail, further chunks are dropped.
  enum class Part { kHead, kRows, kTail };

  void Out(std::string_view bytes) {
    if (!bytes.empty()) current_->Write(bytes);
  }

  void NextPage() {
    if (current_) {
      // Another page follows: the walk has at least one record more.
      std::size_t guess = records_ + 1;
      // An expected count the walk has already reached is of no use. With 2 rows a page and no
      // expectation, page 1 closes on a guess of 3 and says "records 1-2 of 3".
      if (plan_.expected_records && *plan_.expected_records > records_) guess = *plan_.expected_records;
      early_low_ = std::min(early_low_, guess);
      early_high_ = std::max(early_high_, guess);
      ClosePage(guess);
    }
    ++page_;
    current_ = plan_.open(SplitPagePath(plan_.first_path, page_));
    current_->Write(plan_.frame.head);
  }

  // Ends the current page as if the walk gave `records` records.
  void ClosePage(std::size_t records) {
    current_->Write(plan_.frame.table_end);
    const std::size_t pages = std::max(page_, PagesFor(records, plan_.rows_per_page));
    if (pages > 1) {
      current_->Write(PagesLine(plan_.first_path, page_, pages, plan_.rows_per_page, records, plan_.modern) +
                      "\r\n");
    }
    current_->Write(plan_.frame.page_end);
    current_->Commit();
    // The finished stream is released here, before RewriteLinks may read and reopen the same path.
    current_.reset();
  }

  // A page written before the walk's count was known gets the right links
  // line: the line between the table's end and the page's end.
  void RewriteLinks(std::size_t number, std::size_t pages) {
    const std::string path = SplitPagePath(plan_.first_path, number);
    std::string bytes = ReadWhole(path);
    const std::string& tail = plan_.frame.page_end;
    // Another program may have changed the page meanwhile.
    const std::string before = plan_.frame.table_end;
    if (bytes.size() < before.size() + tail.size() + 2 ||
        bytes.compare(bytes.size() - tail.size(), tail.size(), tail) != 0) {
      throw base::Exception("The page \"" + base::Utf8ToCp1251(path) + "\" changed while it was written",
                            {path});
    }
    // The links line's own CR LF fills the two bytes before line_end, so the search starts at
    // line_end - 3 to pass over it. It stops at the line break ending the table's closing lines,
    // which must therefore end in CR LF.
    const std::size_t line_end = bytes.size() - tail.size();
    // The CR LF before the line's own.
    const std::size_t line_start = bytes.rfind("\r\n", line_end - 3) + 2;
    bytes.replace(
        line_start, line_end - line_start,
        PagesLine(plan_.first_path, number, pages, plan_.rows_per_page, records_, plan_.modern) + "\r\n");
    const std::unique_ptr<PageStream> stream = plan_.open(path);
    stream->Write(bytes);
    stream->Commit();
  }

  SplitPlan plan_;
  Part part_ = Part::kHead;
  std::size_t head_left_;
  bool in_row_ = false;
  std::size_t records_ = 0;  // rows ended so far
  std::size_t page_ = 0;     // pages begun
  std::unique_ptr<PageStream> current_;
  // The counts the links of the pages before the last were written for.
  std::size_t early_low_ = static_cast<std::size_t>(-1);
  std::size_t early_high_ = 0;
};

// With `here` set the word stays plain and `target` is not used, so the first page's "previous"
// target of 0 never becomes a link.
void Link(std::string& line, const char* word, const std::string& first_path, std::size_t target, bool here) {
  if (!line.empty()) line += " ";
  if (here) {
    line += word;
    return;
  }
  line += "<a href=\"" + UrlEscaped(SplitPagePath(first_path, target).substr(NameStart(first_path))) + "\">" +
          word + "</a>";
}

}  // namespace

std::unique_ptr<PageStream> SplitPages(SplitPlan plan) {
  return std::make_unique<SplitStream>(std::move(plan));
}

std::string SplitPagePath(const std::string& first_path, std::size_t number) {
  if (number <= 1) return first_path;
  // A dot counts as an extension only after the name's first character: page 3 of "out/list.html"
  // is "out/list-3.html", while "v1.2/list" gives "v1.2/list-3".
  const std::size_t dot = first_path.find_last_of('.');
  const std::size_t stem_end =
      dot == std::string::npos || dot <= NameStart(first_path) ? first_path.size() : dot;
  return first_path.substr(0, stem_end) + "-" + std::to_string(number) + first_path.substr(stem_end);
}

std::string PagesLine(const std::string& first_path, std::size_t number, std::size_t pages,
                      std::size_t rows_per_page, std::size_t records, bool modern) {
  std::string links;
  Link(links, "first", first_path, 1, number == 1);
  Link(links, "previous", first_path, number - 1, number == 1);
  Link(links, "next", first_path, number + 1, number == pages);
  Link(links, "last", first_path, pages, number == pages);
  // Page 3 at 50 rows with 120 records shows 101-120: the last page stops at the record count, not
  // at 150.
  const std::size_t from = (number - 1) * rows_per_page + 1;
  const std::size_t to = std::min(records, number * rows_per_page);
  const std::string count =
      "records " + std::to_string(from) + "-" + std::to_string(to) + " of " + std::to_string(records);
  return modern ? "<nav>" + links + " " + count + "</nav>" : "<p>" + links + " " + count + "</p>";
}

std::string UrlEscaped(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // "/" stays plain here, so a whole path keeps its separators.
    const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                       std::string_view("-._~/").find(c) != std::string_view::npos;
    if (plain) {
      out.push_back(c);
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

}  // namespace page
