/*
 * Checks how a command line becomes the settings of a run. Arguments pass through SplitArgs and
 * then ResolveArgs, and the tests look either at the RunArgs that come out or at the text of the
 * UsageError thrown on the way. One helper chains the two steps with a converter that changes
 * nothing, so expected values can be written exactly as typed; another turns a rejection into a
 * string that a table of cases can compare. Tests that need password files, settings files or a
 * real output folder make them in a ScratchDir of their own.
 */
#include "cli/flags.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/scratch_dir.h"

namespace {

using cli::ResolveArgs;
using cli::SplitArgs;
using cli::UsageError;

// ResolveArgs takes a text converter. Handing the text back untouched keeps expected values equal
// to the arguments byte for byte.
std::string Same(const std::string& text, cli::PageEncoding) { return text; }

// A UsageError from either step goes straight to the caller, so a test that expects success fails
// if its line is refused.
cli::RunArgs Resolve(const std::vector<std::string>& args) { return ResolveArgs(SplitArgs(args), Same); }

// A line that is wrongly accepted yields "(accepted)", which equals none of the expected messages
// and so shows up as a readable mismatch. Exceptions of other types pass through and fail the
// test.
std::string UsageMessage(const std::vector<std::string>& args) {
  try {
    Resolve(args);
  } catch (const UsageError& e) {
    return e.what();
  }
  return "(accepted)";
}

TEST(Flags, EverySpellingOfAValueReachesItsSetting) {
  // Each row must end in the same result, sort list NAME and the single table t.dbf, wherever the
  // option stands and however its value is attached.
  const std::vector<std::vector<std::string>> spellings = {
      {"-s", "NAME", "t.dbf"},
      {"-sNAME", "t.dbf"},
      {"--sort", "NAME", "t.dbf"},
      {"--sort=NAME", "t.dbf"},
      {"-s", "X", "-s", "NAME", "t.dbf"},  // the last one wins
      {"t.dbf", "--sort", "NAME"},
  };
  for (const auto& args : spellings) {
    const auto run = Resolve(args);
    // The label is only the first argument, so "-s" in a failure can mean the first row or the one
    // that repeats the option.
    EXPECT_EQ(run.edits[page::kSortEdit], "NAME") << args[0];
    EXPECT_EQ(run.tables, std::vector<std::string>{"t.dbf"}) << args[0];
  }
  // After "--" everything is a table; a lone "-" is one too.
  EXPECT_EQ(Resolve({"--", "--title", "-"}).tables, (std::vector<std::string>{"--title", "-"}));
  // An empty value is legal for a title, while '--output=' is refused in RejectsWhatCannotRun.
  EXPECT_EQ(Resolve({"--title=", "t.dbf"}).edits[1], "");
}

TEST(Flags, EachSettingFlagFeedsItsPageSetting) {
  std::vector<std::string> args;
  // Member pointers let one loop read the field that belongs to each flag.
  const std::pair<const char*, std::string page::PageSettings::*> cases[] = {
      {"keywords", &page::PageSettings::Keywords},
      {"author", &page::PageSettings::Author},
      {"title", &page::PageSettings::PageTitle},
      {"page-color", &page::PageSettings::PageColor},
      {"text-color", &page::PageSettings::TextColor},
      {"page-background", &page::PageSettings::PageBackground},
      {"heading", &page::PageSettings::TableHeading},
      {"border", &page::PageSettings::BorderSize},
      {"border-color", &page::PageSettings::BorderColor},
      {"width", &page::PageSettings::TableWidth},
      {"cellpadding", &page::PageSettings::CellPadding},
      {"cellspacing", &page::PageSettings::CellSpacing},
      {"align", &page::PageSettings::TableAlign},
      {"table-background", &page::PageSettings::TableBackground},
  };
  // Each value carries its flag's name, such as "v-title" for '--title', so two flags that swapped
  // settings would be caught although both fields are filled.
  for (const auto& [flag, member] : cases) {
    args.push_back(std::string("--") + flag);
    args.push_back(std::string("v-") + flag);
  }
  args.push_back("t.dbf");
  const auto run = Resolve(args);
  // The edits are held by index; turning them into named settings checks the flag's slot and the
  // slot's field together.
  const page::PageSettings settings = page::SettingsFromEdits(run.edits);
  for (const auto& [flag, member] : cases) EXPECT_EQ(settings.*member, std::string("v-") + flag);
  // The one slot no flag here sets must stay empty.
  EXPECT_EQ(run.edits[page::kSortEdit], "");
}

TEST(Flags, RejectsWhatCannotRun) {
  testing_support::ScratchDir dir;
  // Messages are compared whole, so a change of wording breaks a row. A missing value quotes the
  // option as typed ('-o'), but an empty value or a line break is reported under the long name,
  // even after '-o' or '-s'. The path "none" is never created and has no trailing "/", so it
  // cannot pass as a folder for two tables.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "no TABLE given"},
      {{"--title", "x"}, "no TABLE given"},
      {{"--bogus", "t.dbf"}, "unknown option '--bogus'"},
      {{"-x", "t.dbf"}, "unknown option '-x'"},
      {{"--bogus", "-h"}, "unknown option '--bogus'"},  // a wrong line is no request for help
      {{"t.dbf", "-o"}, "option '-o' needs a PATH"},
      {{"t.dbf", "--sort"}, "option '--sort' needs a LIST"},
      {{"--info=yes", "t.dbf"}, "option '--info' takes no value"},
      {{"--info", "-o", "x", "t.dbf"}, "'--info' writes no page, so '--output' has no place beside it"},
      {{"-o", "", "t.dbf"}, "option '--output' needs a PATH, not an empty one"},
      {{"--output=", "t.dbf"}, "option '--output' needs a PATH, not an empty one"},
      // A setting is one line of the page.
      {{"--title", "two\nlines", "t.dbf"},
       "option '--title' holds a line break; a setting is one line of text"},
      {{"-s", "NAME\r", "t.dbf"}, "option '--sort' holds a line break; a setting is one line of text"},
      {{"-o", dir.Path("none"), "a.dbf", "b.dbf"},
       "with several tables '--output' must name a folder, an existing one or one ending in '/': " +
           dir.Path("none")},
  };
  for (const auto& [args, message] : cases) EXPECT_EQ(UsageMessage(args), message);
}

