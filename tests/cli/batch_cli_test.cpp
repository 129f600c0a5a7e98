// lumtabra-cli's batch features, end to end through the built program on
// tables made here: parallel jobs, the progress line, UTF-8 and escaped pages,
// the settings file and the completion script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>

#include "base/cp1251.h"
#include "tests/cli/run_cli.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

using cli_testing::Quote;
using cli_testing::Result;
using cli_testing::RunCli;
using testing_support::DbfBuilder;
using testing_support::ScratchDir;

constexpr uint8_t kRussianWindows = 0xC9;

// NAME C(12), NOTE C(20) in Windows-1251; `records` rows after two fixed ones.
std::vector<unsigned char> People(int records = 0) {
  DbfBuilder table(0x03, {{"NAME", 'C', 12}, {"NOTE", 'C', 20}});
  table.Language(kRussianWindows);
  table.Record({"\xC8\xE2\xE0\xED", "<b>bold</b> & \"q\""});  // "Иван"
  table.Record({"Bob", ""});
  for (int i = 0; i < records; ++i) table.Record({"n" + std::to_string(i), "note"});
  return table.Build();
}

// A shell command in `dir`; its exit status.
int Shell(const ScratchDir& dir, const std::string& command) {
  const std::string line = "cd " + Quote(dir.path().string()) + " && " + command;
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Blank-separated words, sorted.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words{std::istream_iterator<std::string>(in),
                                 std::istream_iterator<std::string>()};
  std::sort(words.begin(), words.end());
  return words;
}

TEST(BatchCli, ParallelJobsKeepEachPageAndTheMessagesInTheTablesOrder) {
  ScratchDir dir;
  // One long table first, so the short ones after it end before it does.
  std::vector<std::string> tables;
  for (int i = 0; i < 10; ++i) {
    const std::string name = "t" + std::to_string(i) + ".dbf";
    if (i == 3 || i == 7) {
      tables.push_back("missing" + std::to_string(i) + ".dbf");
      continue;
    }
    if (i == 5) {
      dir.Write(name, std::string("not a table at all"));
    } else {
      dir.Write(name, People(i == 0 ? 30000 : i * 10));
    }
    tables.push_back(name);
  }
  const std::string expected_err = "missing3.dbf: Table does not exist.\nTable: " + dir.Path("missing3.dbf") +
                                   ".\n" + RunCli(dir, {"t5.dbf"}).err +  // the damaged table's own message
                                   "missing7.dbf: Table does not exist.\nTable: " + dir.Path("missing7.dbf") +
                                   ".\n";

  std::vector<std::string> args = {"-j", "1", "-o", "-"};
  args.insert(args.end(), tables.begin(), tables.end());
  const Result serial = RunCli(dir, args);
  EXPECT_EQ(serial.status, 1);
  EXPECT_EQ(serial.err, expected_err);
  for (const char* jobs : {"4", "10"}) {
    args[1] = jobs;
    const Result piped = RunCli(dir, args);
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, expected_err) << jobs;
    EXPECT_TRUE(piped.out == serial.out) << jobs;  // the pages whole, one after another
  }

  // Into files, the default number of jobs: each page as one table alone makes it.
  std::vector<std::string> alone;
  for (const std::string& t : tables) {
    RunCli(dir, {t});
    alone.push_back(testing_support::ReadFile(dir.Path(t.substr(0, t.size() - 4) + ".html")));
    std::filesystem::remove(dir.Path(t.substr(0, t.size() - 4) + ".html"));
  }
  const Result files = RunCli(dir, tables);
  EXPECT_EQ(files.status, 1);
  EXPECT_EQ(files.err, expected_err);
  for (std::size_t i = 0; i < tables.size(); ++i) {
    EXPECT_TRUE(testing_support::ReadFile(dir.Path(tables[i].substr(0, tables[i].size() - 4) + ".html")) ==
                alone[i])
        << tables[i];
  }
  EXPECT_GT(alone[0].size(), 1000000u);

  // --info in parallel: in order too.
  const Result info = RunCli(dir, {"-j", "8", "--info", "t1.dbf", "missing3.dbf", "t2.dbf"});
  EXPECT_EQ(info.status, 1);
  EXPECT_EQ(info.out, RunCli(dir, {"--info", "t1.dbf"}).out + RunCli(dir, {"--info", "t2.dbf"}).out);
  EXPECT_EQ(info.err, "missing3.dbf: Table does not exist.\nTable: " + dir.Path("missing3.dbf") + ".\n");
}

