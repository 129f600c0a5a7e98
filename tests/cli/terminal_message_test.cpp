// Texts on their way to a terminal: control characters shown, not obeyed, and
// the files a message names spelled as the file system spells them.
#include "cli/terminal_message.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error_text.h"
#include "cli/terminal_text.h"
#include "engine/engine_error.h"

namespace {

// The C locale: its texts are taken as UTF-8.
TEST(TerminalText, ControlCharactersAndStrayBytesAreShownEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain text, 100%", "plain text, 100%"},
      {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xE2\x82\xAC", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xE2\x82\xAC"},
      {"\x1B]0;title\x07", "\\x1b]0;title\\x07"},
      {"a\tb\nc\rd", "a\\x09b\\x0ac\\x0dd"},
      {std::string("nul\0", 4), "nul\\x00"},
      {"del\x7F", "del\\x7f"},
      {"csi \xC2\x9B"
       "2J",
       "csi \\xc2\\x9b2J"},  // C1 as UTF-8
      {"lone \x9B"
       "2J",
       "lone \\x9b2J"},  // C1 in an 8-bit encoding, no UTF-8
      {"cut \xD0", "cut \\xd0"},
      {"\xC2\xA0nbsp", "\xC2\xA0nbsp"},  // U+00A0 is no control
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(cli::Printable(text), shown) << text;
}

TEST(TerminalText, MessagesNameFilesAsTheFileSystemSpellsThem) {
  struct Case {
    std::string path;
    bool terminal;
    std::string shown;
  };
  const Case cases[] = {
      // "ü" has no Windows-1251 letter, the message holds "?" for it.
      {"/t/\xC3\xBC.dbf", false, "Table does not exist.\nTable: /t/\xC3\xBC.dbf."},
      {"/t/\xC3\xBC.dbf", true, "Table does not exist.\nTable: /t/\xC3\xBC.dbf."},
      {"/t/a\nb\x1B[2J.dbf", false, "Table does not exist.\nTable: /t/a\nb\x1B[2J.dbf."},
      {"/t/a\nb\x1B[2J.dbf", true, "Table does not exist.\nTable: /t/a\\x0ab\\x1b[2J.dbf."},
  };
  for (const Case& c : cases) {
    const engine::EngineError e = engine::MakeError(0x2728, "Table does not exist.", "Table", c.path);
    EXPECT_EQ(cli::TerminalMessage(base::ErrorBoxText(e.message()), e.paths(), c.terminal), c.shown)
        << c.path;
  }
  // The message's own lines stay lines; a break inside one is text on a terminal.
  const std::string text = "first\r\nsecond\nthird.";
  EXPECT_EQ(cli::TerminalMessage(text, {}, false), "first\nsecond\nthird.");
  EXPECT_EQ(cli::TerminalMessage(text, {}, true), "first\nsecond\\x0athird.");
  // Windows-1251 0x98 is no letter: U+0098, a C1 control.
  EXPECT_EQ(cli::ShownCp1251("a\x98z", true), "a\\xc2\\x98z");
}

}  // namespace