TEST(Flags, ThePasswordComesFromTheFirstLineOfItsFile) {
  testing_support::ScratchDir dir;
  // Left is the file's content, right the password expected. Either line ending is cut off, a
  // missing one is fine, blanks at both ends count, and 255 bytes is the longest accepted.
  const std::pair<std::string, std::string> cases[] = {
      {"Geheim-7\n", "Geheim-7"},
      {"Geheim-7\r\nsecond line\n", "Geheim-7"},
      {"Geheim-7", "Geheim-7"},
      {" two words \n", " two words "},
      {"\xAF\xA0\xE0\xAE\xAB\xEC\n", "\xAF\xA0\xE0\xAE\xAB\xEC"},  // bytes, not converted
      {std::string(255, 'x'), std::string(255, 'x')},
  };
  for (const auto& [file, password] : cases) {
    dir.Write("pw", file);
    const auto run = Resolve({"--password-file", dir.Path("pw"), "t.db"});
    // Stops the test here if the pointer is null, since the next line dereferences it.
    ASSERT_NE(run.password, nullptr);
    EXPECT_EQ(std::string(run.password->bytes().begin(), run.password->bytes().end()), password);
  }
  // Without the option the pointer is null, which keeps "no password" distinct from any password
  // text.
  EXPECT_EQ(Resolve({"t.db"}).password, nullptr);
  EXPECT_EQ(Resolve({"--index-file", "o.ndx", "t.dbf"}).index_file, "o.ndx");
}

TEST(Flags, RejectsPasswordAndIndexFilesThatCannotServe) {
  testing_support::ScratchDir dir;
  dir.Write("empty", "");
  // The first line is empty, and the password on the second must not be used in its place.
  dir.Write("blank", "\r\nGeheim-7\n");
  // One byte over the 255 that the test above accepts.
  dir.Write("long", std::string(256, 'x') + "\n");
  // Serves two kinds of row: as password and settings file at once, and as a settings file whose
  // sort list clashes with '--index-file'.
  dir.Write("sorted", "sort = NAME\n");
  // "-" and "/dev/stdin" are spelled differently but name the same stream, so the clash must be
  // found by what is read, not by comparing the arguments.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--password-file", dir.Path("empty"), "t.db"},
       "the password file " + dir.Path("empty") + " holds no password on its first line"},
      {{"--password-file", dir.Path("blank"), "t.db"},
       "the password file " + dir.Path("blank") + " holds no password on its first line"},
      {{"--password-file", dir.Path("long"), "t.db"},
       "the password file " + dir.Path("long") +
           " holds a password longer than 255 bytes, more than any table's"},
      {{"--password-file", dir.Path("none"), "t.db"},
       "cannot read the password file " + dir.Path("none") + ": No such file or directory"},
      {{"--password-file=", "t.db"}, "option '--password-file' needs a FILE, not an empty one"},
      {{"--password-file", dir.Path("sorted"), "--settings", dir.Path("sorted"), "t.db"},
       "the password and the settings cannot both be read from " + dir.Path("sorted")},
      {{"--password-file", "-", "--settings", "/dev/stdin", "t.db"},
       "the password and the settings cannot both be read from standard input"},
      {{"--index-file", "o.ndx", "a.dbf", "b.dbf"},
       "'--index-file' orders one table, so it takes one TABLE, not 2"},
      {{"--index-file", "o.ndx", "-s", "NAME", "a.dbf"},
       "'--index-file' gives the order, so '--sort' (or 'sort' in a settings file) has no place beside it"},
      {{"--index-file", "o.ndx", "--settings", dir.Path("sorted"), "a.dbf"},
       "'--index-file' gives the order, so '--sort' (or 'sort' in a settings file) has no place beside it"},
      {{"--index-file=", "a.dbf"}, "option '--index-file' needs a FILE, not an empty one"},
  };
  for (const auto& [args, message] : cases) EXPECT_EQ(UsageMessage(args), message);
