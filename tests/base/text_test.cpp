#include <gtest/gtest.h>

#include "base/codepage.h"
#include "base/cp1251.h"

namespace {

TEST(Cp1251, RoundTripsEveryByte) {
  for (int b = 1; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(base::Utf8ToCp1251(base::Cp1251ToUtf8(one)), one) << b;
  }
}

TEST(Cp1251, MissingCharactersAndBadUtf8BecomeQuestionMarks) {
  EXPECT_EQ(base::Utf8ToCp1251("\xE4\xB8\xAD"), "?");  // U+4E2D
  EXPECT_EQ(base::Utf8ToCp1251("a\xFF"
                               "b"),
            "a?b");                                                                   // not UTF-8
  EXPECT_EQ(base::Utf8ToCp1251("\xD0"), "?");                                         // cut short
  EXPECT_EQ(base::Utf8ToCp1251("\xC2\xA0\xE2\x80\x87\xE2\x80\xAF"), "\xA0\xA0\xA0");  // no-break spaces
  EXPECT_EQ(base::Utf8ToCp1251("\xD0\xA7\xD0\xB0\xD0\xB9"), "\xD7\xE0\xE9");          // Чай
  EXPECT_EQ(base::Utf8ToCp1251("\xC0\xAF"
                               "a\xE0\x80\xAF"),
            "??a???");                                        // overlong '/', one '?' a byte
  EXPECT_EQ(base::Utf8ToCp1251("\xED\xA0\x80"), "???");       // a surrogate
  EXPECT_EQ(base::Utf8ToCp1251("\xF4\x90\x80\x80"), "????");  // past U+10FFFF
  EXPECT_EQ(base::Utf8ToCp1251("\xF0\x9F\x98\x80"), "?");     // a valid emoji: one character
}

TEST(CodePageConverter, ConvertsDosCyrillicAndPassesUnknownPages) {
  const base::CodePageConverter cp866(866);
  EXPECT_EQ(cp866.Convert("\x97\xA0\xA9"), "\xD7\xE0\xE9");  // Чай
  EXPECT_TRUE(base::CodePageConverter(0).passes_through());
  EXPECT_TRUE(base::CodePageConverter(1251).passes_through());
  EXPECT_TRUE(base::CodePageConverter(620).passes_through());  // Mazovia: no converter
  const base::CodePageConverter cp1252(1252);
  EXPECT_EQ(cp1252.Convert("\xE9"), "?");     // é has no Windows-1251 form
  EXPECT_EQ(cp1252.Convert("\x80"), "\x88");  // the euro sign
  // Vietnamese composes letters with accents that follow: no letter may be held back.
  EXPECT_EQ(base::CodePageConverter(1258).Convert("Ha Noi"), "Ha Noi");
  const base::CodePageConverter cp932(932);
  EXPECT_EQ(cp932.Convert("A\x82\xA0"
                          "B"),
            "A?B");  // a kana, one '?' for two bytes
}

}  // namespace