// Tables converted at once share the cores with their pages' threads, and
// every page is the page of one thread.
TEST(BatchCli, ThreadsAndJobsTogetherKeepEveryPage) {
  ScratchDir dir;
  const std::vector<std::string> tables = {"a.dbf", "b.dbf", "c.dbf"};
  for (std::size_t i = 0; i < tables.size(); ++i) dir.Write(tables[i], People(120000 + static_cast<int>(i)));
  auto pages = [&](std::vector<std::string> args, const std::string& folder) {
    args.insert(args.end(), {"-o", folder + "/"});
    args.insert(args.end(), tables.begin(), tables.end());
    EXPECT_EQ(RunCli(dir, args).status, 0) << folder;
    std::vector<std::string> read;
    for (const std::string& t : tables) read.push_back(dir.Read(folder + "/" + t.substr(0, 1) + ".html"));
    return read;
  };
  const std::vector<std::string> one = pages({"-j", "1", "--threads", "1"}, "one");
  ASSERT_GT(one[0].size(), std::size_t{4} << 20);
  EXPECT_TRUE(pages({"-j", "3", "--threads", "4"}, "many") == one);
  EXPECT_TRUE(pages({"-j", "1"}, "cores") == one);
  std::string joined;
  for (const std::string& p : one) joined += p;
  std::vector<std::string> piped = {"-j", "2", "--threads", "8", "-o", "-"};
  piped.insert(piped.end(), tables.begin(), tables.end());
  EXPECT_TRUE(RunCli(dir, piped).out == joined);
}

// A long table's page on a pipe that nobody reads holds its job in the
// write; a second job meanwhile makes the next table's page in a spool file,
// which the process holds as a deleted file. One job makes nothing meanwhile.
TEST(BatchCli, JobsConvertTablesAtOnce) {
  for (const auto& [jobs, at_once] : {std::pair{"2", true}, std::pair{"1", false}}) {
    ScratchDir dir;
    dir.Write("t0.dbf", People(40000));
    dir.Write("t1.dbf", People());
    const std::string script =
        "mkfifo out\n"
        "" +
        Quote(LUMTABRA_CLI) + " -j " + jobs +
        " -o - t0.dbf t1.dbf >out 2>err.txt & pid=$!\n"
        "exec 3<out\n"
        "spooled() { for fd in /proc/$pid/fd/*; do\n"
        "  case $(readlink $fd) in *' (deleted)') [ \"$(stat -L -c %s $fd)\" -gt 0 ] && return 0;; esac; "
        "done; return 1; }\n"
        "for i in $(seq " +
        (at_once ? "100" : "5") +
        "); do spooled && break; sleep 0.1; done\n"
        "spooled && echo yes >meanwhile.txt\n"
        "cat <&3 >pages.html\n"
        "wait $pid; echo $? >status.txt\n";
    dir.Write("run.sh", script);
    ASSERT_EQ(Shell(dir, "bash run.sh"), 0);
    EXPECT_EQ(dir.Read("meanwhile.txt"), at_once ? "yes\n" : "") << jobs;
    EXPECT_EQ(dir.Read("status.txt"), "0\n");
    EXPECT_EQ(dir.Read("err.txt"), "");
    EXPECT_TRUE(dir.Read("pages.html") ==
                RunCli(dir, {"-o", "-", "t0.dbf"}).out + RunCli(dir, {"-o", "-", "t1.dbf"}).out);
  }
}

// The default page with its bytes transformed as the options say.
class PageOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("p.dbf", People());
    const Result r = RunCli(dir, {"-o", "-", "--title", "<i>T</i> & \"x\"", "p.dbf"});
    ASSERT_EQ(r.status, 0) << r.err;
    page = r.out;
    ASSERT_NE(page.find("<td>\xC8\xE2\xE0\xED</td>"), std::string::npos);
  }
  static void Replace(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  ScratchDir dir;
  std::string page;
};

