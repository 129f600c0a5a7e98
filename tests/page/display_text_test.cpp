/*
 * Checks how page::AppendDisplayText turns a table field and its value into the text of a page
 * cell. The field's class, and for blobs the subtype, picks the format, while
 * page::DisplaySettings supplies the regional values and the choice to escape HTML characters. The
 * tests go from integers and strings through regional formats, nulls and blob names to escaping,
 * memo line breaks and UTF-8 separators. Field, DisplayText and Text shorten the calls; tests that
 * need escaping or text already in the output call AppendDisplayText themselves.
 */
#include "page/display_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "page/display_html.h"

namespace {

using engine::BlobSubtype;
using table::FieldClass;
using table::TField;
using table::Value;

TField Field(FieldClass c, BlobSubtype subtype = BlobSubtype::kOther) { return TField("F", c, subtype, 0); }

std::string DisplayText(const TField& f, const Value& v, const ports::RegionalSettings& r) {
  std::string out;
  page::AppendDisplayText(f, v, page::DisplaySettings(r), out);
  return out;
}

std::string Text(FieldClass c, const Value& v, const ports::RegionalSettings& r = {}) {
  // The subtype stays kOther here, so blob classes with a subtype of their own go through
  // DisplayText instead.
  return DisplayText(Field(c), v, r);
}

TEST(DisplayText, IntegerClassesReadTheirOwnWidth) {
  // A value arrives as 64 bits and the class decides how many count and whether they are signed:
  // 65535 is 0xFFFF, which a word field shows as 65535 and a smallint field as -1.
  const struct {
    FieldClass c;
    int64_t value;
    const char* text;
  } cases[] = {
      {FieldClass::TWordField, 65535, "65535"},
      {FieldClass::TWordField, -1, "65535"},  // the same bits, however they arrive
      {FieldClass::TSmallintField, 65535, "-1"},
      {FieldClass::TSmallintField, -32768, "-32768"},
      {FieldClass::TIntegerField, 0xFFFFFFFF, "-1"},
      {FieldClass::TIntegerField, 2147483647, "2147483647"},
      {FieldClass::TAutoIncField, 1, "1"},
      {FieldClass::TLargeintField, std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
      {FieldClass::TLargeintField, 0, "0"},
      {FieldClass::TLargeintField, 1000000, "1000000"},  // no group separators
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(c.c, Value::Integer(c.value)), c.text) << table::FieldClassName(c.c) << " " << c.value;
  }
}

TEST(DisplayText, TextEndsAtItsFirstNul) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the length of the literal, three here; a plain C string would already end
  // at the NUL and the cut would go untested.
  EXPECT_EQ(Text(FieldClass::TStringField, Value::Text("a\0b"sv)), "a");
  EXPECT_EQ(Text(FieldClass::TStringField, Value::Text(" "sv)), " ");  // a blank is not empty
  EXPECT_EQ(Text(FieldClass::TStringField, Value::Text("  x  "sv)), "  x  ");
  EXPECT_EQ(Text(FieldClass::TStringField, Value::Text("\0abc"sv)), "");
  EXPECT_EQ(Text(FieldClass::TStringField, Value::Text("\xC0\xFF"sv)), "\xC0\xFF");
}

TEST(DisplayText, EachClassTakesItsFormat) {
  ports::RegionalSettings r;
  r.decimal_separator = ",";
  r.currency_symbol = "$";
  r.currency_decimals = 2;
  r.short_date_format = "dd/mm/yyyy";
  r.date_separator = ".";
  engine::Decimal bcd;
  bcd.count = 3;
  bcd.scale = 1;
  bcd.digits = {1, 2, 5};
  EXPECT_EQ(Text(FieldClass::TFloatField, Value::Float(12.5), r), "12,5");
  EXPECT_EQ(Text(FieldClass::TCurrencyField, Value::Float(12.5), r), "$12,50");
  EXPECT_EQ(Text(FieldClass::TBCDField, Value::OfDecimal(bcd), r), "12,5");
  EXPECT_EQ(Text(FieldClass::TBooleanField, Value::Logical(true), r), "True");
  EXPECT_EQ(Text(FieldClass::TBooleanField, Value::Logical(false), r), "False");
  EXPECT_EQ(Text(FieldClass::TDateField, Value::OfDate({2005, 3, 7}), r), "07.03.2005");
  // A time field shows midnight in full, whereas a timestamp at midnight drops the time; 1000
  // milliseconds bring it back as 12:00:01 am.
  EXPECT_EQ(Text(FieldClass::TTimeField, Value::OfTime(0), r), "12:00:00 am");
  EXPECT_EQ(Text(FieldClass::TDateTimeField, Value::OfTimestamp({2005, 3, 7}, 0), r), "07.03.2005");
  EXPECT_EQ(Text(FieldClass::TDateTimeField, Value::OfTimestamp({2005, 3, 7}, 1000), r),
            "07.03.2005 12:00:01 am");
}

