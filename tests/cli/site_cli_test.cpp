// A folder of real tables through lumtabra-cli: the site it gives (the tree,
// the index page read by an HTML5 parser, every link followed), big tables
// cut into linked pages whose rows together are those of the one page, and
// the HTML5 page of --style modern, parsed and looked at in Chromium at a
// phone's width. Skipped without the corpus or html5lib (Chromium's test
// without Chromium).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>

#include "tests/cli/run_cli.h"
#include "tests/support/command_output.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using cli_testing::Quote;
using cli_testing::Result;
using cli_testing::RunCli;
using testing_support::CorpusDir;
using testing_support::NoCorpus;
using testing_support::ReadFile;
using testing_support::ScratchDir;

std::string Output(const std::string& command, int* status = nullptr) {
  const testing_support::CommandOutput result = testing_support::RunCommand(command);
  if (status != nullptr) *status = result.status;
  return result.out;
}

// site_check.py's answer, and whether it found the page sound.
std::string Check(const std::string& what, const std::string& path, bool* sound = nullptr) {
  int status = -1;
  // Standard error is merged into the answer, so a script that cannot run shows its reason in the
  // failed comparison. `what` goes in unquoted and must be a plain word.
  const std::string out =
      Output("/usr/bin/python3 " + Quote(std::string(LUMTABRA_SOURCE_DIR) + "/tests/cli/site_check.py") +
                 " " + what + " " + Quote(path) + " 2>&1",
             &status);
  if (sound != nullptr) *sound = status == 0;
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Keeps empty parts, so cells stay at their positions: "a", two tabs and "b" give three parts, and
// a line without the separator gives itself.
std::vector<std::string> Split(const std::string& line, char by) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  for (std::size_t end; (end = line.find(by, at)) != std::string::npos; at = end + 1)
    parts.push_back(line.substr(at, end - at));
  parts.push_back(line.substr(at));
  return parts;
}

// The parts of a page: up to and with the header row (the HTML5 page's
// <tbody> line too), the record rows, and the rest.
struct Parts {
  std::string head, rows, tail;
};

// Cuts after the header: in the HTML5 page, told by its doctype, at the opening of tbody,
// otherwise at the first row end, as the header is the first row. The opening mark stays in the
// head and the closing one in the tail, so the three parts joined give back the page. Both marks
// have to be in the page.
Parts PartsOf(const std::string& page) {
  const bool modern = page.rfind("<!DOCTYPE html>", 0) == 0;
  const std::string head_end = modern ? "<tbody>\r\n" : "</tr>\r\n";
  const std::size_t rows = page.find(head_end) + head_end.size();
  const std::size_t tail = page.find(modern ? "</tbody>\r\n" : "</table>\r\n", rows);
  return {page.substr(0, rows), page.substr(rows, tail - rows), page.substr(tail)};
}

// Each test gets its own scratch folder with a new DATA tree, so it may add tables or write pages
// beside them without changing what another test sees.
class SiteCli : public ::testing::Test {
 protected:
  void SetUp() override {
    corpus = CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << NoCorpus();
    if (std::system("/usr/bin/python3 -c 'import html5lib' 2>/dev/null") != 0) GTEST_SKIP() << "no html5lib";
    // Paradox and dBASE tables at two depths, extensions in both cases, a
    // name to escape in a link, memo and index files beside their tables, a
    // text table, a text file that is none, and a damaged table.
    const std::string px = corpus + "/paradox/teverett__paradoxReader/src/test/resources/examples/";
    const std::string db = corpus + "/dbase/";
    Copy(px + "CUSTOMER.DB", "DATA/CUSTOMER.DB");
    Copy(db + "olemb__dbfread/tests/cases/memotest.dbf", "DATA/sub dir/memotest.dbf");
    Copy(db + "olemb__dbfread/tests/cases/memotest.FPT", "DATA/sub dir/memotest.FPT");
    // Renamed on the way: the space, & and # must be escaped in a link, and the upper-case .DBF
    // has to be recognised as well.
    Copy(db + "tmontaigu__dbase-rs/tests/data/stations_with_deleted.dbf", "DATA/sub dir/Stations & #1.DBF");
    Copy(db + "Valentin-Kaiser__go-dbase/examples/test_data/database/employees.dbf", "DATA/zz/employees.dbf");
    Copy(db + "Valentin-Kaiser__go-dbase/examples/test_data/database/employees.CDX", "DATA/zz/employees.CDX");
    Copy(db + "Valentin-Kaiser__go-dbase/examples/test_data/database/employees.FPT", "DATA/zz/employees.FPT");
    dir.Write("DATA/prices.sch", std::string("[PRICES]\nFILETYPE=VARYING\nDELIMITER=\"\nSEPARATOR=;\n"
                                             "Field1=NAME,CHAR,20,00,00\nField2=PRICE,FLOAT,20,02,00\n"));
    dir.Write("DATA/prices.txt", std::string("\"Tea\";1.5\n\"Milk\";0.75\n"));
    dir.Write("DATA/readme.txt", std::string("not a table\n"));
    const std::string whole = ReadFile(px + "HERCULES.DB");
    dir.Write("DATA/BROKEN.DB", whole.substr(0, 300));
  }

