// Runs the built lumtabra-cli in a scratch folder on tables that a real dBASE
// writer (python3-dbf) makes at test time.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>

#include "page/generate_command.h"
#include "platform/process_regional_settings.h"
#include "tests/cli/run_cli.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_dialog.h"

namespace {

using cli_testing::Quote;
using cli_testing::Result;
using cli_testing::RunCli;
using testing_support::ScratchDir;

bool HavePythonDbf() {
  // A function-local static runs the probe once per process; later tests reuse the answer without
  // starting Python again.
  static const bool have = std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") == 0;
  return have;
}

// A dBASE III table in Windows-1251: NAME C(10), CITY C(12), AGE N(3,0).
void MakePeople(const ScratchDir& dir, const std::string& name) {
  const std::string script = dir.Path(".make.py");
  // The unnamed stream is destroyed at the end of this statement, so the script is flushed and
  // closed before Python reads it below.
  std::ofstream(script)
      << "import dbf, sys\n"
         "t = dbf.Table(sys.argv[1], 'NAME C(10); CITY C(12); AGE N(3,0)', codepage='cp1251', "
         "dbf_type='db3')\n"
         "t.open(dbf.READ_WRITE)\n"
         "for r in [('Bob', 'Paris', 30), ('Alice', '\\u041c\\u043e\\u0441\\u043a\\u0432\\u0430', "
         "25), ('Carl', '', 41)]:\n"
         "    t.append(r)\n"
         "t.close()\n";
  const std::string command = "/usr/bin/python3 " + Quote(script) + " " + Quote(dir.Path(name));
  // ASSERT_EQ returns from the function it stands in, which must therefore return void.
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// Each test gets a fresh fixture and so its own scratch folder. The usual pattern is to make a
// table there, run the program on it, and compare its page with the one WindowPage composes in
// this process.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp at once and the test body does not run, so the tests below may take it
    // that MakePeople has its writer.
    if (!HavePythonDbf()) GTEST_SKIP() << "python3-dbf is not installed";
    // The page made here must see the regional settings the program sees.
    std::setlocale(LC_ALL, "C.UTF-8");
  }
  // The locale belongs to the whole process, so it is put back for the tests that run later in the
  // same binary.
  void TearDown() override { std::setlocale(LC_ALL, "C"); }

  // The page the window's command writes for `table` with `edits`.
  std::string WindowPage(const std::string& table, const page::EditTexts& edits) {
    // The window's page goes to a folder of its own, so it can never overwrite or stand in for the
    // page the program wrote in dir.
    ScratchDir out;
    table::TTable Table1;
    // The scripted dialogs answer with these paths where a user would pick files, so the command
    // runs through without a window.
    testing_support::ScriptedDialog open({dir.Path(table)});
    testing_support::ScriptedDialog save({out.Path("p.html")});
    platform::ProcessRegionalSettings regional;
    page::GenerateComponents c{Table1, open, save, regional};
    page::Button1Click(c, edits);
    return out.Read("p.html");
  }

  ScratchDir dir;
};

