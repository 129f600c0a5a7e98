// lumtabra-cli on files that are not what a table's files should be: cut short
// while read, a FIFO or a device in a file's place, a record count the file
// does not hold, companions missing, a file that will not open, a dBASE table
// without its extension. Each ends at once in a report naming the file, or in
// a page with a warning; none in a hang or a signal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/cli/run_cli.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

using cli_testing::Quote;
using cli_testing::Result;
using cli_testing::RunCli;
using testing_support::DbfBuilder;
using testing_support::ScratchDir;

std::vector<unsigned char> People(int records, bool memo = false) {
  DbfBuilder table(memo ? 0x83 : 0x03,
                   memo ? std::vector<testing_support::DbfField>{{"NAME", 'C', 30}, {"NOTE", 'M', 10}}
                        : std::vector<testing_support::DbfField>{{"NAME", 'C', 30}});
  for (int i = 0; i < records; ++i) {
    if (memo) {
      table.Record({"name " + std::to_string(i), "1"});
    } else {
      table.Record({"name " + std::to_string(i)});
    }
  }
  return table.Build();
}

// A bash script in `dir`, ended after 60 seconds at the latest; its status.
int Bash(const ScratchDir& dir, const std::string& script) {
  dir.Write("run.sh", script);
  const std::string line = "cd " + Quote(dir.path().string()) + " && timeout -s KILL 60 bash run.sh";
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Cli() { return "LC_ALL=C.UTF-8 " + Quote(LUMTABRA_CLI); }

TEST(UnusualFilesCli, ATableCutShortWhileItsPageIsMadeFailsWithoutASignal) {
  ScratchDir dir;
  // The page goes to a pipe that is read only one byte before the table is
  // cut: the walk cannot be further on than the pipe and one chunk of the
  // page allow, far from the table's end; composed on two threads, no
  // further than the two runs the one worker may compose ahead.
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(std::string("--threads ") + threads);
    dir.Write("t.dbf", People(120000));
    const int status = Bash(dir, "rm -f out; mkfifo out\n" + Cli() + " --threads " + threads +
                                     " -o - t.dbf >out 2>err.txt & pid=$!\n"
                                     "exec 3<out\n"
                                     "head -c 1 <&3 >/dev/null\n"
                                     "truncate -s 0 t.dbf\n"
                                     "cat <&3 >/dev/null\n"
                                     "wait $pid; echo $? >status.txt\n");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(dir.Read("status.txt"), "1\n");  // a signal would give 128 and more
    EXPECT_EQ(dir.Read("err.txt"),
              "t.dbf: File changed while being read.\nTable: " + dir.Path("t.dbf") + ".\n");
  }
}

TEST(UnusualFilesCli, FilesThatAreNotRegularFilesAreRefusedAtOnce) {
  struct Case {
    const char* what;
    std::string setup;  // shell lines making the files
    std::vector<std::string> args;
    std::string err;
  };
  ScratchDir dir;
  dir.Write("memo.dbf", People(3, true));
  const std::string fifo = "\nThe file is a named pipe (FIFO), not a regular file.\n";
  const Case cases[] = {
      {"a FIFO for the table",
       "mkfifo t.dbf",
       {"t.dbf"},
       "t.dbf: Cannot open file." + fifo + "Table: " + dir.Path("t.dbf") + ".\n"},
      {"a FIFO described",
       "mkfifo t.dbf",
       {"--info", "t.dbf"},
       "t.dbf: Cannot open file." + fifo + "Table: " + dir.Path("t.dbf") + ".\n"},
      {"a FIFO for the memo file",
       "mkfifo memo.dbt",
       {"memo.dbf"},
       "memo.dbf: Cannot open file." + fifo + "File: " + dir.Path("memo.dbt") + ".\n"},
      {"a device for the table",
       "ln -s /dev/zero t.dbf",
       {"t.dbf"},
       "t.dbf: Cannot open file.\nThe file is a character device, not a regular file.\nTable: " +
           dir.Path("t.dbf") + ".\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string command = Cli();
    for (const auto& a : c.args) command += " " + Quote(a);
    ASSERT_EQ(Bash(dir, c.setup + "\n" + command +
                            " >out.txt 2>err.txt; echo $? >status.txt\nrm -f t.dbf memo.dbt\n"),
              0);
    EXPECT_EQ(dir.Read("status.txt"), "1\n");
    EXPECT_EQ(dir.Read("err.txt"), c.err);
    EXPECT_EQ(dir.Read("out.txt"), "");
  }
  // A settings file that is a pipe is no table's file: it is read as ever.
  dir.Write("t.dbf", People(2));
  ASSERT_EQ(
      Bash(dir, Cli() + " --settings <(printf 'title = From a pipe\\n') -o - t.dbf >page.html 2>err.txt"), 0);
  EXPECT_NE(dir.Read("page.html").find("<title>From a pipe</title>"), std::string::npos)
      << dir.Read("err.txt");
}

TEST(UnusualFilesCli, WhatWasReadWithCareIsAWarningBesideThePage) {
  ScratchDir dir;
  DbfBuilder counted(0x03, {{"NAME", 'C', 10}});
  counted.Record({"a"}).Record({"b"}).Record({"c"}).HeaderRecords(5);
  dir.Write("counted.dbf", counted.Build());
  dir.Write("memo.dbf", People(3, true));
  DbfBuilder indexed(0x03, {{"NAME", 'C', 10}});
  indexed.Record({"a"}).TableFlags(0x01);
  dir.Write("indexed.dbf", indexed.Build());

  const Result pages = RunCli(dir, {"counted.dbf", "memo.dbf", "indexed.dbf"});
  EXPECT_EQ(pages.status, 0);
  const std::string warnings =
      "counted.dbf: warning: the header counts 5 records but the file holds 3; only those are read\n"
      "memo.dbf: warning: the memo file (.DBT) is missing: memo fields that point at a block show as holding "
      "data\n"
      "indexed.dbf: warning: the production index (.MDX) is missing: the table is read without indexes\n";
  EXPECT_EQ(pages.err, warnings);
  for (const char* page : {"counted.html", "memo.html", "indexed.html"}) {
    EXPECT_NE(dir.Read(page).find("</HTML>"), std::string::npos) << page;
  }
  EXPECT_EQ(dir.Read("counted.html").find("<td>c</td>"), dir.Read("counted.html").rfind("<td>"));

  const Result info = RunCli(dir, {"--info", "counted.dbf", "memo.dbf", "indexed.dbf"});
  EXPECT_EQ(info.status, 0);
  EXPECT_EQ(info.err, warnings);
}

TEST(UnusualFilesCli, ReportsSayWhatTheFileIsAndWhyItWouldNotOpen) {
  ScratchDir dir;
  dir.Write("t", People(2));  // a dBASE table without its extension is read as Paradox
  ASSERT_EQ(Bash(dir, "ln -s loop.dbf loop.dbf"), 0);
  const std::string unicode = "\xC3\xBC\xE2\x82\xAC.dbf";  // "ü€": ü has no Windows-1251 letter
  const Result r = RunCli(dir, {"t", "loop.dbf", unicode});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "t: Not a Paradox table.\nTable: " + dir.Path("t") + ".\n" +
                       "loop.dbf: Cannot open file.\nToo many levels of symbolic links.\nTable: " +
                       dir.Path("loop.dbf") + ".\n" + unicode +
                       ": Table does not exist.\nTable: " + dir.Path(unicode) + ".\n");
}

}  // namespace
