// The batch flags as parsed, and the settings file.
#include <gtest/gtest.h>

#include "base/cp1251.h"
#include "base/utf8.h"
#include "cli/flags.h"
#include "cli/settings_file.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::ScratchDir;

// Feeds command lines through SplitArgs and ResolveArgs and compares the resulting RunArgs, or the
// text of the UsageError, with what is expected. ResolveArgs takes a function that converts text
// to the page's encoding; Same leaves text as it is, while Marked leaves a visible trace, so a
// test can tell which texts were converted. The settings tests write a file into a scratch
// directory, name it with --settings and read the merged values back from the run's edits. The
// last test checks UTF-8 recognition on its own.
std::string Same(const std::string& text, cli::PageEncoding) { return text; }
// Stands for a locale whose encoding is not UTF-8: marks what it converted,
// and into which encoding.
std::string Marked(const std::string& text, cli::PageEncoding encoding) {
  // "Me" becomes "{Me}" for a UTF-8 page and "[Me]" for a Windows-1251 one; a value without either
  // mark never went through this function.
  return (encoding == cli::PageEncoding::kUtf8 ? "{" : "[") + text +
         (encoding == cli::PageEncoding::kUtf8 ? "}" : "]");
}

cli::RunArgs Resolve(const std::vector<std::string>& args) {
  return cli::ResolveArgs(cli::SplitArgs(args), Same);
}

// An accepted command line yields a text that matches no expected message, so a missing rejection
// fails the comparison. Exceptions of other types pass through and fail the test.
std::string UsageMessage(const std::vector<std::string>& args) {
  try {
    Resolve(args);
  } catch (const cli::UsageError& e) {
    return e.what();
  }
  return "(accepted)";
}

TEST(BatchFlags, ValuesAreReadAndCheckedAtOnce) {
  // 0 means the option was not given. It cannot be confused with a user's choice, since an
  // explicit 0 is rejected below; threads and code_page follow the same rule.
  EXPECT_EQ(Resolve({"t.dbf"}).jobs, 0u);
  EXPECT_EQ(Resolve({"-j", "3", "t.dbf"}).jobs, 3u);
  EXPECT_EQ(Resolve({"-j256", "t.dbf"}).jobs, 256u);
  EXPECT_EQ(Resolve({"--jobs=1", "t.dbf"}).jobs, 1u);
  EXPECT_EQ(Resolve({"t.dbf"}).threads, 0u);
  EXPECT_EQ(Resolve({"--threads", "1", "t.dbf"}).threads, 1u);
  EXPECT_EQ(Resolve({"--threads=256", "-j", "2", "t.dbf"}).threads, 256u);
  EXPECT_EQ(Resolve({"t.dbf"}).encoding, cli::PageEncoding::kWindows1251);
  EXPECT_EQ(Resolve({"--encoding", "UTF-8", "t.dbf"}).encoding, cli::PageEncoding::kUtf8);
  // When an option is repeated the last one counts, and the short spellings utf8 and cp1251 are
  // accepted too.
  EXPECT_EQ(Resolve({"--encoding=utf8", "--encoding", "cp1251", "t.dbf"}).encoding,
            cli::PageEncoding::kWindows1251);
  EXPECT_FALSE(Resolve({"t.dbf"}).escape);
  EXPECT_TRUE(Resolve({"--escape", "t.dbf"}).escape);
  EXPECT_FALSE(Resolve({"t.dbf"}).memo);
  EXPECT_TRUE(Resolve({"--memo", "--info", "t.dbf"}).memo);
  // Bare numbers, prefixed numbers and names in either letter case all come down to a Windows code
  // page number, such as 28592 for ISO-8859-2.
  const std::pair<const char*, int> code_pages[] = {
      {"866", 866},      {"cp852", 852},    {"Windows-1250", 1250}, {"IBM437", 437},     {"utf-8", 65001},
      {"KOI8-R", 20866}, {"latin1", 28591}, {"ISO-8859-2", 28592},  {"ANSI 1252", 1252}, {"1251", 1251},
  };
  EXPECT_EQ(Resolve({"t.dbf"}).code_page, 0);
  for (const auto& [name, code_page] : code_pages) {
    EXPECT_EQ(Resolve({"--code-page", name, "t.dbf"}).code_page, code_page) << name;
  }
  // The completion script needs no table.
  EXPECT_EQ(Resolve({"--completion", "bash"}).mode, cli::Mode::kCompletion);

  // A word after an option that needs a value is taken as that value even if it starts with a
  // dash, so "-j -2" complains about the number and not about an unknown option. Messages use the
  // long name even when -j was typed. The twenty nines exceed 64 bits and must be refused, not
  // wrapped into the range.
  const std::pair<std::vector<std::string>, std::string> rejected[] = {
      {{"-j", "0", "t.dbf"}, "'--jobs' takes a whole number from 1 to 256, not '0'"},
      {{"-j", "257", "t.dbf"}, "'--jobs' takes a whole number from 1 to 256, not '257'"},
      {{"-j", "-2", "t.dbf"}, "'--jobs' takes a whole number from 1 to 256, not '-2'"},
      {{"--jobs=4x", "t.dbf"}, "'--jobs' takes a whole number from 1 to 256, not '4x'"},
      {{"--jobs=99999999999999999999", "t.dbf"},
       "'--jobs' takes a whole number from 1 to 256, not '99999999999999999999'"},
      {{"--threads", "0", "t.dbf"}, "'--threads' takes a whole number from 1 to 256, not '0'"},
      {{"--threads=x", "t.dbf"}, "'--threads' takes a whole number from 1 to 256, not 'x'"},
      {{"--threads", "-1", "t.dbf"}, "'--threads' takes a whole number from 1 to 256, not '-1'"},
      {{"t.dbf", "--threads"}, "option '--threads' needs a N"},
      {{"--encoding", "koi8-r", "t.dbf"}, "unknown page encoding 'koi8-r' (windows-1251 or utf-8)"},
      {{"--escape=yes", "t.dbf"}, "option '--escape' takes no value"},
      {{"--code-page", "cp99999", "t.dbf"},
       "unknown code page 'cp99999' (a number such as 866 or a name such as cp1252 or utf-8)"},
      {{"--code-page=mazovia", "t.dbf"},
       "unknown code page 'mazovia' (a number such as 866 or a name such as cp1252 or utf-8)"},
      {{"--code-page", "0", "t.dbf"},
       "unknown code page '0' (a number such as 866 or a name such as cp1252 or utf-8)"},
      {{"t.dbf", "--code-page"}, "option '--code-page' needs a NAME"},
      {{"--completion", "zsh"}, "no completion for the shell 'zsh' (only bash)"},
      {{"t.dbf", "--settings"}, "option '--settings' needs a FILE"},
  };
  // args[1] labels a failure, so each row needs at least two words.
  for (const auto& [args, message] : rejected) EXPECT_EQ(UsageMessage(args), message) << args[1];
}