TEST(DisplayText, NullIsEmptyButForBytesAndBlobs) {
  for (FieldClass c :
       {FieldClass::TStringField, FieldClass::TSmallintField, FieldClass::TWordField,
        FieldClass::TIntegerField, FieldClass::TAutoIncField, FieldClass::TLargeintField,
        FieldClass::TFloatField, FieldClass::TCurrencyField, FieldClass::TBCDField, FieldClass::TBooleanField,
        FieldClass::TDateField, FieldClass::TTimeField, FieldClass::TDateTimeField}) {
    // An empty text keeps an absent value apart from 0, False or midnight.
    EXPECT_EQ(Text(c, Value::Null()), "") << table::FieldClassName(c);
  }
}

TEST(DisplayText, KindNamesOfBytesAndBlobs) {
  // The letter case carries the meaning: mixed case for a null, capitals for data. Within
  // TBlobField and TMemoField the subtype picks the name, so a TMemoField of kHugeText reads
  // HugeClob, and a TBlobField of kOther falls back to Blob.
  const struct {
    FieldClass c;
    BlobSubtype subtype;
    const char* empty;
    const char* data;
  } cases[] = {
      {FieldClass::TBytesField, BlobSubtype::kOther, "(Bytes)", "(BYTES)"},
      {FieldClass::TVarBytesField, BlobSubtype::kOther, "(VarBytes)", "(VARBYTES)"},
      {FieldClass::TMemoField, BlobSubtype::kMemo, "(Memo)", "(MEMO)"},
      {FieldClass::TMemoField, BlobSubtype::kHugeText, "(HugeClob)", "(HUGECLOB)"},
      {FieldClass::TGraphicField, BlobSubtype::kGraphic, "(Graphic)", "(GRAPHIC)"},
      {FieldClass::TBlobField, BlobSubtype::kBinary, "(Blob)", "(BLOB)"},
      {FieldClass::TBlobField, BlobSubtype::kFmtMemo, "(FmtMemo)", "(FMTMEMO)"},
      {FieldClass::TBlobField, BlobSubtype::kParadoxOle, "(ParadoxOle)", "(PARADOXOLE)"},
      {FieldClass::TBlobField, BlobSubtype::kDBaseOle, "(dBaseOle)", "(DBASEOLE)"},
      {FieldClass::TBlobField, BlobSubtype::kTypedBinary, "(TypedBinary)", "(TYPEDBINARY)"},
      {FieldClass::TBlobField, BlobSubtype::kHugeBinary, "(HugeBlob)", "(HUGEBLOB)"},
      {FieldClass::TBlobField, BlobSubtype::kOther, "(Blob)", "(BLOB)"},
  };
  const ports::RegionalSettings r;
  for (const auto& c : cases) {
    const TField f = Field(c.c, c.subtype);
    EXPECT_EQ(DisplayText(f, Value::Null(), r), c.empty);
    EXPECT_EQ(DisplayText(f, Value::Data(), r), c.data);
  }
}

TEST(DisplayText, AppendsToTheCallersText) {
  std::string out = "<td>";
  const page::DisplaySettings settings({});
  page::AppendDisplayText(Field(FieldClass::TIntegerField), Value::Integer(-7), settings, out);
  // A null string adds nothing, so the memo name follows the integer directly.
  page::AppendDisplayText(Field(FieldClass::TStringField), Value::Null(), settings, out);
  page::AppendDisplayText(Field(FieldClass::TMemoField, BlobSubtype::kMemo), Value::Data(), settings, out);
  EXPECT_EQ(out, "<td>-7(MEMO)");
}

