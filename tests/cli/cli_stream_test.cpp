// lumtabra-cli writes a page of many chunks as it composes it: the bytes are
// those of the window's page and a failed write keeps the former page.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "page/generate_command.h"
#include "platform/process_regional_settings.h"
#include "tests/cli/run_cli.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_dialog.h"

namespace {

using cli_testing::Quote;
using cli_testing::Result;
using cli_testing::RunCli;
using testing_support::DbfBuilder;
using testing_support::ScratchDir;

class CliStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The page made here must see the regional settings the program sees.
    std::setlocale(LC_ALL, "C.UTF-8");
    // A page of a few chunks, and of enough runs for threads: about 4 MB.
    DbfBuilder table(0x03, {{"NAME", 'C', 30}, {"CITY", 'C', 20}, {"SUM", 'N', 10, 2}});
    for (int i = 0; i < 60000; ++i) {
      std::string name = "name ";
      name += std::to_string(i);
      table.Record({name, i % 5 == 0 ? "" : "city", std::to_string(i % 1000) + ".25"});
    }
    dir.Write("t.dbf", table.Build());
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }

  std::string WindowPage() {
    ScratchDir out;
    table::TTable Table1;
    testing_support::ScriptedDialog open({dir.Path("t.dbf")});
    testing_support::ScriptedDialog save({out.Path("p.html")});
    platform::ProcessRegionalSettings regional;
    page::GenerateComponents c{Table1, open, save, regional};
    page::Button1Click(c, {});
    return out.Read("p.html");
  }

  ScratchDir dir;
};

// The window composes on every core, the program on as many threads as it is
// told: the same page.
TEST_F(CliStreamTest, FileAndStandardOutputGetTheWindowsPage) {
  const std::string expected = WindowPage();
  ASSERT_GT(expected.size(), std::size_t{3} << 20);

  for (const std::vector<std::string>& threads :
       {std::vector<std::string>{}, {"--threads", "1"}, {"--threads", "3"}}) {
    SCOPED_TRACE(threads.empty() ? "threads by default" : "--threads " + threads[1]);
    dir.Write("t.html", "former page");
    std::vector<std::string> args = threads;
    args.push_back("t.dbf");
    const Result r = RunCli(dir, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(dir.Read("t.html") == expected);

    args.insert(args.begin(), {"-o", "-"});
    const Result piped = RunCli(dir, args);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out.size(), expected.size());
    EXPECT_TRUE(piped.out == expected);
  }
}

// A file size limit stands in for a full disk: the first chunk is written,
// a later one fails.
TEST_F(CliStreamTest, AWriteFailingPartWayKeepsTheFormerPage) {
  dir.Write("t.html", "former page");
  const std::string command = "cd " + Quote(dir.path().string()) + " && trap '' XFSZ && ulimit -f 2048 && " +
                              Quote(LUMTABRA_CLI) + " t.dbf 2>" + Quote(dir.Path(".err"));
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(dir.Read(".err"), "t.dbf: Cannot write file \"" + dir.Path("t.html") + "\". File too large.\n");
  EXPECT_EQ(dir.Read("t.html"), "former page");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".err", "t.dbf", "t.html"}));
}

}  // namespace
