// Field values of Paradox tables: one single-field table per case, built in
// memory, read back through the reader.
#include <gtest/gtest.h>

#include "tests/support/px_builder.h"

namespace px = testing_support::px;
using engine::BlobSubtype;
using engine::ColumnKind;

namespace {

// One row of the big table test. The type and size go into the field's descriptor, raw is the
// whole record, so its length has to fit the size, and expected is the text px::Show gives for the
// value that was read.
struct ValueCase {
  const char* what;
  uint8_t type;
  uint8_t size;
  px::Bytes raw;
  const char* expected;
};

// Writes a table of one field and one record, opens it from memory and returns the first value as
// text. Companion files are keyed by their extension, such as ".MB"; with the defaults the table
// stands alone and is opened with plain options.
std::string ReadOne(uint8_t type, uint8_t size, const px::Bytes& raw,
                    std::map<std::string, px::Bytes> companions = {},
                    const engine::OpenOptions& options = {}) {
  px::FileSpec spec;
  spec.fields = {{type, size, "F"}};
  spec.records = {raw};
  auto table = px::Open(px::Build(spec), std::move(companions), options);
  auto cursor = table->OpenCursor(std::nullopt);
  EXPECT_TRUE(cursor->Next());
  return px::Show(cursor->Get(0));
}

// A BCD field is 17 bytes: one leading byte, then 16 bytes of two digits each, which makes 32
// digits.
const std::string kZeros32(32, '0');
// Pads on the left to 32 digits: for "123" it takes 29 zeros and appends the tail. A tail longer
// than 32 characters makes substr throw.
std::string Digits(const std::string& tail) { return kZeros32.substr(tail.size()) + tail; }

// Null is a matter of the stored bytes, not of the number: px::Short(0) reads as "0", while two
// zero bytes read as null. Dates and times outside their range also read as null instead of
// failing.
TEST(ParadoxValues, EveryTypeDecodesAndAllZeroIsNull) {
  // Dates count days with 0001-01-01 as day 1, and timestamps count milliseconds on the same
  // scale: 1970-01-01 is day 719163, and 719163 * 86400000 is the 62135683200000 used below.
  // Adding 9999.6 rounds to 10000 ms and shows ten seconds, while 2.5 goes to the even 2. A time
  // must stay below 86400000, the length of a day.
  const std::vector<ValueCase> cases = {
      {"alpha", 0x01, 8, px::Alpha("abc", 8), "'abc'"},
      {"alpha ends at NUL", 0x01, 6, px::Bytes{'a', 'b', 0, 'x', 'y', 0}, "'ab'"},
      {"alpha full width", 0x01, 3, px::Alpha("xyz", 3), "'xyz'"},
      {"alpha blank", 0x01, 4, px::Blank(4), "null"},
      {"short", 0x03, 2, px::Short(-32767), "-32767"},
      {"short zero is not blank", 0x03, 2, px::Short(0), "0"},
      {"short blank", 0x03, 2, px::Blank(2), "null"},
      {"long", 0x04, 4, px::Long(2147483647), "2147483647"},
      {"long negative", 0x04, 4, px::Long(-40), "-40"},
      {"long blank", 0x04, 4, px::Blank(4), "null"},
      {"autoinc", 0x16, 4, px::Long(7), "7"},
      {"number", 0x06, 8, px::Double(-1.387), "-1.387"},
      {"number zero", 0x06, 8, px::Double(0.0), "0"},
      {"number blank", 0x06, 8, px::Blank(8), "null"},
      {"currency", 0x05, 8, px::Double(13.002), "13.002000000000001"},
      {"date", 0x02, 4, px::DateOf(1996, 5, 4), "1996-05-04"},
      {"date first day", 0x02, 4, px::Long(1), "0001-01-01"},
      {"date last day", 0x02, 4, px::DateOf(9999, 12, 31), "9999-12-31"},
      {"date before year 1", 0x02, 4, px::Long(-366), "null"},
      {"date after 9999", 0x02, 4, px::Long(px::DayNumber(9999, 12, 31) + 1), "null"},
      {"date blank", 0x02, 4, px::Blank(4), "null"},
      {"time", 0x14, 4, px::TimeOf(4212000), "01:10:12.000"},
      {"time midnight", 0x14, 4, px::TimeOf(0), "00:00:00.000"},
      {"time past the day", 0x14, 4, px::TimeOf(86400000), "null"},
      {"timestamp", 0x15, 8, px::TimestampOf(62135683200000.0 + 3600000.0 + 1000.0),
       "1970-01-01 01:00:01.000"},
      {"timestamp rounds to the millisecond", 0x15, 8, px::TimestampOf(62135683200000.0 + 9999.6),
       "1970-01-01 00:00:10.000"},
      {"timestamp half to even", 0x15, 8, px::TimestampOf(62135683200000.0 + 2.5), "1970-01-01 00:00:00.002"},
      {"timestamp before year 1", 0x15, 8, px::TimestampOf(-86400000.0 * 366), "null"},
      {"timestamp blank", 0x15, 8, px::Blank(8), "null"},
      {"logical false", 0x09, 1, px::Logical(false), "false"},
      {"logical true", 0x09, 1, px::Logical(true), "true"},
      {"logical other byte is true", 0x09, 1, px::Bytes{0x82}, "true"},
      {"logical blank", 0x09, 1, px::Blank(1), "null"},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the label tells
  // which one failed.
  for (const ValueCase& c : cases) {
    EXPECT_EQ(ReadOne(c.type, c.size, c.raw), c.expected) << c.what;
  }
}

// Every one of the 32 digits is shown, leading zeros included, with the point set before the last
// decimals digits. Two decimals leave 30 digits in front of the point; 32 decimals leave none, so
// the text starts with the point.
TEST(ParadoxValues, BcdKeepsItsDigitsExactly) {
  struct Case {
    const char* what;
    px::Bytes raw;
    // Goes into the descriptor as the field's size, since for this type the size byte gives the
    // decimals and not the 17 bytes stored.
    uint8_t decimals;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"positive", px::Bcd(false, Digits("123"), 2), 2, "000000000000000000000000000001.23"},
      {"negative", px::Bcd(true, Digits("123"), 2), 2, "-000000000000000000000000000001.23"},
      {"zero is a value", px::Bcd(false, kZeros32, 2), 2, "000000000000000000000000000000.00"},
      {"no decimals", px::Bcd(false, Digits("40"), 0), 0, "00000000000000000000000000000040"},
      {"32 decimals", px::Bcd(false, "12300000000000000000000000000000", 32), 32,
       ".12300000000000000000000000000000"},
      {"blank as zero byte", px::Blank(17), 2, "null"},
      {"blank as bare decimals",
       [] {
         px::Bytes b(17, 0);
         // Only the number of decimals is set here. The digits of a blank and of a stored zero are
         // alike, so the leading byte has to tell them apart.
         b[0] = 0x06;
         return b;
       }(),
       6, "null"},
      {"noise nibbles kept",
       [] {
         auto b = px::Bcd(false, kZeros32, 4);
         // The last byte holds digits 31 and 32. A and B are no decimal digits, so each shows as
         // '?', and the 30 zeros before them stay as they are.
         b[16] = 0xAB;
         return b;
       }(),
       4, "0000000000000000000000000000.00??"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadOne(0x17, c.decimals, c.raw), c.expected) << c.what;
  }
}

// Without memo texts a blob shows only as data or null, so these cases test whether its pointer
// and length lead to something real.
TEST(ParadoxValues, BlobHoldsDataByItsPointer) {
  px::MbBuilder mb;
  const uint32_t single = mb.AddSingle(std::string(3000, 'x'));
  // Both entries share a block, and sub holds a locator for each, in the order given. Their
  // lengths, 15 and 40, must be repeated exactly in the fields below.
  const auto sub = mb.AddSuballocated({"short memo text", std::string(40, 'y')});
  // Copies the builder's bytes, so it has to come after the blobs are added.
  const std::map<std::string, px::Bytes> with_mb = {{".MB", mb.bytes()}};
  struct Case {
    const char* what;
    px::Bytes raw;
    bool mb_present;
    const char* expected;
  };
  // A pointer counts only if its length agrees with the .mb: 2999 for the block of 3000 or 16 for
  // the entry of 15 gives null. The low byte of a locator picks the entry, so replacing that of
  // sub[0] with 5 asks for one that was never added. The last case repeats the pointer past the
  // end, but with no .mb to check against its length of 10 is enough for data.
  const std::vector<Case> cases = {
      {"all-zero pointer", px::Blank(20), true, "null"},
      {"text in the leader", px::BlobField(20, "tiny", 0, 4), true, "data"},
      {"own block", px::BlobField(20, "xxxxxxxxxx", single, 3000), true, "data"},
      {"suballocated entry", px::BlobField(20, "short memo", sub[0], 15), true, "data"},
      {"second entry", px::BlobField(20, "yyyyyyyyyy", sub[1], 40), true, "data"},
      {"length disagrees with the block", px::BlobField(20, "", single, 2999), true, "null"},
      {"entry length disagrees", px::BlobField(20, "", sub[0], 16), true, "null"},
      {"block past the end of the .mb", px::BlobField(20, "", 0x100000 | 0xFF, 10), true, "null"},
      {"locator into the .mb header", px::BlobField(20, "", 0x0000FF, 10), true, "null"},
      {"unused entry", px::BlobField(20, "", (sub[0] & ~0xFFu) | 5, 10), true, "null"},
      {"no .mb: the length decides", px::BlobField(20, "", 0x100000 | 0xFF, 10), false, "data"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadOne(0x0C, 20, c.raw, c.mb_present ? with_mb : std::map<std::string, px::Bytes>{}),
              c.expected)
        << c.what;
  }
  // A blob field too short for its pointer holds nothing that can be found.
  EXPECT_EQ(ReadOne(0x0D, 4, px::Bytes{1, 2, 3, 4}), "null");
}

// With memo texts a memo gives its text from the record's leader or the .mb,
// without the NULs and blanks after it, and a formatted memo the text part of
// Paradox's layout (a blob without it, as other writers store one, whole).
TEST(ParadoxValues, MemoTextsFromTheLeaderAndTheMb) {
  // A formatted memo: 3 sections, the text's length, two (type, length) pairs, the text.
  std::string formatted("\x03\0\0\0\x06\0\0\0\x0A\0\x04\0\0\0\x02\0\x02\0\0\0a\r\nb!\0wxyzuv", 32);
  px::MbBuilder mb;
  // The length of 8 is given so that the string keeps its closing NULs; the block is 2990 + 8 =
  // 2998 bytes. Reading drops the blank and the two NULs but keeps the line break before them.
  const uint32_t single = mb.AddSingle(std::string(2990, 'x') + std::string("end\r\n \0\0", 8));
  // The formatted memo has 20 bytes of header, 6 of text and sections of 4 and 2 bytes, 32 in all.
  // Its text loses the closing NUL and shows five characters.
  const auto sub = mb.AddSuballocated({"short memo text", formatted, "plain formatted"});
  const std::map<std::string, px::Bytes> with_mb = {{".MB", mb.bytes()}};
  engine::OpenOptions options;
  // With this set, a memo that is empty or whose pointer fails its check gives an empty text where
  // it gave null before. A binary blob still shows as data.
  options.memo_texts = true;
  struct Case {
    const char* what;
    uint8_t type;
    px::Bytes raw;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"all-zero pointer", 0x0C, px::Blank(20), "''"},
      {"text in the leader", 0x0C, px::BlobField(20, "tiny  ", 0, 6), "'tiny'"},
      {"own block", 0x0C, px::BlobField(20, "xxxxxxxxxx", single, 2998),
       "'" + std::string(2990, 'x') + "end\r\n'"},
      {"suballocated entry", 0x0C, px::BlobField(20, "short memo", sub[0], 15), "'short memo text'"},
      {"length disagrees with the block", 0x0C, px::BlobField(20, "", single, 2999), "''"},
      {"formatted memo's text", 0x0E, px::BlobField(20, "", sub[1], 32), "'a\r\nb!'"},
      {"formatted memo of another writer", 0x0E, px::BlobField(20, "", sub[2], 15), "'plain formatted'"},
      {"binary blob", 0x0D, px::BlobField(20, "", sub[0], 15), "data"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadOne(c.type, 20, c.raw, with_mb, options), c.expected) << c.what;
  }
  // Without the .mb a memo that is not in its record keeps holding data, and
  // the opening says why.
  px::FileSpec spec;
  spec.fields = {{0x0C, 20, "M"}};
  // The first memo lies in the .MB and the second wholly in its record, so the missing file costs
  // only the first its text.
  spec.records = {px::BlobField(20, "", single, 2998), px::BlobField(20, "tiny", 0, 4)};
  auto table = px::Open(px::Build(spec), {}, options);
  auto cursor = table->OpenCursor(std::nullopt);
  EXPECT_EQ(px::Column(*cursor, 0), (std::vector<std::string>{"data", "'tiny'"}));
  EXPECT_EQ(table->warnings(), (std::vector<std::string>{
                                   "the blob file (.MB) is missing: memos not held in their records show as "
                                   "\"(MEMO)\""}));
  // Without memo texts that is no news.
  EXPECT_EQ(px::Open(px::Build(spec))->warnings(), std::vector<std::string>{});
}

