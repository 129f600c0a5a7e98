/*
 * Pins how an engine status and its texts become one message: trimmed, non-empty, distinct texts
 * joined by CR LF, or the status in hexadecimal when no text remains. One test runs a table of
 * cases, the other checks that the conversion to the component's error keeps the status beside the
 * message.
 */
#include "table/engine_message.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* what;
  uint16_t status;
  std::vector<std::string> texts;
  std::string message;
};

TEST(EngineMessage, DistinctTrimmedTextsOrElseTheStatusCode) {
  // The Cyrillic pair differs only in bytes above 0x7F, so folding the case of ASCII letters alone
  // would wrongly keep both texts.
  const Case cases[] = {
      {"report lines",
       0x2728,
       {"Table does not exist.", "Table: /d/a.db"},
       "Table does not exist.\r\nTable: /d/a.db"},
      {"trimmed, empty ones dropped",
       0x2301,
       {"  Corrupt index. ", "", "   ", "File: x"},
       "Corrupt index.\r\nFile: x"},
      {"case-insensitive repeats dropped",
       0x2301,
       {"Corrupt index.", "CORRUPT INDEX.", "x", "corrupt index."},
       "Corrupt index.\r\nx"},
      {"Cyrillic case",
       1,
       {"\xD2\xC0\xC1\xCB\xC8\xD6\xC0", "\xF2\xE0\xE1\xEB\xE8\xF6\xE0"},
       "\xD2\xC0\xC1\xCB\xC8\xD6\xC0"},
      {"first spelling kept", 1, {"abc", "ABC"}, "abc"},
      {"no text", 0x2728, {}, "BDE error $2728"},
      {"only blanks", 0x00AB, {" ", ""}, "BDE error $00AB"},
      {"four digits at least", 0x0001, {}, "BDE error $0001"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table::EngineMessage(c.status, c.texts), c.message) << c.what;
  }
}

TEST(EngineMessage, KeepsTheStatusOnTheComponentError) {
  const auto error = table::ToDBEngineError(engine::EngineError(0x2305, {"Corrupt index."}));
  EXPECT_EQ(error.status(), 0x2305);
  EXPECT_EQ(error.message(), "Corrupt index.");
}

}  // namespace
