// The splitter of big tables on its own: the one page's stream in chunks of
// any size in, linked pages out, also when the walk gives another number of
// records than the table's count foretold.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "page/generate_split_pages.h"
#include "tests/support/scratch_dir.h"

namespace {

using page::PageFrame;
using testing_support::ScratchDir;

const PageFrame kFrame = {"<HTML>\r\n<table>\r\n<tr>\r\n<th>A</th>\r\n</tr>\r\n", "</table>\r\n",
                          "</BODY>\r\n</HTML>\r\n"};

// A row break inside a cell makes the line-by-line run cut that row in mid-text: row 3 arrives as
// "<td>x" and "y3</td>" in separate chunks, so a chunk's end need not be a tag's end.
std::string Row(std::size_t i) {
  // Every third text holds a line break, as a memo's may.
  const std::string text = i % 3 == 0 ? "x\r\ny" + std::to_string(i) : std::to_string(i);
  return "<tr>\r\n<td>" + text + "</td>\r\n</tr>\r\n";
}

std::string OnePage(std::size_t records) {
  std::string page = kFrame.head;
  for (std::size_t i = 1; i <= records; ++i) page += Row(i);
  return page + kFrame.table_end + kFrame.page_end;
}

// The pages' files, written from the one page in chunks of whole lines.
std::vector<std::string> Split(const ScratchDir& dir, const std::string& name, std::size_t records,
                               std::size_t n, std::optional<std::size_t> expected, bool line_by_line) {
  page::SplitPlan plan;
  plan.rows_per_page = n;
  plan.expected_records = expected;
  plan.frame = kFrame;
  plan.first_path = dir.Path(name + ".html");
  plan.open = page::OpenPageFile;
  const auto stream = page::SplitPages(std::move(plan));
  const std::string one = OnePage(records);
  if (line_by_line) {
    // The page ends in a line break, so find succeeds for every start below the size; a page
    // without one would give npos, and npos + 2 wraps round to 1.
    for (std::size_t at = 0; at < one.size();) {
      const std::size_t end = one.find("\r\n", at) + 2;
      stream->Write(std::string_view(one).substr(at, end - at));
      at = end;
    }
  } else {
    stream->Write(one);
  }
  stream->Commit();
  std::vector<std::string> pages;
  // Pages are counted by probing paths from 1 until one is missing, so a file left by an earlier
  // split under the same name would be counted too.
  for (std::size_t k = 1;; ++k) {
    const std::string path = page::SplitPagePath(dir.Path(name + ".html"), k);
    if (!std::filesystem::exists(path)) break;
    pages.push_back(testing_support::ReadFile(path));
  }
  return pages;
}

TEST(SplitPages, ThePagesDoNotDependOnTheChunksNorOnACountForetoldWrong) {
  ScratchDir dir;
  // Nine records at two a page make five pages, the last with one record. This run, with the right
  // count and a single chunk, is the yardstick for the others.
  const std::vector<std::string> exact = Split(dir, "exact", 9, 2, 9, false);
  ASSERT_EQ(exact.size(), 5u);
  std::string rows;
  for (const std::string& page : exact) {
    // Each page must start with the whole head; what stands between it and the table's end is
    // taken as rows, and these joined in page order must rebuild the one page.
    ASSERT_EQ(page.rfind(kFrame.head, 0), 0u);
    const std::size_t end = page.find(kFrame.table_end);
    rows += page.substr(kFrame.head.size(), end - kFrame.head.size());
  }
  EXPECT_EQ(kFrame.head + rows + kFrame.table_end + kFrame.page_end, OnePage(9));
  EXPECT_NE(exact[1].find("<p><a href=\"exact.html\">first</a> <a href=\"exact.html\">previous</a> "
                          "<a href=\"exact-3.html\">next</a> <a href=\"exact-5.html\">last</a> "
                          "records 3-4 of 9</p>\r\n</BODY>"),
            std::string::npos)
      << exact[1];
  // A count too small, too large or none: the links are rewritten at the end.
  int run = 0;
  // At two a page, 3 foretells two pages and 30 foretells fifteen, while the nine records fill
  // five.
  for (const std::optional<std::size_t> expected :
       {std::optional<std::size_t>(3), std::optional<std::size_t>(30), std::optional<std::size_t>()}) {
    for (const bool line_by_line : {false, true}) {
      // The six runs share one folder, so each needs its own name.
      const std::string name = "exact" + std::to_string(++run);
      std::vector<std::string> pages = Split(dir, name, 9, 2, expected, line_by_line);
      ASSERT_EQ(pages.size(), exact.size());
      for (std::size_t k = 0; k < pages.size(); ++k) {
        std::string page = pages[k];
        // The links carry the run's name, so it is turned back into "exact" before comparing; each
        // replacement shortens the text, which ends the loop.
        for (std::size_t at; (at = page.find(name)) != std::string::npos;)
          page.replace(at, name.size(), "exact");
        EXPECT_EQ(page, exact[k]) << name << " page " << k + 1;
      }
    }
  }
}

TEST(SplitPages, NoMoreRecordsThanAPageHoldsGiveTheOnePage) {
  ScratchDir dir;
  // Zero records still give a page, and four just fill one; neither gets a line of links.
  for (const std::size_t records : {0u, 1u, 4u}) {
    const std::vector<std::string> pages =
        Split(dir, "p" + std::to_string(records), records, 4, records, true);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], OnePage(records));
  }
}

TEST(SplitPages, PagePathsAndLinksEscapeTheName) {
  // The number goes before the extension of the last path part; the dot in the folder "b.c" does
  // not count as one.
  EXPECT_EQ(page::SplitPagePath("a/b.c/d.html", 3), "a/b.c/d-3.html");
  EXPECT_EQ(page::SplitPagePath("a/b.c/d", 2), "a/b.c/d-2");
  EXPECT_EQ(page::UrlEscaped("sub dir/Ä&#1\"x.html"), "sub%20dir/%C3%84%26%231%22x.html");
  // Page 2 at ten a page starts at record 11 and stops at the total, 15. Being the last, it has
  // "next" and "last" as plain text, and the links drop the folder "x/".
  EXPECT_EQ(page::PagesLine("x/a b.html", 2, 2, 10, 15, true),
            "<nav><a href=\"a%20b.html\">first</a> <a href=\"a%20b.html\">previous</a> next last records "
            "11-15 of 15</nav>");
}

}  // namespace