#ifndef _WIN32
  // The reason after the colon is the system's own text for reading a folder.
  EXPECT_EQ(UsageMessage({"--password-file", dir.path().string(), "t.db"}),
            "cannot read the password file " + dir.path().string() + ": Is a directory");
#endif
}

TEST(Flags, HelpAndVersionNeedNoTable) {
  EXPECT_EQ(Resolve({"-h"}).mode, cli::Mode::kHelp);
  // Help needs no table even after another option, but an unknown option before it still wins, as
  // the '--bogus' '-h' row above shows.
  EXPECT_EQ(Resolve({"--title", "x", "--help"}).mode, cli::Mode::kHelp);
  EXPECT_EQ(Resolve({"--version"}).mode, cli::Mode::kVersion);
  // Wrapped lines read as one text once blank runs are one blank.
  std::string help;
  // A line break followed by an indent collapses to one blank: "a\n  b" becomes "a b".
  for (char c : cli::HelpText()) {
    const char blank = c == '\n' ? ' ' : c;
    if (!(blank == ' ' && !help.empty() && help.back() == ' ')) help.push_back(blank);
  }
  for (const auto& f : cli::Flags()) {
    EXPECT_NE(help.find(std::string("--") + f.long_name), std::string::npos) << f.long_name;
    // Only the help text was collapsed, so a flag's own help must not contain line breaks or
    // double blanks, or it will not be found.
    EXPECT_NE(help.find(f.help), std::string::npos) << f.long_name;
  }
  EXPECT_NE(help.find("-o, --output PATH"), std::string::npos);
}

TEST(Flags, EachPageGoesWhereTheOutputSays) {
  testing_support::ScratchDir dir;
  const std::string folder = dir.path().string();
  // Without '-o' each page stays in its table's folder, in the order of the tables.
  EXPECT_EQ(Resolve({"d/a.dbf", "b.DB", "c"}).outputs,
            (std::vector<std::string>{"d/a.html", "b.html", "c.html"}));
  EXPECT_EQ(Resolve({"-o", "-", "a.dbf", "b.db"}).outputs, (std::vector<std::string>{"-", "-"}));
  EXPECT_EQ(Resolve({"-o", "p.htm", "a.dbf"}).outputs, std::vector<std::string>{"p.htm"});
  // With a folder as output the table's own folder is dropped: "x/a.dbf" lands directly in it as
  // "a.html".
  EXPECT_EQ(Resolve({"-o", folder, "x/a.dbf", "b.db"}).outputs,
            (std::vector<std::string>{folder + "/a.html", folder + "/b.html"}));
  EXPECT_EQ(Resolve({"-o", folder + "/", "a.dbf"}).outputs, std::vector<std::string>{folder + "/a.html"});
  // A folder that is not there yet: the trailing "/" says it is one; reading
  // the command line makes nothing.
  const auto later = Resolve({"-o", "new/pages/", "x/a.dbf", "b.db"});
  EXPECT_EQ(later.outputs, (std::vector<std::string>{"new/pages/a.html", "new/pages/b.html"}));
  // The folder is passed on as typed, with its "/", while a plain file name leaves this field
  // empty.
  EXPECT_EQ(later.output_folder, "new/pages/");
  EXPECT_FALSE(std::filesystem::exists("new"));
  EXPECT_EQ(Resolve({"-o", "p.htm", "a.dbf"}).output_folder, "");
}

TEST(PageBeside, ReplacesTheFileNamesExtension) {
  // Only the last extension of the file name itself is replaced. A dot in a folder name, as in
  // "dir.x/noext", or at the start of the name, as in ".hidden", does not begin one.
  const std::pair<std::string, std::string> cases[] = {
      {"a.dbf", "a.html"},
      {"/d/CUSTOMER.DB", "/d/CUSTOMER.html"},
      {"noext", "noext.html"},
      {"a.b.dbf", "a.b.html"},
      {"dir.x/noext", "dir.x/noext.html"},
      {".hidden", ".hidden.html"},
      {"/d/.hidden.dbf", "/d/.hidden.html"},
  };
  for (const auto& [table, page] : cases) EXPECT_EQ(cli::PageBeside(table), page);
}

}  // namespace
