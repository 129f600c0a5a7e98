// Column kinds and value decoding of the dBASE family: one fixture table per
// case row, built in memory.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/dbase/code_pages.h"
#include "engine/dbase/dbf_values.h"
#include "tests/support/dbf_builder.h"

namespace {

using engine::BlobSubtype;
using engine::ColumnKind;
using testing_support::DbfBuilder;
using testing_support::DbfField;
using testing_support::OpenDbf;
using testing_support::ReadAll;

// Builds small dBASE tables in memory, opens them with OpenDbf, and compares the column
// descriptions and the text of their cells with rows of expected results. In the tests driven by
// case rows, each row gets a table of its own and a scoped trace that names it, so no state passes
// from one case to the next. Binary fields are written as pairs of hex digits in file order, so
// "80000001" becomes the four bytes 80 00 00 01. The number parser and the language driver lookup
// are also called directly, without a table around them, which pins a wrong result on that
// function.
std::string Hex(const std::string& hex) {
  std::string out;
  // The bound asks for two digits still to come, so an odd last digit is dropped and an empty
  // string gives no bytes.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

struct KindCase {
  // Selects the dialect, which can change what a letter means: 'B' is a binary blob under 0x8B and
  // a float under 0x30.
  uint8_t version;
  char type;
  int length;
  // Can change the kind as well: among the Visual FoxPro rows an 'I' of width 4 is kInt32 with
  // 0x04 and kAutoInc with 0x0C.
  uint8_t flags;
  ColumnKind kind;
  // Compared for blob columns alone; the other rows fill it with kOther.
  BlobSubtype subtype;
};

TEST(DbaseKinds, EachTypeLetterMapsToItsKindPerDialect) {
  const BlobSubtype other = BlobSubtype::kOther;
  const KindCase cases[] = {
      {0x03, 'C', 10, 0, ColumnKind::kText, other},
      {0x03, 'N', 10, 0, ColumnKind::kFloat, other},
      {0x8B, 'F', 10, 0, ColumnKind::kFloat, other},
      {0x03, 'D', 8, 0, ColumnKind::kDate, other},
      {0x03, 'L', 1, 0, ColumnKind::kLogical, other},
      {0x83, 'M', 10, 0, ColumnKind::kBlob, BlobSubtype::kMemo},
      {0x8B, 'B', 10, 0, ColumnKind::kBlob, BlobSubtype::kBinary},
      {0xF5, 'G', 10, 0, ColumnKind::kBlob, BlobSubtype::kDBaseOle},
      {0xF5, 'P', 10, 0, ColumnKind::kBlob, BlobSubtype::kGraphic},
      // Visual FoxPro
      {0x30, 'B', 8, 0, ColumnKind::kFloat, other},
      {0x30, 'Y', 8, 0x04, ColumnKind::kMoney, other},
      {0x30, 'T', 8, 0, ColumnKind::kTimestamp, other},
      {0x30, 'I', 4, 0x04, ColumnKind::kInt32, other},
      {0x31, 'I', 4, 0x0C, ColumnKind::kAutoInc, other},
      {0x32, 'V', 10, 0, ColumnKind::kText, other},
      {0x32, 'Q', 10, 0, ColumnKind::kVarBytes, other},
      {0x32, 'W', 4, 0, ColumnKind::kBlob, BlobSubtype::kBinary},
      {0x30, 'M', 4, 0, ColumnKind::kBlob, BlobSubtype::kMemo},
      // Y T I W keep their Visual FoxPro meaning outside level 7; V Q only in VFP.
      {0x03, 'Y', 8, 0, ColumnKind::kMoney, other},
      {0x03, 'T', 8, 0, ColumnKind::kTimestamp, other},
      {0x03, 'I', 4, 0, ColumnKind::kInt32, other},
      {0x03, 'V', 10, 0, ColumnKind::kUnsupported, other},
      {0x03, 'Q', 10, 0, ColumnKind::kUnsupported, other},
      // level 7
      {0x04, 'I', 4, 0, ColumnKind::kInt32, other},
      {0x04, '+', 4, 0, ColumnKind::kAutoInc, other},
      {0x04, 'O', 8, 0, ColumnKind::kFloat, other},
      {0x04, '@', 8, 0, ColumnKind::kTimestamp, other},
      {0x8C, 'Y', 8, 0, ColumnKind::kUnsupported, other},
      {0x8C, 'T', 8, 0, ColumnKind::kUnsupported, other},
      {0x03, '+', 4, 0, ColumnKind::kUnsupported, other},
      {0x03, 'O', 8, 0, ColumnKind::kUnsupported, other},
      {0x03, 'X', 3, 0, ColumnKind::kUnsupported, other},
      // a binary type of the wrong width is not read
      {0x30, 'I', 2, 0, ColumnKind::kUnsupported, other},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(std::string("version ") + std::to_string(c.version) + " type " + c.type);
    // The second field starts where the tested one ends, so it reads as "abc" only if the reader
    // steps over the right width. An 'X' of 3 bytes, for one, puts AFTER at byte 4 of the record,
    // behind the deletion mark.
    auto t = OpenDbf(DbfBuilder(c.version, {{"F", c.type, c.length, 2, c.flags}, {"AFTER", 'C', 3}})
                         .Record({"", "abc"})
                         .Build());
    // Ends the test before columns()[0] is touched, and holds an unsupported field to staying in
    // the column list.
    ASSERT_EQ(t->columns().size(), 2u);
    EXPECT_EQ(t->columns()[0].kind, c.kind);
    if (c.kind == ColumnKind::kBlob) {
      EXPECT_EQ(t->columns()[0].subtype, c.subtype);
    }
    // The size is the declared length, even for a kind the engine does not read.
    EXPECT_EQ(t->columns()[0].size, c.length);
    // The table still opens and the field after it reads right.
    EXPECT_EQ(ReadAll(*t)[0][1], "abc");
  }
}

struct ValueCase {
  uint8_t version;
  char type;
  int length;
  // A std::string, because many fields hold zero bytes: "a\0b" is built with its length, 3. Visual
  // FoxPro rows put the low byte first. As money, f0 49 02 00 is 150000 ten-thousandths, hence 15.
  // In 'T' the first four bytes are the Julian day (8c 3d 25 00 is 2440588, 1970-01-01) and the
  // last four the milliseconds.
  std::string stored;
  // The text ReadAll gives. A timestamp is the date, a plus sign and the milliseconds of the day,
  // so noon is 43200000. Floats show up to 17 significant digits, which is why 0.1 ends in a 1.
  std::string shown;
};

// In a level 7 'O', flipping the sign bit restores a positive number: bff8000000000000 becomes
// 3ff8000000000000, 1.5. A negative one has all its bits inverted: 3fffffffffffffff becomes
// c000000000000000, -2. The '@' rows hold a plain double of milliseconds in which day 1 is
// 0001-01-01: 4194997000000000 is 86400000, exactly one day.
TEST(DbaseValues, StoredBytesDecodeAsTheEngineDelivers) {
  // The '@' rounding rows turn on fractions of a millisecond. The doubles ending in 00c0 and 0140
  // lie 1.5 and 2.5 past midnight, and both go to the even 2. At the lower limit 86399999.6 rounds
  // up to 86400000 and is the first day, while 86399999.4 rounds down to 86399999 and gives null.
  const ValueCase cases[] = {
      // C: trailing blanks trimmed, leading kept, all blanks null, cut at NUL
      {0x03, 'C', 8, "  ab  ", "  ab"},
      {0x03, 'C', 8, "", "null"},
      {0x03, 'C', 8, std::string("a\0b", 3), "a"},
      {0x03, 'C', 4, std::string(" \0", 2), " "},
      // N: plain decimals, no thousands separators, nothing unparsable
      {0x03, 'N', 10, "     12.50", "12.5"},
      {0x03, 'N', 10, "", "null"},
      {0x03, 'N', 10, "**********", "null"},
      {0x03, 'N', 10, "     1234.", "1234"},
      {0x03, 'N', 10, "       -.5", "-0.5"},
      {0x03, 'N', 10, "         .", "null"},
      {0x03, 'N', 10, "  1,200.00", "null"},
      {0x03, 'N', 10, "   0  600.0", "null"},
      {0x03, 'N', 10, "        1E", "null"},
      {0x03, 'N', 10, "    1.5E+3", "1500"},
      {0x03, 'N', 10, "     +7   ", "7"},
      {0x03, 'N', 10, std::string("12\0\0\0\0\0\0\0\0", 10), "12"},
      {0x03, 'N', 20, "0.1", "0.10000000000000001"},
      {0x03, 'F', 6, "1E-999", "0"},
      // D
      {0x03, 'D', 8, "20240229", "2024-02-29"},
      {0x03, 'D', 8, "20230229", "null"},
      {0x03, 'D', 8, "00000000", "null"},
      {0x03, 'D', 8, "", "null"},
      {0x03, 'D', 8, "NotAYear", "null"},
      {0x03, 'D', 8, "00010101", "0001-01-01"},
      {0x03, 'D', 8, std::string(8, '\0'), "null"},
      // L
      {0x03, 'L', 1, "T", "T"},
      {0x03, 'L', 1, "t", "T"},
      {0x03, 'L', 1, "Y", "T"},
      {0x03, 'L', 1, "y", "T"},
      {0x03, 'L', 1, "F", "F"},
      {0x03, 'L', 1, "f", "F"},
      {0x03, 'L', 1, "N", "F"},
      {0x03, 'L', 1, "n", "F"},
      {0x03, 'L', 1, "?", "null"},
      {0x03, 'L', 1, " ", "null"},
      {0x03, 'L', 1, "1", "null"},
      // level 7: big-endian, sign bit flipped; all zero bytes null
      {0x04, 'I', 4, Hex("80000001"), "1"},
      {0x04, 'I', 4, Hex("7fffffff"), "-1"},
      {0x04, 'I', 4, Hex("00000000"), "null"},
      {0x04, '+', 4, Hex("80000005"), "5"},
      {0x04, 'O', 8, Hex("bff8000000000000"), "1.5"},
      {0x04, 'O', 8, Hex("3fffffffffffffff"), "-2"},
      {0x04, 'O', 8, Hex("0000000000000000"), "null"},
      {0x04, '@', 8, Hex("4194997000000000"), "0001-01-01+0"},
      {0x04, '@', 8, Hex("42cc418cf3310000"), "1970-01-01+43200000"},
      // rounded to the millisecond, ties to even
      {0x04, '@', 8, Hex("42cd0884be2e00c0"), "2024-02-29+2"},
      {0x04, '@', 8, Hex("42cd0884be2e0140"), "2024-02-29+2"},
      // the rounding comes before the year-1 limit
      {0x04, '@', 8, Hex("4194996ffe666666"), "0001-01-01+0"},
      {0x04, '@', 8, Hex("4194996ffd99999a"), "null"},
      {0x04, '@', 8, Hex("0000000000000000"), "null"},
      // Visual FoxPro, little-endian
      {0x30, 'I', 4, Hex("ffffffff"), "-1"},
      {0x30, 'Y', 8, Hex("f049020000000000"), "15"},
      {0x30, 'Y', 8, Hex("10b6fdffffffffff"), "-15"},
      {0x30, 'B', 8, Hex("0000000000000440"), "2.5"},
      {0x30, 'T', 8, Hex("8c3d2500e8030000"), "1970-01-01+1000"},
      // milliseconds past a day carry into the date
      {0x30, 'T', 8, Hex("8c3d2500055c2605"), "1970-01-02+5"},
      {0x30, 'T', 8, Hex("0000000000000000"), "null"},
      {0x30, 'T', 8, "        ", "null"},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(std::string("version ") + std::to_string(c.version) + " type " + c.type + " stored '" +
                 c.stored + "'");
    auto t = OpenDbf(DbfBuilder(c.version, {{"F", c.type, c.length, 0}}).Record({c.stored}).Build());
    // at() checks its bounds, so a table that delivers no row ends the test with an exception, not
    // with a read past the end.
    EXPECT_EQ(ReadAll(*t).at(0).at(0), c.shown);
  }
}

// Numbers read through the short-digit path must round exactly as the full
// conversion does: compared bit for bit, the sign of zero included.
TEST(DbaseValues, NumbersReadAsTheCorrectlyRoundedDouble) {
  // The sign is cut off before from_chars and put back by negation, so "-0" is read as 0 and
  // becomes -0.0, with its sign bit set.
  auto reference = [](const std::string& text) {
    double v = 0;
    const bool negative = text[0] == '-';
    std::from_chars(text.data() + (negative ? 1 : 0), text.data() + text.size(), v);
    return negative ? -v : v;
  };
  auto check = [&](const std::string& text) {
    SCOPED_TRACE(text);
    const auto v = engine::dbase::NumberValue(text);
    // Leaves this lambda before *v is read; the loops below go on with the next text.
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(std::bit_cast<uint64_t>(*v), std::bit_cast<uint64_t>(reference(text)));
  };
  // 9007199254740993 is 2^53 + 1, halfway between two doubles, and must round to the even
  // 9007199254740992.
  for (const char* text :
       {"-0", "-0.000", "0.1", "0.3", "999999999999999", "99999999999999.99", "9007199254740993",
        "1234567890123456", "0.0000000000000000000001", "0.00000000000000000000001", "00000000000000000001.5",
        "123456789012345.6", "4.35", "1234.", "-.5"}) {
    check(text);
  }
  // The seed is fixed, so a failing text comes up again in the next run.
  uint64_t state = 12345;
  // The comma advances the state first, wrapping modulo 2^64, and then returns its top 31 bits;
  // the low bits of such a generator repeat with short periods.
  auto next = [&] { return state = state * 6364136223846793005u + 1442695040888963407u, state >> 33; };
  for (int k = 0; k < 20000; ++k) {
    std::string text = next() % 3 == 0 ? "-" : "";
    const std::size_t length = 1 + next() % 18;
    // Ranges from 0 to length. With three digits, 0 gives ".123" and 3 is a place the loop does
    // not reach, so the text is a whole number without a point.
    const std::size_t point = next() % (length + 1);
    for (std::size_t d = 0; d < length; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + next() % 10);
    }
    check(text);
  }
}

// Bits are dealt out in field order: a field flagged 0x02 takes a null bit, and 'V' and 'Q' take a
// length bit before it. VB is not nullable, so it has a length bit alone.
TEST(DbaseValues, NullFlagsGiveNullsAndVarcharLengthsAndStayHidden) {
  // Bits: NAME null 0; VC length 1, null 2; VB length 3; N null 4.
  const std::vector<DbfField> fields = {{"NAME", 'C', 5, 0, 0x02},
                                        {"VC", 'V', 6, 0, 0x02},
                                        {"VB", 'Q', 4, 0, 0},
                                        {"N", 'I', 4, 0, 0x06},
                                        {"_NullFlags", '0', 1, 0, 0x05}};
  // A set length bit puts the length in the field's last byte; a clear one means the full width.
  // In the first record 0x02 sets VC's length bit and the last byte 2 leaves "hi". In the second,
  // 0x1D sets bits 0, 2, 3 and 4: three nulls, and a VB of length 0, which also reads as null. In
  // the third, 0x08 leaves VC at full width, cut at its zero byte to "a", and the blank NAME is
  // null without its bit.
  auto t = OpenDbf(
      DbfBuilder(0x32, fields)
          .Record({"abc", std::string("hi\0\0\0\x02", 6), "wxyz", Hex("07000000"), "\x02"})
          .Record({"abc", "abcdef", std::string("\0\0\0\0", 4), Hex("07000000"), "\x1D"})
          .Record({"", std::string("a\0cdef", 6), std::string("ab\0\x02", 4), Hex("00000000"), "\x08"})
          .Build());
  // Five fields are declared and four come out: the flags field is read but not listed.
  ASSERT_EQ(t->columns().size(), 4u);
  EXPECT_EQ(t->columns()[3].name, "N");
  const std::vector<std::vector<std::string>> want = {
      {"abc", "hi", "data", "7"},
      {"null", "null", "null", "null"},
      {"null", "a", "data", "0"},
  };
  EXPECT_EQ(ReadAll(*t), want);
}

// The record is 1 + 300 + 3 = 304 bytes. Taking the low byte alone would give 1 + 44 + 3 = 48 and
// look for N at byte 45, inside the run of x.
TEST(DbaseValues, LongCharacterFieldsUseTheDecimalsByteOnlyWhenLengthsAddUp) {
  // 300 = 44 + 256 x 1: the record length only adds up with the high byte.
  auto t = OpenDbf(DbfBuilder(0xF5, {{"NOTE", 'C', 300}, {"N", 'N', 3}})
                       .Record({std::string(299, 'x') + "y", "  5"})
                       .Build());
  EXPECT_EQ(t->columns()[0].size, 300);
  EXPECT_EQ(ReadAll(*t).at(0).at(1), "5");
  // A numeric with decimals keeps them as decimals.
  auto n = OpenDbf(DbfBuilder(0x03, {{"N", 'N', 8, 2}}).Record({"    1.25"}).Build());
  EXPECT_EQ(n->columns()[0].scale, 2);
}

struct CodePageCase {
  uint8_t language;
  // Serves both as the field's name and as its value, so one row checks both conversions.
  std::string stored;
  std::string shown;  // Windows-1251
};

// The double-byte rows turn two bytes into one letter, and a letter that Windows-1251 lacks
// becomes a single '?'.
TEST(DbaseCodePages, TextsAndFieldNamesConvertToWindows1251) {
  const CodePageCase cases[] = {
      {0x26, "\x8F\xE0\xA8", "\xCF\xF0\xE8"},  // cp866 "При"
      {0x65, "\x8F\xE0\xA8", "\xCF\xF0\xE8"},
      {0x96, "\x8F\x9F", "\xCF\xDF"},          // Mac Cyrillic
      {0xC9, "\xCF\xF0\xE8", "\xCF\xF0\xE8"},  // cp1251 itself
      {0x00, "\x8F\xE0\xA8", "\x8F\xE0\xA8"},  // no mark: bytes pass
      {0x69, "\x8F\xE0\xA8", "\x8F\xE0\xA8"},  // Mazovia: no converter, bytes pass
      {0x03, "K\xE4se", "K?se"},               // cp1252 letter without a cp1251 twin
      {0x13, "\x84\x40", "\xC0"},              // Shift-JIS Cyrillic A, both ids
      {0x7B, "\x84\x40", "\xC0"},
      {0xC8, "\x8A", "?"},         // cp1250 S caron: none in cp1251
      {0x01, "\xFA", "\xB7"},      // cp437 middle dot
      {0x02, "\xF8", "\xB0"},      // cp850 degree sign
      {0x64, "\xF8", "\xB0"},      // cp852 degree sign
      {0x4D, "\xA7\xA1", "\xC0"},  // GBK Cyrillic A
  };
  for (const CodePageCase& c : cases) {
    SCOPED_TRACE(c.language);
    auto t = OpenDbf(DbfBuilder(0x03, {{c.stored, 'C', 6}}).Language(c.language).Record({c.stored}).Build());
    EXPECT_EQ(t->columns()[0].name, c.shown);
    EXPECT_EQ(ReadAll(*t).at(0).at(0), c.shown);
  }
}

TEST(DbaseCodePages, LanguageDriverTableCoversTheCyrillicAndJapaneseIds) {
  using engine::dbase::CodePageOfLanguageDriver;
  EXPECT_EQ(CodePageOfLanguageDriver(0x26), 866);
  EXPECT_EQ(CodePageOfLanguageDriver(0x65), 866);
  EXPECT_EQ(CodePageOfLanguageDriver(0xC9), 1251);
  EXPECT_EQ(CodePageOfLanguageDriver(0x96), 10007);
  EXPECT_EQ(CodePageOfLanguageDriver(0x13), 932);
  EXPECT_EQ(CodePageOfLanguageDriver(0x7B), 932);
  EXPECT_EQ(CodePageOfLanguageDriver(0x57), 1252);
  EXPECT_EQ(CodePageOfLanguageDriver(0x64), 852);
  // 0 stands for no known code page, both for a missing mark and for an id the table does not
  // hold.
  EXPECT_EQ(CodePageOfLanguageDriver(0x00), 0);
  EXPECT_EQ(CodePageOfLanguageDriver(0xF0), 0);
}

}  // namespace
