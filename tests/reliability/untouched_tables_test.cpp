// lumtabra-cli reads tables and never writes them: every file of the shared
// corpus (tables and their companions) keeps its bytes, size and times through
// describing every table and making its pages in every order it has.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CorpusDir;
using testing_support::NoCorpus;
using testing_support::ScratchDir;

// What one file looked like at one moment. The change time is kept beside the modification time
// because a program can set the latter back, but not, by ordinary calls, the former. The access
// time is left out, since merely reading a file may move it.
struct Seen {
  uint64_t hash = 0;
  uintmax_t size = 0;
  int64_t mtime_ns = 0;
  int64_t ctime_ns = 0;
  bool operator==(const Seen&) const = default;
};

// Hashes the file's contents with 64-bit FNV-1a, 64 KiB at a time. A file that cannot be opened
// hashes like an empty one, to the starting value.
uint64_t Fnv1a(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  uint64_t h = 0xcbf29ce484222325ull;
  char buffer[1 << 16];
  // The last chunk usually falls short, which makes read() fail with its bytes already in the
  // buffer; gcount() lets the loop take them, and the next round, with a count of 0, ends it.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      // Without the cast, a byte above 0x7F could be sign-extended and flip the upper bits of the
      // hash too.
      h ^= static_cast<unsigned char>(buffer[i]);
      h *= 0x100000001b3ull;
    }
  }
  return h;
}

// Maps the path of each regular file under `root`, at any depth, to its state. A file that stat()
// fails on is left out, so if that happens in the later snapshot alone, it is reported as gone.
std::map<std::string, Seen> Snapshot(const std::string& root) {
  std::map<std::string, Seen> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) continue;
    files[path] = {Fnv1a(path), static_cast<uintmax_t>(st.st_size),
                   st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                   st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
  }
  return files;
}

bool IsTable(const fs::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".db" || ext == ".dbf";
}

// The sort field lists that `--info` shows for each table: every index a list
// can choose (neither descending nor an expression).
std::map<std::string, std::set<std::string>> SortListsByTable(const std::string& info,
                                                              const std::set<std::string>& tables) {
  // A line equal to a table's path starts that table, `indexes:` opens its index section, and
  // another unindented line closes it. In the section, an indented line is cut at its first two
  // tabs into a name, the key and the options.
  std::map<std::string, std::set<std::string>> lists;
  std::istringstream in(info);
  std::string line;
  std::string table;
  bool in_indexes = false;
  while (std::getline(in, line)) {
    if (tables.count(line)) {
      table = line;
      in_indexes = false;
    } else if (line == "indexes:") {
      in_indexes = true;
    } else if (line.rfind("  ", 0) != 0) {
      in_indexes = false;
    } else if (in_indexes && !table.empty()) {
      const std::size_t tab1 = line.find('\t');
      // With no tab in the line, tab1 + 1 wraps round to 0 and this search fails as well, so the
      // check below covers both.
      const std::size_t tab2 = line.find('\t', tab1 + 1);
      if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
      const std::string key = line.substr(tab1 + 1, tab2 - tab1 - 1);
      const std::string options = line.substr(tab2 + 1);
      if (key.empty() || options.find("descending") != std::string::npos ||
          options.find("expression") != std::string::npos) {
        continue;
      }
      // Tables that share a key land in one set, so one run can ask for that order from all of
      // them.
      lists[key].insert(table);
    }
  }
  return lists;
}

void ExpectNoSanitizerReport(const cli_testing::Result& r) {
  EXPECT_NE(r.status, -1);
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err.substr(0, 2000);
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err.substr(0, 2000);
}

TEST(UntouchedTables, EveryOrderOfEveryCorpusTableLeavesItsFilesAsTheyWere) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << NoCorpus();
  std::vector<std::string> tables;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (entry.is_regular_file() && IsTable(entry.path())) tables.push_back(entry.path().string());
  }
  ASSERT_FALSE(tables.empty());
  // The baseline has to come before the first run of the program, or a change made by `--info`
  // would go unseen.
  const auto before = Snapshot(corpus);

  ScratchDir scratch;
  std::vector<std::string> args = {"--info"};
  args.insert(args.end(), tables.begin(), tables.end());
  const auto info = cli_testing::RunCli(scratch, args);
  ExpectNoSanitizerReport(info);
  const auto lists = SortListsByTable(info.out, std::set<std::string>(tables.begin(), tables.end()));
  EXPECT_FALSE(lists.empty()) << "no index found in the corpus";

  // The default order of all tables, then each list with the tables it orders.
  args = {"-o", "-"};
  args.insert(args.end(), tables.begin(), tables.end());
  const auto pages = cli_testing::RunCli(scratch, args);
  ExpectNoSanitizerReport(pages);
  EXPECT_NE(pages.out.find("</table>"), std::string::npos) << "no page was made";
  for (const auto& [list, ordered] : lists) {
    args = {"-o", "-", "-s", list};
    args.insert(args.end(), ordered.begin(), ordered.end());
    const auto r = cli_testing::RunCli(scratch, args);
    SCOPED_TRACE(list);
    ExpectNoSanitizerReport(r);
  }

  const auto after = Snapshot(corpus);
  // The loop below visits just the paths known before, so a new file, such as a lock or an index,
  // shows only in this count.
  EXPECT_EQ(after.size(), before.size()) << "files appeared or vanished beside the tables";
  for (const auto& [path, seen] : before) {
    const auto it = after.find(path);
    if (it == after.end()) {
      ADD_FAILURE() << "gone: " << path;
    } else if (!(it->second == seen)) {
      ADD_FAILURE() << "changed: " << path;
    }
  }
}

}  // namespace