TEST(DisplayText, EscapingTakesTheFourCharactersOfEveryCellOnly) {
  // The four are &, <, > and the double quote; the apostrophe in the second case stays as it is.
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
    page::display::AppendEscaped(text, out);
    EXPECT_EQ(out, "x" + escaped);
    out = "<td>";
    // The same text must come out of a string field when the settings ask for escaping, with the
    // tag already in the output left alone.
    page::AppendDisplayText(Field(FieldClass::TStringField), Value::Text(text),
                            page::DisplaySettings({}, true), out);
    EXPECT_EQ(out, "<td>" + escaped);
  }
  // The regional texts in a cell are the cell's: a currency sign "<$>" too.
  ports::RegionalSettings r;
  r.currency_symbol = "<$>";
  std::string out;
  page::AppendDisplayText(Field(FieldClass::TCurrencyField), Value::Float(1), page::DisplaySettings(r, true),
                          out);
  // Escaping covers the whole formatted text, symbol included; without decimals set, 1 shows as a
  // bare digit.
  EXPECT_EQ(out, "&lt;$&gt;1");
}

// A memo read with its text shows it, each line break as <br>; escaping takes
// the text between them, never the <br> the page puts in.
TEST(DisplayText, MemoTextsKeepTheirLinesAsBreaks) {
  // CR LF counts as one break, a lone CR or LF as one each.
  const struct {
    const char* text;
    bool escape;
    const char* shown;
  } cases[] = {
      {"one line", false, "one line"},
      {"a\r\nb\rc\nd", false, "a<br>b<br>c<br>d"},
      {"a\n\r\nb", false, "a<br><br>b"},  // LF, then CR LF: two breaks
      {"\r\nlead and tail\n", false, "<br>lead and tail<br>"},
      {"<i>x</i> & y\r\nz", false, "<i>x</i> & y<br>z"},
      {"<i>x</i> & y\r\nz", true, "&lt;i&gt;x&lt;/i&gt; &amp; y<br>z"},
  };
  for (const auto& c : cases) {
    for (const BlobSubtype subtype : {BlobSubtype::kMemo, BlobSubtype::kFmtMemo}) {
      // kFmtMemo comes with TBlobField and kMemo with TMemoField; both must show a text value
      // alike.
      const TField f =
          Field(subtype == BlobSubtype::kMemo ? FieldClass::TMemoField : FieldClass::TBlobField, subtype);
      std::string out;
      page::AppendDisplayText(f, Value::Text(c.text), page::DisplaySettings({}, c.escape), out);
      EXPECT_EQ(out, c.shown) << c.text;
    }
  }
}

// In UTF-8 a one-character regional value is one character, whatever its bytes.
TEST(DisplayText, Utf8RegionalValuesKeepWholeCharacters) {
  ports::RegionalSettings r;
  r.utf8 = true;
  r.decimal_separator = ",";
  r.thousands_separator = "\u202F";  // narrow no-break space
  r.currency_symbol = "\u20BD";      // rouble sign
  r.currency_decimals = 2;
  r.positive_currency_format = 3;
  r.date_separator = "\u00B7x";  // one character of two bytes, then one more
  r.short_date_format = "dd/mm/yyyy";
  EXPECT_EQ(Text(FieldClass::TCurrencyField, Value::Float(1234567.5), r), "1\u202F234\u202F567,50 \u20BD");
  // The x behind the middle dot is dropped, since a date separator is one character.
  EXPECT_EQ(Text(FieldClass::TDateField, Value::OfDate({2005, 3, 7}), r), "07\u00B703\u00B72005");
  r.decimal_separator = "\u066B";  // Arabic decimal separator
  EXPECT_EQ(Text(FieldClass::TFloatField, Value::Float(-0.25), r), "-0\u066B25");
  // In Windows-1251 the same bytes are characters of one byte each.
  r.utf8 = false;
  r.decimal_separator = "\xD0\x9F";
  // With utf8 off the separator is cut to its first byte, 0xD0. The expected literal is split
  // because a hex escape would otherwise take the following 5 as one more digit.
  EXPECT_EQ(Text(FieldClass::TFloatField, Value::Float(2.5), r),
            "2\xD0"
            "5");
}

}  // namespace