TEST_F(PageOptions, Utf8PageIsTheSamePageInUtf8DeclaringSo) {
  std::string expected = base::Cp1251ToUtf8(page);
  Replace(expected, "content=\"text/html;charset=windows-1251\"", "content=\"text/html;charset=utf-8\"");
  const Result r = RunCli(dir, {"--encoding", "utf-8", "--title", "<i>T</i> & \"x\"", "p.dbf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("p.html"), expected);
  EXPECT_NE(expected.find("<td>\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD</td>"), std::string::npos);
}

// On the UTF-8 road nothing passes through Windows-1251: the table's letters,
// the settings from the terminal, the locale's rouble sign and narrow no-break
// space, and a sort list that names a Greek field in other letter case (but
// not without its accents: "πόλη" is another name than "ΠΟΛΗ").
TEST(Utf8Road, EveryTextGoesStraightToUtf8) {
  ScratchDir dir;
  DbfBuilder table(0x30, {{"\xD0\xCF\xCB\xC7", 'C', 10}, {"PRICE", 'Y', 8}});  // ΠΟΛΗ in Windows-1253
  table.Language(0xCB).TableFlags(0x01);
  const int64_t price = 12345000;                                      // 1234.5 in ten-thousandths
  const std::string stored(reinterpret_cast<const char*>(&price), 8);  // little-endian host
  table.Record({"\xC1\xE8\xDE\xED\xE1", stored});                      // Αθήνα
  table.Record({"\xC2\xFC\xEB\xEF\xF2", stored});                      // Βόλος
  dir.Write("t.dbf", table.Build());
  dir.Write("t.cdx", testing_support::BuildCdx({{"POLI", "\xD0\xCF\xCB\xC7", {2, 1}}}));
  const Result r = RunCli(
      dir, dir.path().string(),
      {"--encoding", "utf-8", "--title", "Цены — Ελλάδα", "-s", "Πολη", "-o", "-", "t.dbf"}, "ru_RU.UTF-8");
  if (r.err.find("locale") != std::string::npos) GTEST_SKIP() << r.err;
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* text :
       {"<title>Цены — Ελλάδα</title>", "<th>ΠΟΛΗ</th>",
        "<td>Βόλος</td>\r\n<td>1\u202F234,50 \u20BD</td>\r\n</tr>\r\n<tr>\r\n<td>Αθήνα</td>"}) {
    EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  }
  // A list that names no index says so in the terminal's encoding.
  const Result none =
      RunCli(dir, dir.path().string(), {"--encoding", "utf-8", "-s", "πόλη", "-o", "-", "t.dbf"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "t.dbf: Table1: No index for fields '?\?\?\?'\n");
  // The default page keeps the window's texts.
  const Result cp1251 = RunCli(dir, dir.path().string(), {"-o", "-", "t.dbf"});
  EXPECT_NE(cp1251.out.find("<th>?\?\?\?</th>"), std::string::npos) << cp1251.err;
}

TEST_F(PageOptions, EscapingTouchesFieldTextsButNotTheSettings) {
  std::string expected = page;
  Replace(expected, "<td><b>bold</b> & \"q\"</td>", "<td>&lt;b&gt;bold&lt;/b&gt; &amp; &quot;q&quot;</td>");
  const Result r = RunCli(dir, {"-o", "-", "--escape", "--title", "<i>T</i> & \"x\"", "p.dbf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  EXPECT_NE(r.out.find("<title><i>T</i> & \"x\"</title>"), std::string::npos);
  // An empty cell keeps its placeholder.
  EXPECT_NE(r.out.find("<td>Bob</td>\r\n<td>_</td>"), std::string::npos);
}

TEST_F(PageOptions, SettingsFileGivesTheSettingsAndABadOneWritesNothing) {
  dir.Write("look.conf", "# house look\ntitle = from file\nheading = H\n");
  const Result r =
      RunCli(dir, {"-o", "-", "--settings", "look.conf", "--title", "<i>T</i> & \"x\"", "p.dbf"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string expected = page;
  Replace(expected, "<H1><Center></Center></H1>", "<H1><Center>H</Center></H1>");
  EXPECT_EQ(r.out, expected);

  // The sort setting reaches the table like -s does.
  dir.Write("sort.conf", "sort = NAME\n");
  EXPECT_EQ(RunCli(dir, {"--settings", "sort.conf", "p.dbf"}).err, RunCli(dir, {"-s", "NAME", "p.dbf"}).err);
  EXPECT_NE(RunCli(dir, {"-s", "NAME", "p.dbf"}).err, "");

  std::filesystem::remove(dir.Path("p.html"));
  dir.Write("bad.conf", "title = x\ntitle x\n");
  const Result bad = RunCli(dir, {"--settings", "bad.conf", "p.dbf"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err,
            "lumtabra-cli: bad.conf:2: a setting is written \"name = value\"\n"
            "Try 'lumtabra-cli --help' for more information.\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("p.html")));
}

bool HaveScript() { return std::system("command -v script >/dev/null 2>&1") == 0; }

TEST(BatchCli, ProgressLineOnlyOnATerminalAndNeverInThePage) {
  if (!HaveScript()) GTEST_SKIP() << "script (util-linux) is not installed";
  ScratchDir dir;
  dir.Write("t.dbf", People(40000));
  const Result plain = RunCli(dir, {"-o", "-", "t.dbf"});
  ASSERT_EQ(plain.status, 0);

  // Standard error on a terminal, standard output on a pipe whose reader
  // waits: the run lasts long enough for the line to be drawn.
  const std::string inner =
      "LC_ALL=C.UTF-8 " + Quote(LUMTABRA_CLI) + " -o - t.dbf | (sleep 1; cat >page.html)";
  EXPECT_EQ(Shell(dir, "script -qec " + Quote(inner) + " typescript </dev/null >/dev/null"), 0);
  const std::string typescript = dir.Read("typescript");
  EXPECT_NE(typescript.find("\rt.dbf: "), std::string::npos) << typescript;
  EXPECT_NE(typescript.find(" / 40002 records\033[K"), std::string::npos) << typescript;
  // Wiped at the end.
  EXPECT_NE(typescript.find("\r\033[K"), std::string::npos);
  EXPECT_TRUE(dir.Read("page.html") == plain.out);

  // The same slow run with standard error in a file shows no line.
  EXPECT_EQ(Shell(dir, Quote(LUMTABRA_CLI) + " -o - t.dbf 2>err.txt | (sleep 1; cat >/dev/null)"), 0);
  EXPECT_EQ(dir.Read("err.txt"), "");
}

TEST(BatchCli, CompletionScriptIsTheOneInTheSourceAndCompletes) {
  ScratchDir dir;
  const Result r = RunCli(dir, {"--completion", "bash"});
  ASSERT_EQ(r.status, 0);
  const std::string script = std::string(LUMTABRA_SOURCE_DIR) + "/cli/completion/lumtabra-cli.bash";
  EXPECT_EQ(r.out, testing_support::ReadFile(script)) << "regenerate it with lumtabra-cli --completion bash";

  std::filesystem::create_directories(dir.Path("tables/sub"));
  for (const char* name : {"a.dbf", "b.DB", "c.html", "d.txt"}) dir.Write(std::string("tables/") + name, "x");
  // Each case: the words of the command line, the last one being completed.
  const std::pair<std::string, std::string> cases[] = {
      {"--enc", "--encoding"},
      {"--es", "--escape"},
      {"-",
       "--output -o --sort -s --keywords --author --title --page-color --text-color --page-background "
       "--heading --border --border-color --width --cellpadding --cellspacing --align --table-background "
       "--settings --password-file --index-file --index --images --encoding --code-page --memo --escape "
       "--rows-per-page --style --jobs -j --threads --info --help -h --version --completion"},
      {"--code-page ''", ""},
      {"--encoding u", "utf-8"},
      {"--style ''", "classic modern"},
      {"--encoding = w", "windows-1251"},
      {"--completion ''", "bash"},
      {"--title ''", ""},
      {"-j ''", ""},
      {"--threads ''", ""},
      {"''", "a.dbf b.DB d.txt sub"},
      {"-o ''", "a.dbf b.DB c.html d.txt sub"},
      {"--settings c", "c.html"},
      {"--index-file c", "c.html"},
  };
  for (const auto& [words, expected] : cases) {
    const std::string command = "source " + Quote(script) + " && COMP_WORDS=(lumtabra-cli " + words +
                                ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _lumtabra_cli && "
                                "echo \"${COMPREPLY[@]}\" >../out.txt";
    dir.Write("c.sh", command);
    ASSERT_EQ(Shell(dir, "cd tables && bash ../c.sh"), 0) << words;
    EXPECT_EQ(Words(dir.Read("out.txt")), Words(expected)) << words;
  }
}

}  // namespace