  void Copy(const std::string& from, const std::string& to) {
    fs::create_directories(fs::path(dir.Path(to)).parent_path());
    fs::copy_file(from, dir.Path(to));
  }

  Result Cli(const std::vector<std::string>& args) { return RunCli(dir, args); }

  // Every file under `folder`, relative to it.
  std::set<std::string> Tree(const std::string& folder) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir.Path(folder)))
      if (e.is_regular_file()) files.insert(fs::relative(e.path(), dir.Path(folder)).generic_string());
    return files;
  }

  std::string corpus;
  ScratchDir dir;
};

TEST_F(SiteCli, AFolderGivesEveryPageAndAnIndexWhoseLinksLeadToThem) {
  const Result r = Cli({"DATA/", "-o", "site/"});
  EXPECT_EQ(r.status, 1) << "a damaged table fails the run";
  EXPECT_NE(r.err.find("BROKEN.DB: Corrupt table/index header."), std::string::npos) << r.err;
  // The tree below DATA is kept, without DATA itself. The set is compared whole, so a page for
  // BROKEN.DB or readme.txt would fail here too.
  EXPECT_EQ(Tree("site"),
            (std::set<std::string>{"index.html", "CUSTOMER.html", "prices.html", "sub dir/Stations & #1.html",
                                   "sub dir/memotest.html", "zz/employees.html"}));
  bool sound = false;
  const std::vector<std::string> rows = Lines(Check("index", dir.Path("site"), &sound));
  ASSERT_TRUE(sound) << rows.front();
  // Path order; the failed table gives its message instead of a link.
  const std::vector<std::string> tables = {
      "BROKEN.DB",       "CUSTOMER.DB", "prices.txt", "sub dir/Stations & #1.DBF", "sub dir/memotest.dbf",
      "zz/employees.dbf"};
  ASSERT_EQ(rows.size(), tables.size()) << Check("index", dir.Path("site"));
  // The expected list is in byte order, with capitals before small letters: prices.txt comes after
  // CUSTOMER.DB, and Stations before memotest. Row i is checked against table i, so the index must
  // have its rows in just this order.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::vector<std::string> cells = Split(rows[i], '\t');
    ASSERT_EQ(cells.size(), 6u) << rows[i];
    EXPECT_EQ(cells[0].rfind(tables[i], 0), 0u) << rows[i];
    if (tables[i] == "BROKEN.DB") {
      EXPECT_EQ(cells[1], "-");
      EXPECT_NE(cells[0].find("Corrupt table/index header."), std::string::npos) << rows[i];
      continue;
    }
    SCOPED_TRACE(tables[i]);
    const std::string page = fs::path(tables[i]).replace_extension(".html").generic_string();
    // The link, escaped, and the counts, which are those of the page's rows
    // and of --info.
    EXPECT_EQ(cells[1].find_first_of(" &#"), std::string::npos) << cells[1];
    EXPECT_EQ(cells[2] + "\n", Check("rows", dir.Path("site/" + page)));
    const Result info = Cli({"--info", "DATA/" + tables[i]});
    EXPECT_NE(info.out.find("records: " + cells[2] + "\n"), std::string::npos) << info.out;
    // Counts the fields from --info: the lines before "indexes:" less the table's name and the
    // "fields:" line. For a table with one field that is 3 - 2 = 1.
    EXPECT_EQ(std::to_string(Lines(info.out.substr(0, info.out.find("indexes:"))).size() - 2), cells[3]);
    // ".DB" is also found in ".DBF", hence the second search: Stations & #1.DBF passes the first,
    // fails the second and ends as dBASE. The lower-case .dbf names contain neither and end there
    // as well.
    EXPECT_EQ(cells[4],
              tables[i].find(".DB") != std::string::npos && tables[i].find(".DBF") == std::string::npos
                  ? "Paradox"
              : tables[i].find(".txt") != std::string::npos ? "text"
                                                            : "dBASE");
    // The same page as the table written alone.
    const Result alone = Cli({"DATA/" + tables[i], "-o", "-"});
    EXPECT_EQ(ReadFile(dir.Path("site/" + page)), alone.out);
  }
}