TEST_F(CliTest, WritesTheWindowsPageBesideTheTableOrToStandardOutput) {
  MakePeople(dir, "people.dbf");
  // "Люди" as the terminal gives it, and in Windows-1251 as the page holds it.
  const Result r =
      RunCli(dir, {"--title", "\xD0\x9B\xD1\x8E\xD0\xB4\xD0\xB8", "--border", "1", "people.dbf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  page::EditTexts edits;
  // The edits carry the title already in the page's encoding, while the program has to convert it:
  // the first letter is D0 9B on the command line and CB here.
  edits[1] = "\xCB\xFE\xE4\xE8";
  edits[5] = "1";
  const std::string expected = WindowPage("people.dbf", edits);
  // An empty expected page would equal a missing or empty output, and the comparisons below would
  // prove nothing.
  ASSERT_FALSE(expected.empty());
  // These two look into the window's own page, so that equality further down also proves the title
  // and the Cyrillic cell, not merely that both sides agree.
  EXPECT_NE(expected.find("<title>\xCB\xFE\xE4\xE8</title>"), std::string::npos);
  EXPECT_NE(expected.find("<td>\xCC\xEE\xF1\xEA\xE2\xE0</td>"), std::string::npos);  // Москва
  EXPECT_EQ(dir.Read("people.html"), expected);

  // The same settings again, now with the title in the "--title=" form and "-" sending the page to
  // standard output.
  const Result piped =
      RunCli(dir, {"-o", "-", "--title=\xD0\x9B\xD1\x8E\xD0\xB4\xD0\xB8", "--border", "1", "people.dbf"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, expected);
}

TEST_F(CliTest, AFailedTableIsReportedAndTheOthersAreWritten) {
  std::filesystem::create_directories(dir.path() / "x");
  std::filesystem::create_directories(dir.path() / "y");
  // This output has no slash at its end, so the folder is made beforehand; making a missing one is
  // the next test's matter.
  std::filesystem::create_directories(dir.path() / "pages");
  MakePeople(dir, "x/a.dbf");
  MakePeople(dir, "y/a.dbf");
  MakePeople(dir, "b.dbf");
  const std::string missing = "\xD0\xBD\xD0\xB5\xD1\x82.dbf";  // "нет.dbf"
  // x/a.dbf and y/a.dbf both lead to pages/a.html. The first one given keeps the name and the
  // later one is refused, while b.dbf after it is still written. Two failures among four tables
  // give status 1.
  const Result r = RunCli(dir, {"-o", "pages", "x/a.dbf", missing, "y/a.dbf", "b.dbf"});
  EXPECT_EQ(r.status, 1);
  // The path in the engine's report comes back in the terminal's encoding.
  EXPECT_EQ(r.err, missing + ": Table does not exist.\nTable: " + dir.Path(missing) + ".\n" +
                       "y/a.dbf: The page pages/a.html was already written for an earlier table.\n");
  EXPECT_EQ(dir.Read("pages/a.html"), WindowPage("x/a.dbf", {}));
  EXPECT_EQ(dir.Read("pages/b.html"), WindowPage("b.dbf", {}));
}

// An output ending in "/" names a folder; a missing one is made with its
// parents, for one table as for several.
TEST_F(CliTest, AnOutputEndingInASlashIsAFolderMadeWhenMissing) {
  MakePeople(dir, "a.dbf");
  MakePeople(dir, "b.dbf");
  // With a single table the slash alone decides: the page becomes pages/a.html, not a file called
  // "pages".
  const Result one = RunCli(dir, {"-o", "pages/", "a.dbf"});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.err, "");
  EXPECT_EQ(dir.Read("pages/a.html"), WindowPage("a.dbf", {}));
  const Result several = RunCli(dir, {"-o", "site/2024/pages/", "a.dbf", "b.dbf"});
  EXPECT_EQ(several.status, 0) << several.err;
  EXPECT_EQ(dir.Read("site/2024/pages/a.html"), WindowPage("a.dbf", {}));
  EXPECT_EQ(dir.Read("site/2024/pages/b.html"), WindowPage("b.dbf", {}));

  // A file where the folder should be: every table fails, nothing is written.
  dir.Write("taken", std::string("a file"));
  // A path cannot lead through a plain file, so creating the folder fails with "Not a directory".
  // Each table reports it under its own name, in the order of the command line.
  const Result blocked = RunCli(dir, {"-o", "taken/pages/", "a.dbf", "b.dbf"});
  EXPECT_EQ(blocked.status, 1);
  const std::string reason = "Cannot create folder \"" + dir.Path("taken/pages/") + "\". Not a directory.\n";
  EXPECT_EQ(blocked.err, "a.dbf: " + reason + "b.dbf: " + reason);
  EXPECT_EQ(dir.Read("taken"), "a file");
}

TEST_F(CliTest, AnOutputNamingTheTableLeavesTheTableAlone) {
  MakePeople(dir, "people.dbf");
  const std::string before = dir.Read("people.dbf");
  // The leading "./" makes the output differ from the table's name as text though both are the
  // same file, so comparing the two strings would not be enough to protect the table.
  const Result r = RunCli(dir, {"-o", "./people.dbf", "people.dbf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "people.dbf: Cannot create file \"" + dir.Path("people.dbf") +
                       "\". The file belongs to the table being read.\n");
  EXPECT_EQ(dir.Read("people.dbf"), before);
}

TEST_F(CliTest, APageThatCannotReachStandardOutputFailsTheTable) {
  // On Linux each write to /dev/full fails with "No space left on device", which gives a full disk
  // without filling one.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  MakePeople(dir, "people.dbf");
  // The shell line is built here because standard output has to go to the device; the messages
  // land in a file that is read back below.
  const std::string command = "cd " + Quote(dir.path().string()) + " && " + Quote(LUMTABRA_CLI) +
                              " -o - people.dbf >/dev/full 2>" + Quote(dir.Path(".err"));
  const int status = std::system(command.c_str());
  // WEXITSTATUS has a meaning only for a process that ended by itself, not for one killed by a
  // signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(dir.Read(".err"), "people.dbf: Cannot write standard output. No space left on device.\n");
}

TEST_F(CliTest, ASortListWithoutIndexFailsTheTableAndWritesNothing) {
  MakePeople(dir, "people.dbf");
  // MakePeople writes a table without any index, so even an existing field such as NAME cannot
  // order it.
  const Result r = RunCli(dir, {"-s", "NAME", "people.dbf"});
  EXPECT_EQ(r.status, 1);
  // No full stop: the message ends in an apostrophe.
  EXPECT_EQ(r.err, "people.dbf: Table1: No index for fields 'NAME'\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("people.html")));
}

TEST_F(CliTest, InfoDescribesTheTableInsteadOfWritingAPage) {
  MakePeople(dir, "people.dbf");
  const Result r = RunCli(dir, {"--info", "people.dbf"});
  // AGE is N(3,0) and still shows as a float field. The index heading stays with nothing under it
  // when the table has none.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "people.dbf\n"
            "fields:\n"
            "  NAME\tTStringField\n"
            "  CITY\tTStringField\n"
            "  AGE\tTFloatField\n"
            "indexes:\n"
            "records: 3\n"
            "code page: 1251, from the language byte\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("people.html")));
}

TEST_F(CliTest, TextsFollowALocaleThatIsNotUtf8) {
  // A KOI8-R locale made for this test alone.
  ScratchDir locales;
  // An output name with a slash makes localedef write to that path instead of the system's locale
  // archive, so the test needs no special rights.
  const std::string make =
      "localedef -i ru_RU -f KOI8-R " + Quote(locales.Path("ru_RU.KOI8-R")) + " >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "cannot make a KOI8-R locale";
  MakePeople(dir, "people.dbf");
  const std::string koi8_title = "\xEC\xC0\xC4\xC9";  // "Люди" in KOI8-R
  // Missing tables whose names (UTF-8, like every file name here) the report
  // carries as the file system spells them, whether the locale's encoding
  // has their letters ("нет") or not ("Ђ").
  const std::string missing1 = "\xD0\xBD\xD0\xB5\xD1\x82.dbf";
  const std::string missing2 = "\xD0\x82.dbf";
  // One good table runs beside the two missing ones: the status is 1, yet its page is written. The
  // title's first letter arrives as EC and must stand as CB in the page.
  const Result r = RunCli(dir, dir.path().string(), {"--title", koi8_title, "people.dbf", missing1, missing2},
                          "ru_RU.KOI8-R", locales.Path(""));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(dir.Read("people.html").find("<title>\xCB\xFE\xE4\xE8</title>"), std::string::npos);
  EXPECT_EQ(r.err, missing1 + ": Table does not exist.\nTable: " + dir.Path(missing1) + ".\n" + missing2 +
                       ": Table does not exist.\nTable: " + dir.Path(missing2) + ".\n");
}

// A plain TEST without the fixture, so it runs without python3-dbf too. The folder is empty:
// status 2 instead of 1 shows that the command line was refused before t.dbf was looked for.
TEST(CliUsage, WrongCommandLinesExitWithTwoAndHelpWithZero) {
  ScratchDir dir;
  const Result none = RunCli(dir, {});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "lumtabra-cli: no TABLE given\nTry 'lumtabra-cli --help' for more information.\n");
  EXPECT_EQ(RunCli(dir, {"--nope", "t.dbf"}).status, 2);
  EXPECT_EQ(RunCli(dir, {"-o", "", "t.dbf"}).status, 2);
  const Result broken = RunCli(dir, {"--heading", "a\nb", "t.dbf"});
  EXPECT_EQ(broken.status, 2);
  EXPECT_EQ(broken.err,
            "lumtabra-cli: option '--heading' holds a line break; a setting is one line of text\n"
            "Try 'lumtabra-cli --help' for more information.\n");

  const Result help = RunCli(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 asks whether the text starts so; the option list after it may change
  // freely. The version check below leaves the number open in the same way.
  EXPECT_EQ(help.out.rfind("Usage: lumtabra-cli [OPTIONS] TABLE...\n", 0), 0u);
  const Result version = RunCli(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("lumtabra-cli ", 0), 0u);
}

}  // namespace
