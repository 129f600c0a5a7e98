// The batch flags as parsed, the settings file, and the two page transforms
// (escaping, UTF-8) on their own.
#include <gtest/gtest.h>

#include "base/cp1251.h"
#include "cli/batch_view.h"
#include "cli/flags.h"
#include "cli/settings_file.h"
#include "cli/utf8_page_stream.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::ScratchDir;

std::string Same(const std::string& text) { return text; }
// Stands for a locale whose encoding is not UTF-8: marks what it converted.
std::string Marked(const std::string& text) { return "[" + text + "]"; }

cli::RunArgs Resolve(const std::vector<std::string>& args) {
  return cli::ResolveArgs(cli::SplitArgs(args), Same);
}

std::string UsageMessage(const std::vector<std::string>& args) {
  try {
    Resolve(args);
  } catch (const cli::UsageError& e) {
    return e.what();
  }
  return "(accepted)";
}

TEST(BatchFlags, ValuesAreReadAndCheckedAtOnce) {
  EXPECT_EQ(Resolve({"t.dbf"}).jobs, 0u);
  EXPECT_EQ(Resolve({"-j", "3", "t.dbf"}).jobs, 3u);
  EXPECT_EQ(Resolve({"-j256", "t.dbf"}).jobs, 256u);
  EXPECT_EQ(Resolve({"--jobs=1", "t.dbf"}).jobs, 1u);
  EXPECT_EQ(Resolve({"t.dbf"}).threads, 0u);
  EXPECT_EQ(Resolve({"--threads", "1", "t.dbf"}).threads, 1u);
  EXPECT_EQ(Resolve({"--threads=256", "-j", "2", "t.dbf"}).threads, 256u);
  EXPECT_EQ(Resolve({"t.dbf"}).encoding, cli::PageEncoding::kWindows1251);
  EXPECT_EQ(Resolve({"--encoding", "UTF-8", "t.dbf"}).encoding, cli::PageEncoding::kUtf8);
  EXPECT_EQ(Resolve({"--encoding=utf8", "--encoding", "cp1251", "t.dbf"}).encoding,
            cli::PageEncoding::kWindows1251);
  EXPECT_FALSE(Resolve({"t.dbf"}).escape);
  EXPECT_TRUE(Resolve({"--escape", "t.dbf"}).escape);
  // The completion script needs no table.
  EXPECT_EQ(Resolve({"--completion", "bash"}).mode, cli::Mode::kCompletion);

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
      {{"--completion", "zsh"}, "no completion for the shell 'zsh' (only bash)"},
      {{"t.dbf", "--settings"}, "option '--settings' needs a FILE"},
  };
  for (const auto& [args, message] : rejected) EXPECT_EQ(UsageMessage(args), message) << args[1];
}

TEST(SettingsFile, FeedsTheSettingsAndTheCommandLineWins) {
  ScratchDir dir;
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
  EXPECT_EQ(s.Keywords, "a = b");
  EXPECT_EQ(s.Author, "[Me]");  // flags win, before or after --settings
  EXPECT_EQ(run.edits[page::kSortEdit], "[CITY]");

  // Not UTF-8: the locale's encoding.
  dir.Write("cp.conf", "title = \xCF\xF0\xE0\xE9\xF1\n");
  EXPECT_EQ(cli::ResolveArgs(cli::SplitArgs({"--settings", dir.Path("cp.conf"), "t.dbf"}), Marked).edits[1],
            "[\xCF\xF0\xE0\xE9\xF1]");
}

TEST(SettingsFile, ABadLineIsAUsageErrorNamingFileAndLine) {
  ScratchDir dir;
  const std::string file = dir.Path("s.conf");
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
  EXPECT_EQ(
      UsageMessage({"--settings", dir.path().string(), "t.dbf"}).rfind("cannot read the settings file ", 0),
      0u);
}

TEST(SettingsFile, TellsUtf8FromOtherEncodings) {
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
  for (const auto& [text, utf8] : cases) EXPECT_EQ(cli::IsUtf8(text), utf8) << text;
}

TEST(Escaping, EntitiesForTheFourCharactersOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"plain 'text'", "plain 'text'"},
      {"<b>", "&lt;b&gt;"},
      {"a&b\"c\"", "a&amp;b&quot;c&quot;"},
      {"&amp;", "&amp;amp;"},  // escaped once more: the text is what it says
      {"\xCF\xF0<", "\xCF\xF0&lt;"},
  };
  for (const auto& [text, escaped] : cases) {
    std::string out = "x";
    cli::AppendEscaped(text, out);
    EXPECT_EQ(out, "x" + escaped);
  }
}

class Collect : public page::PageStream {
 public:
  explicit Collect(std::string& bytes) : bytes_(bytes) {}
  void Write(std::string_view chunk) override { bytes_ += chunk; }
  void Commit() override { bytes_ += "|committed"; }

 private:
  std::string& bytes_;
};

// The page declares its encoding as it is composed: the stream converts every
// byte and rewrites nothing, a declaration in a setting included.
TEST(Utf8Page, ConvertsEveryByteAndChangesNothingElse) {
  const std::string head =
      "<meta http-equiv=\"content-type\" content=\"text/html;charset=utf-8\">\r\n"
      "<meta name=\"keywords\" content=\"charset=windows-1251\xCF\">\r\n";
  std::string bytes;
  {
    cli::Utf8PageStream stream(std::make_unique<Collect>(bytes));
    stream.Write(head);
    stream.Write("<meta http-equiv=\"content-type\" content=\"text/html;charset=windows-1251\">\r\n");
    stream.Write("<td>\xCF\xF0\xE8\xE2\xE5\xF2 \x98</td>\r\n");
    stream.Commit();
  }
  EXPECT_EQ(bytes,
            "<meta http-equiv=\"content-type\" content=\"text/html;charset=utf-8\">\r\n"
            "<meta name=\"keywords\" content=\"charset=windows-1251\xD0\x9F\">\r\n"
            "<meta http-equiv=\"content-type\" content=\"text/html;charset=windows-1251\">\r\n"
            "<td>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xC2\x98</td>\r\n|committed");
}

}  // namespace