TEST_F(SiteCli, WithoutAnOutputThePagesGoBesideTheirTables) {
  const Result r = Cli({"DATA"});
  EXPECT_EQ(r.status, 1);
  for (const char* page : {"DATA/index.html", "DATA/CUSTOMER.html", "DATA/sub dir/memotest.html",
                           "DATA/zz/employees.html", "DATA/prices.html"})
    EXPECT_TRUE(fs::exists(dir.Path(page))) << page;
  EXPECT_FALSE(fs::exists(dir.Path("DATA/readme.html")));
  EXPECT_TRUE(Check("index", dir.Path("DATA")).find("\tCUSTOMER.html\t") != std::string::npos);
}

// Split pages for N = 1, 7, the table's size and more, in both styles, of a
// Paradox table and of a dBASE table with a deleted record.
TEST_F(SiteCli, SplitPagesTogetherHoldExactlyTheRowsOfTheOnePage) {
  struct Case {
    std::string table;
    std::size_t records;
  };
  for (const Case& t : {Case{"DATA/CUSTOMER.DB", 20}, Case{"DATA/sub dir/Stations & #1.DBF", 5}}) {
    for (const bool modern : {false, true}) {
      std::vector<std::string> style;
      if (modern) style = {"--style", "modern"};
      std::vector<std::string> one_args = {t.table, "-o", "one.html"};
      one_args.insert(one_args.end(), style.begin(), style.end());
      ASSERT_EQ(Cli(one_args).status, 0);
      const Parts one = PartsOf(dir.Read("one.html"));
      // The record count itself must give one page and no empty second one; the next number and
      // 1000 leave that page partly filled. For 20 records 7 leaves a last page of 6, for 5
      // records 2 leaves one of 1.
      for (const std::size_t n :
           {std::size_t{1}, std::size_t{2}, std::size_t{7}, t.records, t.records + 1, std::size_t{1000}}) {
        SCOPED_TRACE(t.table + (modern ? " modern" : "") + ", N = " + std::to_string(n));
        // Each combination writes to its own folder, such as split20-7m for 20 records, 7 a page,
        // modern, so the count of files there is the count of this run's pages.
        const std::string out =
            "split" + std::to_string(t.records) + "-" + std::to_string(n) + (modern ? "m" : "") + "/p.html";
        std::vector<std::string> args = {t.table, "-o", out, "--rows-per-page", std::to_string(n)};
        args.insert(args.end(), style.begin(), style.end());
        fs::create_directories(dir.Path(fs::path(out).parent_path().string()));
        ASSERT_EQ(Cli(args).status, 0);
        // Division rounded up: 20 records at 7 a page give (20 + 6) / 7 = 3 pages, at 20 a page 39
        // / 20 = 1.
        const std::size_t pages = (t.records + n - 1) / n;
        EXPECT_EQ(Tree(fs::path(out).parent_path().string()).size(), pages);
        std::string rows;
        for (std::size_t k = 1; k <= pages; ++k) {
          const std::string path = fs::path(out).parent_path().string() + "/p" +
                                   (k == 1 ? std::string() : "-" + std::to_string(k)) + ".html";
          const std::string page = dir.Read(path);
          const Parts parts = PartsOf(page);
          EXPECT_EQ(parts.head, one.head) << path;
          rows += parts.rows;
          if (pages == 1) {
            EXPECT_EQ(page, dir.Read("one.html")) << "one page is the page itself, without links";
            continue;
          }
          // Record numbers count from 1 and the last range stops at the record count: page 3 of 20
          // records at 7 a page gives 15-20, as min(20, 21) is 20.
          const std::string count = "records " + std::to_string((k - 1) * n + 1) + "-" +
                                    std::to_string(std::min(t.records, k * n)) + " of " +
                                    std::to_string(t.records);
          EXPECT_NE(parts.tail.find(count + (modern ? "</nav>\r\n" : "</p>\r\n")), std::string::npos)
              << parts.tail;
          // Each link leads to a page of the set: first, previous, next, last.
          std::size_t links = 0;
          // The search goes on six characters after each hit, past the href and its quote, and the
          // loop's step does the counting. The link is joined to the page's folder as it stands,
          // which works because names such as p-2.html have nothing to unescape.
          for (std::size_t at = 0; (at = parts.tail.find("href=\"", at)) != std::string::npos; ++links) {
            at += 6;
            const std::string href = parts.tail.substr(at, parts.tail.find('"', at) - at);
            EXPECT_TRUE(fs::exists(dir.Path(fs::path(out).parent_path().string() + "/" + href))) << href;
          }
          // Two links back from the second page on, and two forward up to the last but one. With 3
          // pages that is 2, 4 and 2; on page 2 first and previous lead to the same file and still
          // count as two.
          EXPECT_EQ(links, (k > 1 ? 2u : 0u) + (k < pages ? 2u : 0u));
          if (modern) {
            bool sound = false;
            EXPECT_EQ(Check("modern", dir.Path(path), &sound), "ok\n");
          }
        }
        EXPECT_EQ(rows, one.rows);
      }
    }
  }
}