TEST(SettingsFile, FeedsTheSettingsAndTheCommandLineWins) {
  ScratchDir dir;
  // The file mixes what editors leave behind: a byte order mark before the first comment, CRLF and
  // LF endings, an empty line, tabs and blanks around names and values, and a last line without a
  // line end.
  dir.Write("look.conf",
            "\xEF\xBB\xBF# the house look\r\n"
            "title = Price list \r\n"
            "\r\n"
            "  page-color\t=\t#FFFFF0\r\n"
            "heading=\xD0\x9F\xD1\x80\xD0\xB0\xD0\xB9\xD1\x81\r\n"  // "Прайс" in UTF-8
            "sort = NAME\r\n"
            "author =\r\n"
            "title = Prices\n"  // the last of a name wins
            "keywords = a = b");
  const cli::RunArgs run = cli::ResolveArgs(
      cli::SplitArgs({"--author", "Me", "--settings", dir.Path("look.conf"), "-s", "CITY", "t.dbf"}), Marked);
  const page::PageSettings s = page::SettingsFromEdits(run.edits);
  EXPECT_EQ(s.PageTitle, "Prices");
  EXPECT_EQ(s.PageColor, "#FFFFF0");
  EXPECT_EQ(s.TableHeading, "\xCF\xF0\xE0\xE9\xF1");  // UTF-8 read as UTF-8, not by the locale
  // Only the first equals sign separates name from value; later ones belong to the value.
  EXPECT_EQ(s.Keywords, "a = b");
  EXPECT_EQ(s.Author, "[Me]");  // flags win, before or after --settings
  // The sort list is read from the edits by its index. The file's NAME loses to CITY from -s.
  EXPECT_EQ(run.edits[page::kSortEdit], "[CITY]");

  // For a UTF-8 page, wherever --encoding stands, the settings stay UTF-8 and the
  // command line's come from the terminal straight to UTF-8.
  const cli::RunArgs utf8 = cli::ResolveArgs(
      cli::SplitArgs({"--author", "Me", "--settings", dir.Path("look.conf"), "t.dbf", "--encoding", "utf-8"}),
      Marked);
  // These are the file's own bytes without braces, so they were not converted, while the author
  // from the command line was.
  EXPECT_EQ(page::SettingsFromEdits(utf8.edits).TableHeading, "\xD0\x9F\xD1\x80\xD0\xB0\xD0\xB9\xD1\x81");
  EXPECT_EQ(page::SettingsFromEdits(utf8.edits).Author, "{Me}");

  // Not UTF-8: the locale's encoding.
  dir.Write("cp.conf", "title = \xCF\xF0\xE0\xE9\xF1\n");
  // CF opens a two-byte sequence but F0 cannot continue it, so the text is not UTF-8 and goes
  // through the converter. The brackets surround the value alone, without the setting's name.
  EXPECT_EQ(cli::ResolveArgs(cli::SplitArgs({"--settings", dir.Path("cp.conf"), "t.dbf"}), Marked).edits[1],
            "[\xCF\xF0\xE0\xE9\xF1]");
  EXPECT_EQ(cli::ResolveArgs(cli::SplitArgs({"--encoding=utf-8", "--settings", dir.Path("cp.conf"), "t.dbf"}),
                             Marked)
                .edits[1],
            "{\xCF\xF0\xE0\xE9\xF1}");
}