TEST(ParadoxValues, BytesAreDataUnlessAllZero) {
  EXPECT_EQ(ReadOne(0x18, 4, px::Bytes{0, 0, 0, 1}), "data");
  EXPECT_EQ(ReadOne(0x18, 4, px::Blank(4)), "null");
}

TEST(ParadoxValues, ColumnKindsFollowTheStoredType) {
  struct Case {
    uint8_t type;
    uint8_t size;
    ColumnKind kind;
    BlobSubtype subtype;
    int scale;
  };
  // The kind depends on type and size together, which is why 0x04 appears twice, once with a size
  // it cannot have. For 0x17 the size of 6 becomes the scale.
  const std::vector<Case> cases = {
      {0x01, 12, ColumnKind::kText, BlobSubtype::kOther, 0},
      {0x02, 4, ColumnKind::kDate, BlobSubtype::kOther, 0},
      {0x03, 2, ColumnKind::kInt16, BlobSubtype::kOther, 0},
      {0x04, 4, ColumnKind::kInt32, BlobSubtype::kOther, 0},
      {0x05, 8, ColumnKind::kMoney, BlobSubtype::kOther, 0},
      {0x06, 8, ColumnKind::kFloat, BlobSubtype::kOther, 0},
      {0x09, 1, ColumnKind::kLogical, BlobSubtype::kOther, 0},
      {0x0C, 11, ColumnKind::kBlob, BlobSubtype::kMemo, 0},
      {0x0D, 10, ColumnKind::kBlob, BlobSubtype::kBinary, 0},
      {0x0E, 10, ColumnKind::kBlob, BlobSubtype::kFmtMemo, 0},
      {0x0F, 10, ColumnKind::kBlob, BlobSubtype::kParadoxOle, 0},
      {0x10, 10, ColumnKind::kBlob, BlobSubtype::kGraphic, 0},
      {0x14, 4, ColumnKind::kTime, BlobSubtype::kOther, 0},
      {0x15, 8, ColumnKind::kTimestamp, BlobSubtype::kOther, 0},
      {0x16, 4, ColumnKind::kAutoInc, BlobSubtype::kOther, 0},
      {0x17, 6, ColumnKind::kBcd, BlobSubtype::kOther, 6},
      {0x18, 16, ColumnKind::kBytes, BlobSubtype::kOther, 0},
      {0x07, 4, ColumnKind::kUnsupported, BlobSubtype::kOther, 0},
      {0x04, 2, ColumnKind::kUnsupported, BlobSubtype::kOther, 0},  // a Long must be 4 bytes
  };
  // All types go into one table without records, as only the columns are looked at. An unsupported
  // field still gets its column, which keeps the positions equal to those of the cases.
  px::FileSpec spec;
  for (const Case& c : cases)
    spec.fields.push_back({c.type, c.size, "F" + std::to_string(spec.fields.size())});
  auto table = px::Open(px::Build(spec));
  // The loop pairs columns with cases by position, so a different count has to end the test here.
  ASSERT_EQ(table->columns().size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const engine::Column& col = table->columns()[i];
    EXPECT_EQ(col.kind, cases[i].kind) << "type " << int(cases[i].type);
    // The subtype is compared for blobs only; kOther in the other rows is a filler.
    if (col.kind == ColumnKind::kBlob) {
      EXPECT_EQ(col.subtype, cases[i].subtype) << "type " << int(cases[i].type);
    }
    EXPECT_EQ(col.scale, cases[i].scale) << "type " << int(cases[i].type);
  }
  EXPECT_EQ(table->columns()[0].size, 12);
}

}  // namespace