TEST_F(SiteCli, APageNamedAsAnotherTablesLaterPageIsRefused) {
  // CUSTOMER.DB has 20 records, so at 7 a page it takes CUSTOMER.html, CUSTOMER-2.html and
  // CUSTOMER-3.html. The copy's own page would have the second of these names.
  Copy(dir.Path("DATA/CUSTOMER.DB"), "DATA/CUSTOMER-2.DB");
  const Result r = Cli({"DATA", "-o", "site/", "--rows-per-page", "7"});
  // BROKEN.DB alone would give status 1 as well, so it is the message that shows the refusal.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("DATA/CUSTOMER-2.DB: The page site/CUSTOMER-2.html may be a later page of "
                       "DATA/CUSTOMER.DB."),
            std::string::npos)
      << r.err;
  // The file under the disputed name is page 2 of CUSTOMER.DB and not the refused table's first
  // page, which would start at record 1.
  EXPECT_NE(dir.Read("site/CUSTOMER-2.html").find("records 8-14 of 20"), std::string::npos);
}

TEST_F(SiteCli, TheModernPageIsSoundHtml5WithTheSettingsInItsSheet) {
  const Result r = Cli({"DATA/CUSTOMER.DB", "-o", "m.html", "--style", "modern", "--width", "80%", "--border",
                        "2", "--align", "center", "--page-background", "a\"b.png", "--page-color",
                        "red}</style><script>x</script>"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Check("modern", dir.Path("m.html")), "ok\n");
  const std::string page = dir.Read("m.html");
  // In the background's name the quote becomes the CSS escape \22. The space after it ends the
  // escape; without it the b that follows, a hexadecimal digit, would be read as part of the
  // number. The nth-child rule right-aligns columns 1 and 10.
  for (const char* wanted :
       {"<meta charset=\"utf-8\">\r\n", "<html lang=\"ru\">\r\n", "<caption>CUSTOMER</caption>\r\n",
        "<th scope=\"col\">CustNo</th>\r\n", "table{width:80%;margin-left:auto;margin-right:auto;}\r\n",
        "th,td{border-width:2px;}\r\n", "url(\"a\\22 b.png\")",
        "td:nth-child(1),th:nth-child(1),td:nth-child(10),th:nth-child(10){text-align:right;font-variant-"
        "numeric:tabular-nums}"})
    EXPECT_NE(page.find(wanted), std::string::npos) << wanted;
  EXPECT_EQ(page.find("<script>"), std::string::npos)
      << "a setting that is no CSS value stays out of the sheet";
  // The rows are those of the HTML 4.0 page.
  ASSERT_EQ(Cli({"DATA/CUSTOMER.DB", "-o", "c.html"}).status, 0);
  EXPECT_EQ(PartsOf(page).rows, PartsOf(dir.Read("c.html")).rows);
  // --encoding still decides; the index page of a modern run is HTML5 too.
  ASSERT_EQ(
      Cli({"DATA/CUSTOMER.DB", "-o", "w.html", "--style", "modern", "--encoding", "windows-1251"}).status, 0);
  EXPECT_NE(dir.Read("w.html").find("<meta charset=\"windows-1251\">"), std::string::npos);
  // The status is left unchecked since the damaged table in DATA fails the run; the index page is
  // still written.
  Cli({"DATA", "-o", "ms/", "--style", "modern"});
  EXPECT_EQ(Check("modern", dir.Path("ms/index.html")), "ok\n");
}

// What Chromium makes of a page in a frame `width` pixels wide scrolled down
// 400 pixels: "scroll=W client=C scrolled=S top=T", the page's width against
// the frame's and where its first header cell then stands.
std::string Chromium(const ScratchDir& dir, const std::string& page, int width) {
  // The frame's width stands for the phone's, whatever the size of the browser window. Its source
  // is a bare file name, so the probe has to lie in the page's folder. The load handler measures
  // the page and puts the result in the pre element, which the dumped document then contains.
  dir.Write("probe.html",
            "<!DOCTYPE html><html><body><iframe id=\"f\" src=\"" + page +
                "\" style=\"width:" + std::to_string(width) +
                "px;height:500px;border:0\"></iframe><pre id=\"out\">waiting</pre><script>\n"
                "document.getElementById('f').onload = function () {\n"
                "  var w = this.contentWindow, d = this.contentDocument.documentElement;\n"
                "  w.scrollTo(0, 400);\n"
                "  var th = this.contentDocument.querySelector('th');\n"
                "  document.getElementById('out').textContent = 'scroll=' + d.scrollWidth + ' client=' +\n"
                "    d.clientWidth + ' scrolled=' + Math.round(w.scrollY) + ' top=' +\n"
                "    Math.round(th.getBoundingClientRect().top);\n"
                "};\n</script></body></html>\n");
  // Without --allow-file-access-from-files the script could not reach into the frame, as file
  // pages count as separate origins. The virtual time gives the load handler its turn before the
  // document is dumped, and timeout ends a browser that hangs.
  const std::string dom = Output(
      "timeout 60 chromium --headless --no-sandbox --disable-gpu "
      "--allow-file-access-from-files --virtual-time-budget=3000 --dump-dom " +
      Quote("file://" + dir.Path("probe.html")) + " 2>/dev/null");
  // The script's own source contains "scroll=" too, but the pre element comes before it, so the
  // first hit is the measured text. If the handler did not run, the hit is in the source and the
  // caller's sscanf fails; with no hit the whole document is returned for the failure message.
  const std::size_t at = dom.find("scroll=");
  return at == std::string::npos ? dom : dom.substr(at, dom.find('<', at) - at);
}

// A phone's width: the modern page fits it and keeps its header row in view
// while scrolling, where the HTML 4.0 page does neither.
TEST_F(SiteCli, InChromiumTheModernPageFitsAPhoneAndKeepsItsHeaderInView) {
  if (std::system("command -v chromium >/dev/null 2>&1") != 0) GTEST_SKIP() << "no chromium";
  ASSERT_EQ(Cli({"DATA/CUSTOMER.DB", "-o", "modern.html", "--style", "modern"}).status, 0);
  ASSERT_EQ(Cli({"DATA/CUSTOMER.DB", "-o", "classic.html"}).status, 0);
  struct Seen {
    int scroll = -1, client = -2, scrolled = -1, top = -1;
  };
  const auto seen = [&](const std::string& page) {
    Seen v;
    const std::string text = Chromium(dir, page, 390);
    // EXPECT and not ASSERT: a failed ASSERT returns without a value, which a function that gives
    // back a Seen cannot do.
    EXPECT_EQ(std::sscanf(text.c_str(), "scroll=%d client=%d scrolled=%d top=%d", &v.scroll, &v.client,
                          &v.scrolled, &v.top),
              4)
        << text;
    return v;
  };
  const Seen modern = seen("modern.html");
  EXPECT_EQ(modern.scroll, modern.client) << "no wider than the phone";
  // Shows that the page was long enough to scroll the full 400 pixels; on a shorter one the header
  // could be at 0 without having been held there.
  EXPECT_EQ(modern.scrolled, 400);
  EXPECT_EQ(modern.top, 0) << "the header row stays at the top";
  const Seen classic = seen("classic.html");
  EXPECT_GT(classic.scroll, classic.client);
  EXPECT_LT(classic.top, 0);
}

TEST_F(SiteCli, WrongCommandLinesAreUsageErrors) {
  // The last case names this existing file as the output of a folder run, where a folder is
  // needed.
  dir.Write("file.html", "x");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"DATA/CUSTOMER.DB", "--rows-per-page", "0"}, "'--rows-per-page' takes a whole number"},
      {{"DATA/CUSTOMER.DB", "--rows-per-page", "x1"}, "'--rows-per-page' takes a whole number"},
      {{"DATA/CUSTOMER.DB", "--rows-per-page", "5", "-o", "-"}, "cannot go to standard output"},
      {{"DATA/CUSTOMER.DB", "--style", "fancy"}, "unknown style 'fancy'"},
      {{"DATA", "DATA/CUSTOMER.DB"}, "so it is the only TABLE"},
      {{"DATA", "-o", "-"}, "cannot go to standard output"},
      {{"DATA", "-o", "file.html"}, "'--output' must name a folder"},
  };
  for (const auto& [args, message] : cases) {
    const Result r = Cli(args);
    EXPECT_EQ(r.status, 2) << args.front() << " " << args.back();
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
}

}  // namespace
