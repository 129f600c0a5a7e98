#include <gtest/gtest.h>

#include "base/case_fold.h"
#include "base/code_page_names.h"
#include "base/codepage.h"
#include "base/cp1251.h"
#include "base/utf8.h"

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

// Into UTF-8 nothing becomes "?" but what the source page leaves undefined.
TEST(CodePageConverter, IntoUtf8EveryCharacterStays) {
  using base::CodePageConverter;
  using base::TextEncoding;
  const struct {
    int code_page;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {866, "\x80\xA2\xE2\xAE\xAD\xAE\xAC\xAD\xEB\xA9", "Автономный"},
      {1252, "Bl\xE9riot \x80", "Blériot €"},
      {852, "Luk\xA0\xE7ov\xA0", "Lukášová"},
      {1250,
       "Ukon\xE8"
       "en\xED",
       "Ukončení"},
      {737, "\x80\x81\x82", "ΑΒΓ"},
      {1253, "\xC1\xE8\xDE\xED\xE1", "Αθήνα"},
      {1257, "\xC0", "Ą"},
      {20866, "\xF2\xD5\xD3\xD3\xCB\xC9\xCA", "Русский"},
      {28592,
       "\xE8"
       "e\xB9tina",
       "čeština"},
      {1252, "\x81", "?"},  // undefined in Windows-1252
      {1258, "Ha Noi", "Ha Noi"},
      // No code page, 1251, or one no converter knows: the bytes are Windows-1251's.
      {0, "\xCF\xF0\xE8 \x98", "При \xC2\x98"},
      {1251, "\xCF\xF0\xE8", "При"},
      {620, "\xCF\xF0\xE8", "При"},
      // Double-byte: a kana; a lead byte without its second, alone or at the end.
      {932,
       "A\x82\xA0"
       "B",
       "AあB"},
      {932,
       "\x82"
       "A\x82",
       "?A?"},
      {936, "\xD6\xD0\xCE\xC4", "中文"},
      {949, "\xC7\xD1\xB1\xB9", "한국"},
      {950, "\xB0\xEA\xBB\x79", "國語"},
      // UTF-8 as it stands; a byte that starts no character is one "?".
      {65001, "C\xC3\xB4te \xE2\x82\xBD", "Côte ₽"},
      {65001,
       "a\xFF"
       "b\xC3",
       "a?b?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodePageConverter(c.code_page, TextEncoding::kUtf8).Convert(c.bytes), c.utf8) << c.code_page;
    // Into Windows-1251 the letters it has, "?" for the rest: the two roads agree.
    EXPECT_EQ(CodePageConverter(c.code_page).Convert(c.bytes), base::Utf8ToCp1251(c.utf8)) << c.code_page;
  }
  EXPECT_EQ(CodePageConverter(65001).Convert("\xD0\x9F\xC3\xB4\xE2\x82\xBD\xFF"), "\xCF???");
  EXPECT_EQ(CodePageConverter(936).Convert("\xD6\xD0"
                                           "a"),
            "?a");
  EXPECT_FALSE(CodePageConverter(0, TextEncoding::kUtf8).passes_through());
  EXPECT_TRUE(CodePageConverter::Converts(866));
  EXPECT_TRUE(CodePageConverter::Converts(65001));
  EXPECT_TRUE(CodePageConverter::Converts(1251));
  EXPECT_FALSE(CodePageConverter::Converts(0));
  EXPECT_FALSE(CodePageConverter::Converts(620));
  EXPECT_FALSE(CodePageConverter::Converts(99999));
}

TEST(CodePageNames, TheSpellingsOfGisToolsAndUsers) {
  const std::pair<const char*, int> cases[] = {
      {"UTF-8", 65001},
      {"utf8", 65001},
      {"ANSI 1250", 1250},
      {"1252", 1252},
      {"CP1251", 1251},
      {" 866\r\n", 866},
      {"KOI8-R", 20866},
      {"koi8r", 20866},
      {"ISO-8859-2", 28592},
      {"iso_8859_15", 28605},
      {"88591", 28591},
      {"latin1", 28591},
      {"latin2", 28592},
      {"Big-5", 950},
      {"BIG5", 950},
      {"EUC-KR", 949},
      {"shiftjis", 932},
      {"Shift_JIS", 932},
      {"GBK", 936},
      {"windows-1251", 1251},
      {"IBM437", 437},
      {"OEM 866", 866},
      {"874", 874},
      {"UTF-16", 0},
      {"", 0},
      {"ISO-8859-12", 0},
      {"mazovia", 0},
      {"cp", 0},
      {"1251x", 0},
      {"70000", 0},
  };
  for (const auto& [name, code_page] : cases) EXPECT_EQ(base::CodePageNamed(name), code_page) << name;
}

TEST(FoldCase, Windows1251FoldsLatinAndCyrillicCapitalsOnly) {
  using base::TextEncoding;
  // АЯЁЎІЇЄҐЂЉЊЋЏЅЈЌЃ and Latin; digits, signs and small letters stay.
  EXPECT_EQ(base::FoldCase("AZaz09_;\xC0\xDF\xA8\xA1\xB2\xAF\xAA\xA5\x80\x8A\x8C\x8E\x8F\xBD\xA3\x8D\x81",
                           TextEncoding::kWindows1251),
            "azaz09_;\xE0\xFF\xB8\xA2\xB3\xBF\xBA\xB4\x90\x9A\x9C\x9E\x9F\xBE\xBC\x9D\x83");
  EXPECT_EQ(base::FoldCase("\xE0\xFF\xB9\x96\x97", TextEncoding::kWindows1251), "\xE0\xFF\xB9\x96\x97");
}

// Unicode's simple case folding: one letter for one, so "ß" stays and the
// sigma's forms meet.
TEST(FoldCase, Utf8TakesUnicodesSimpleFolding) {
  const std::pair<const char*, const char*> cases[] = {
      {"ИМЯ Ёж ЂЉ", "имя ёж ђљ"},
      {"ΣΊΣΥΦΟΣ ς", "σίσυφοσ σ"},
      {"Straße STRASSE ẞ", "straße strasse ß"},
      {"ÉTÉ Ÿ", "été ÿ"},
      {"ČŘŽ Ł", "čřž ł"},
      {"ԱԲ Ⴀ", "աբ ⴀ"},
      {"a\xFF"
       "B",
       "a\xFF"
       "b"},  // a byte that starts no character stays
  };
  for (const auto& [text, folded] : cases)
    EXPECT_EQ(base::FoldCase(text, base::TextEncoding::kUtf8), folded) << text;
  EXPECT_EQ(base::FoldCodePoint(0x0130), 0x0130u);  // İ folds only fully
  EXPECT_EQ(base::FoldCodePoint(0x10400), 0x10428u);
}

TEST(Utf8, FirstCharactersAndValidText) {
  EXPECT_EQ(base::FirstUtf8Character(""), "");
  EXPECT_EQ(base::FirstUtf8Character("ab"), "a");
  EXPECT_EQ(base::FirstUtf8Character("\xE2\x80\xAF"
                                     "x"),
            "\xE2\x80\xAF");
  EXPECT_EQ(base::FirstUtf8Character("\xE2\x80"), "\xE2");
  EXPECT_EQ(base::ValidUtf8("a\xC0\xAF"
                            "b\xF0\x9F\x98\x80"),
            "a??b\xF0\x9F\x98\x80");
}

}  // namespace
