// The corpus through lumtabra-cli: every default page byte for byte as the
// list beside this file holds it, and the UTF-8 page's field names, text and
// memo cells (--encoding utf-8 --escape --memo) as independent readers read
// them (peer_cells.py). Skipped without the corpus or the peers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/cli/run_cli.h"
#include "tests/support/command_output.h"
#include "tests/support/scratch_dir.h"

namespace {

using cli_testing::Quote;
using testing_support::CorpusDir;
using testing_support::NoCorpus;
using testing_support::ScratchDir;

// What a command printed, however it ended.
std::string Output(const std::string& command) { return testing_support::RunCommand(command).out; }

// True only when the shell ends with status 0. The redirection is appended to the text, so in a
// pipeline it applies to the last command.
bool Succeeds(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// One shell script makes and hashes the pages of all listed tables, and its output is then matched
// with the list by table name.
TEST(CorpusPages, DefaultPagesAreThoseOfTheList) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << NoCorpus();
  if (!Succeeds("command -v sha256sum")) GTEST_SKIP() << "no sha256sum";
  // Asking for the decimal comma proves the locale is really installed; without it the answer
  // would be the C locale's point.
  if (!Succeeds("LC_ALL=ru_RU.UTF-8 locale -k decimal_point | grep -q ','")) GTEST_SKIP() << "no ru_RU.UTF-8";
  std::ifstream list(std::string(LUMTABRA_SOURCE_DIR) + "/tests/cli/corpus_default_pages.sha256");
  ASSERT_TRUE(list) << "the list of default pages is missing";
  std::string line, script;
  std::map<std::string, std::string> wanted;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    // A sha256sum line holds 64 hex digits, two separator characters and then the name, which
    // therefore starts at 66.
    const std::string sum = line.substr(0, 64), table = line.substr(66);
    // A table the corpus no longer holds is no fault of the page.
    if (!std::filesystem::exists(corpus + "/" + table)) continue;
    wanted[table] = sum;
    // printf ends in a tab and no newline, so the sum that follows completes the line "table, tab,
    // sum". A table that gives no page yields the sum of empty input, as its messages are dropped.
    script += "printf '%s\\t' " + Quote(table) + "; LC_ALL=ru_RU.UTF-8 " + Quote(LUMTABRA_CLI) + " -o - " +
              Quote(table) + " 2>/dev/null | sha256sum | cut -c1-64\n";
  }
  // Without a lower bound, a corpus that is nearly empty would pass with hardly anything compared.
  ASSERT_GT(wanted.size(), 250u);
  ScratchDir dir;
  dir.Write("pages.sh", script);
  std::istringstream sums(Output("cd " + Quote(corpus) + " && sh " + Quote(dir.Path("pages.sh"))));
  std::string changed;
  std::size_t checked = 0;
  while (std::getline(sums, line)) {
    // The last tab is the one before the sum, since a hex sum holds none.
    const std::size_t tab = line.rfind('\t');
    const std::string table = line.substr(0, tab);
    ++checked;
    if (wanted[table] != line.substr(tab + 1)) changed += table + "\n";
  }
  // A script that stopped early would give fewer lines, which the comparison of sums alone would
  // not notice.
  EXPECT_EQ(checked, wanted.size());
  EXPECT_EQ(changed, "") << "these default pages changed";
}

// Where lumtabra-cli and the peers part, each for a reason of its own.
const std::map<std::string, std::string> kKnown = {
    {"books.dbf", "its .fpt is missing: a memo keeps \"(MEMO)\" here, dbfread reads nothing"},
    {"dbase_83_missing_memo.dbf", "its .dbt is missing: a memo keeps \"(MEMO)\" here, dbfread reads nothing"},
    {"mazovia.dbf", "dbfread takes a 0x00 deletion byte for deleted; only '*' deletes here"},
    {"stations_with_deleted.dbf", "record length one byte short: the last record does not fit here"},
    {"wrong-exented-character-field.dbf", "dbfread stops at a 0x1A inside the records, not at the count"},
};

// The peers are optional except for dbfread: where one cannot be had its path becomes "-", which
// peer_cells.py receives in its place and which lowers the number of tables expected below.
TEST(CorpusPages, TextAndMemoCellsAgreeWithThePeers) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << NoCorpus();
  if (!Succeeds("/usr/bin/python3 -c 'import dbfread'")) GTEST_SKIP() << "no python3-dbfread";
  ScratchDir dir;
  const std::string tools = std::string(LUMTABRA_SHARED_DIR) + "/tools/peer_dump";
  std::string xbase = tools + "/xbase_dump.pl", px_dump = dir.Path("px_dump");
  if (!std::filesystem::exists(xbase) || !Succeeds("perl -MXBase -MJSON::PP -e1")) xbase = "-";
  // The Paradox reader is built into the scratch folder on each run. The pkg-config call stays
  // outside the quotes so that the shell splits its flags into separate arguments.
  if (!Succeeds("pkg-config --exists pxlib") ||
      !Succeeds("cc -O2 -o " + Quote(px_dump) + " " + Quote(tools + "/px_dump.c") +
                " $(pkg-config --cflags --libs pxlib) -lm")) {
    px_dump = "-";
  }
  std::string tables;
  for (const auto& e : std::filesystem::recursive_directory_iterator(corpus)) {
    std::string ext = e.path().extension().string();
    // tolower is undefined for negative values, which a plain char can hold, hence the cast.
    // Lowering lets names such as qaid.DBF take part.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (e.is_regular_file() && (ext == ".dbf" || ext == ".db")) tables += e.path().string() + "\n";
  }
  dir.Write("tables.txt", tables);
  const std::string report =
      Output("/usr/bin/python3 " + Quote(std::string(LUMTABRA_SOURCE_DIR) + "/tests/cli/peer_cells.py") +
             " " + Quote(LUMTABRA_CLI) + " " + Quote(xbase) + " " + Quote(px_dump) + " < " +
             Quote(dir.Path("tables.txt")));
  std::istringstream lines(report);
  std::string line, differences;
  int compared = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("OK\t", 0) == 0) ++compared;
    if (line.rfind("DIFF\t", 0) != 0 && line.rfind("COUNT\t", 0) != 0) continue;
    // The path lies between the first two tabs: in "DIFF, tab, a.dbf, tab, ..." they stand at 4
    // and 10, so 10 - 4 - 1 = 5 characters are taken from 5.
    const std::string path =
        line.substr(line.find('\t') + 1, line.find('\t', line.find('\t') + 1) - line.find('\t') - 1);
    // Known differences are looked up by file name alone, so an entry covers that name in any
    // folder of the corpus.
    if (!kKnown.count(std::filesystem::path(path).filename().string())) differences += line + "\n";
  }
  // With every peer, some 260 tables are read by both sides.
  EXPECT_GT(compared, xbase == "-" || px_dump == "-" ? 100 : 250) << report;
  EXPECT_EQ(differences, "");
}

}  // namespace