TEST(SettingsFile, ABadLineIsAUsageErrorNamingFileAndLine) {
  ScratchDir dir;
  const std::string file = dir.Path("s.conf");
  // Comments and empty lines count towards the line number, hence 3 in the first case. A carriage
  // return is refused inside a value, though one before the line feed is accepted as part of the
  // line end. The NUL case gives its length because a plain C string would stop at the NUL. The
  // last case is one byte over 1 MiB and would otherwise be a mere comment, so only its size can
  // reject it.
  const std::pair<std::string, std::string> cases[] = {
      {"title = x\n\njust words\n", file + ":3: a setting is written \"name = value\""},
      {"# c\ntitel = x\n", file + ":2: 'titel' is not the name of a setting"},
      {"output = p.html\n", file + ":1: 'output' is not the name of a setting"},  // only the fifteen
      {"--title = x\n", file + ":1: '--title' is not the name of a setting"},
      {" = x\n", file + ":1: '' is not the name of a setting"},
      {"title = a\rb\n", file + ":1: 'title' holds a line break; a setting is one line of text"},
      {std::string("# c\nheading = a\0b\n", 17),
       file + ":2: 'heading' holds a NUL byte; a setting is one line of text"},
      {std::string(1 << 20, '#') + "\n",
       "the settings file " + file + " holds more than 1 MiB, too much to be a settings file"},
  };
  for (const auto& [text, message] : cases) {
    dir.Write("s.conf", text);
    EXPECT_EQ(UsageMessage({"--settings", file, "t.dbf"}), message) << text;
  }
  EXPECT_EQ(UsageMessage({"--settings", dir.Path("none.conf"), "t.dbf"}),
            "cannot read the settings file " + dir.Path("none.conf") + ": No such file or directory");
  // A directory opens the same message as an unreadable file; rfind from position 0 returns 0 only
  // if the message starts with that text, and the rest is left open.
  EXPECT_EQ(
      UsageMessage({"--settings", dir.path().string(), "t.dbf"}).rfind("cannot read the settings file ", 0),
      0u);
}

TEST(SettingsFile, TellsUtf8FromOtherEncodings) {
  // The refused texts are, in order: a lead byte without a continuation, overlong forms of two and
  // three bytes, the surrogate U+D800, U+110000 just past the last code point, a sequence cut
  // short and a lone continuation byte.
  const std::pair<std::string, bool> cases[] = {
      {"plain", true},
      {"\xD0\x9F", true},
      {"\xE2\x82\xAC", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xCF\xF0", false},
      {"\xC0\x80", false},
      {"\xE0\x80\x80", false},
      {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false},
      {"\xD0", false},
      {"\x80", false},
  };
  for (const auto& [text, utf8] : cases) EXPECT_EQ(base::IsUtf8(text), utf8) << text;
}

}  // namespace
