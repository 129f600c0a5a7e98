// Big tables as linked pages: the one page the composer writes, cut at the
// level of its stream of lines into pages of so many records each. Each is a
// whole page (the same head and header row, the same closing lines) with a
// line of links after the table; the record rows of all the pages together,
// in order, are byte for byte those of the one page. The cutting sees only
// the ordered stream, so it holds whether the rows were composed on one
// thread or on several.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "page/generate_command.h"
#include "page/page_composer.h"

namespace page {

struct SplitPlan {
  std::size_t rows_per_page = 0;  // at least 1
  // The record count the walk is expected to give, so the pages' links are
  // right as they are written; when the walk gives another, the pages
  // written before the last get their links line rewritten at the end.
  std::optional<std::size_t> expected_records;
  PageFrame frame;         // of the one page
  bool modern = false;     // the links line as the HTML5 page's <nav>
  std::string first_path;  // the first page; the others are NAME-2.html, NAME-3.html, ...
  PageStreamOpener open;   // opens each page's stream
};

// The stream the one page is written to. Lines of the page's head and
// closing lines are left out of it (the frame gives them); a record's row
// runs from a "<tr>" line to the next "</tr>" line. Commit ends and commits
// the last page; a page cut off by an error leaves the file it would have
// replaced as it was, the pages before it written.
std::unique_ptr<PageStream> SplitPages(SplitPlan plan);

// The path of page `number` (from 1) of the pages starting at `first_path`.
std::string SplitPagePath(const std::string& first_path, std::size_t number);

// The links line of page `number` of `pages`, with `records` records in all;
// the links are the pages' file names, URL-escaped.
std::string PagesLine(const std::string& first_path, std::size_t number, std::size_t pages,
                      std::size_t rows_per_page, std::size_t records, bool modern);

// `bytes` (a path or a file name in the file system's encoding) with every
// byte but letters, digits, "-", ".", "_", "~" and "/" as %XX.
std::string UrlEscaped(const std::string& bytes);

}  // namespace page
