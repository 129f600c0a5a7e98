// lumtabra-cli writing to a real terminal (a pty, through script(1)): texts
// from file names and table files reach it with their control characters
// shown, so none can retitle, clear or colour the terminal or fake a line.
// Into files and pipes the same texts go as they are.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/cli/run_cli.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

using cli_testing::Quote;
using cli_testing::RunCli;
using testing_support::ScratchDir;

bool HaveScript() { return std::system("command -v script >/dev/null 2>&1") == 0; }

// The only control sequence the program writes itself: the progress line's erase.
bool OnlyOwnControls(const std::string& text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == 0x1B && text.compare(at, 3, "\x1B[K") == 0) continue;
    if (c == 0x1B || c == 0x07 || c == 0x9B) return false;
  }
  return true;
}

TEST(TerminalCli, FileNamesAndTableTextsReachATerminalEscaped) {
  if (!HaveScript()) GTEST_SKIP() << "script (util-linux) is not installed";
  ScratchDir dir;
  const std::string table =
      "e\x1B]0;owned\x07\xC2\x9B"
      "2J.dbf";
  const std::string missing = "m\x1B[2J.dbf";
  testing_support::DbfBuilder t(0x03, {{"N\x1B[7mX", 'C', 12}});
  for (int i = 0; i < 40000; ++i) t.Record({"r" + std::to_string(i)});
  dir.Write(table, t.Build());
  // A page slow to leave (its reader waits), so the progress line shows the
  // name too; then the description on the terminal itself.
  const std::string cli = Quote(LUMTABRA_CLI);
  dir.Write("run.sh", "export LC_ALL=C.UTF-8\n" + cli + " -o - " + Quote(table) +
                          " | (sleep 1; cat >page.html)\n" + cli + " " + Quote(missing) + "\n" + cli +
                          " --info " + Quote(table) + "\n");
  const std::string script = "cd " + Quote(dir.path().string()) + " && script -qec 'bash run.sh' typescript";
  ASSERT_EQ(std::system((script + " </dev/null >/dev/null").c_str()), 0);
  const std::string shown = dir.Read("typescript");
  EXPECT_TRUE(OnlyOwnControls(shown)) << shown;
  const std::string table_shown = "e\\x1b]0;owned\\x07\\xc2\\x9b2J.dbf";
  EXPECT_NE(shown.find("\r" + table_shown + ": "), std::string::npos) << shown;  // the progress line
  EXPECT_NE(shown.find("m\\x1b[2J.dbf: Table does not exist.\r\nTable: " + dir.Path("m\\x1b[2J.dbf.")),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find(table_shown + "\r\nfields:\r\n  N\\x1b[7mX\tTStringField\r\n"), std::string::npos)
      << shown;

  // Not a terminal: the bytes as they are.
  const auto r = RunCli(dir, {"--info", table, missing});
  EXPECT_EQ(r.out.rfind(table + "\nfields:\n  N\x1B[7mX\tTStringField\n", 0), 0u) << r.out;
  EXPECT_EQ(r.err, missing + ": Table does not exist.\nTable: " + dir.Path(missing) + ".\n");
}

}  // namespace
