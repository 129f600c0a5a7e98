/*
 * Checks two steps in turning engine columns into fields. FieldClassOf picks a class from a
 * column's kind, size and blob subtype, or none when the column gets no field; UniqueNames hands
 * out names that differ by more than letter case. The order of names matters in the second step,
 * since each result depends on the names given before it.
 */
#include "table/field_kinds.h"

#include <gtest/gtest.h>

namespace {

using engine::BlobSubtype;
using engine::ColumnKind;
using table::FieldClass;

// Only the blob cases pass a subtype; the others rely on the default.
engine::Column Col(ColumnKind kind, int size, BlobSubtype subtype = BlobSubtype::kOther) {
  engine::Column c;
  c.kind = kind;
  c.size = size;
  c.subtype = subtype;
  return c;
}

TEST(FieldClassOf, GivesEachKindItsClassAndDropsColumnsWithoutField) {
  struct Case {
    engine::Column column;
    std::optional<FieldClass> field_class;
  };
  // Size is part of the rule: a kInt16 of 2 bytes gives a smallint field, while 1 or 4 bytes give
  // none, and text or bytes of size 0 are dropped. A blob of size 0 still gets its field.
  const Case cases[] = {
      {Col(ColumnKind::kText, 10), FieldClass::TStringField},
      {Col(ColumnKind::kText, 0), std::nullopt},
      {Col(ColumnKind::kInt16, 2), FieldClass::TSmallintField},
      {Col(ColumnKind::kInt16, 4), std::nullopt},
      {Col(ColumnKind::kInt16, 1), std::nullopt},
      {Col(ColumnKind::kUInt16, 2), FieldClass::TWordField},
      {Col(ColumnKind::kUInt16, 4), std::nullopt},
      {Col(ColumnKind::kInt32, 4), FieldClass::TIntegerField},
      {Col(ColumnKind::kAutoInc, 4), FieldClass::TAutoIncField},
      {Col(ColumnKind::kInt64, 8), FieldClass::TLargeintField},
      {Col(ColumnKind::kFloat, 8), FieldClass::TFloatField},
      {Col(ColumnKind::kMoney, 8), FieldClass::TCurrencyField},
      {Col(ColumnKind::kBcd, 17), FieldClass::TBCDField},
      {Col(ColumnKind::kLogical, 1), FieldClass::TBooleanField},
      {Col(ColumnKind::kDate, 4), FieldClass::TDateField},
      {Col(ColumnKind::kTime, 4), FieldClass::TTimeField},
      {Col(ColumnKind::kTimestamp, 8), FieldClass::TDateTimeField},
      {Col(ColumnKind::kBytes, 5), FieldClass::TBytesField},
      {Col(ColumnKind::kBytes, 0), std::nullopt},
      {Col(ColumnKind::kVarBytes, 5), FieldClass::TVarBytesField},
      {Col(ColumnKind::kVarBytes, 0), std::nullopt},
      {Col(ColumnKind::kBlob, 10, BlobSubtype::kMemo), FieldClass::TMemoField},
      {Col(ColumnKind::kBlob, 10, BlobSubtype::kHugeText), FieldClass::TMemoField},
      {Col(ColumnKind::kBlob, 10, BlobSubtype::kGraphic), FieldClass::TGraphicField},
      {Col(ColumnKind::kBlob, 10, BlobSubtype::kFmtMemo), FieldClass::TBlobField},
      {Col(ColumnKind::kBlob, 0, BlobSubtype::kDBaseOle), FieldClass::TBlobField},
      {Col(ColumnKind::kUnsupported, 4), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table::FieldClassOf(c.column), c.field_class)
        << "kind " << static_cast<int>(c.column.kind) << " size " << c.column.size;
  }
}

TEST(UniqueNames, RenamesAgainstTheFinalNamesOfEarlierFields) {
  using base::TextEncoding;
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> fields;
    TextEncoding encoding = TextEncoding::kWindows1251;
  };
  // For A, a, A the second name becomes a_1; the third finds A_1 taken by a_1, as case does not
  // count, and settles on A_2. For NAME, name, NAME_1 the last one clashes with the name_1 just
  // given out and becomes NAME_1_1.
  const Case cases[] = {
      {{"Name", "NAME"}, {"Name", "NAME_1"}},
      {{"NAME", "name", "NAME_1"}, {"NAME", "name_1", "NAME_1_1"}},
      {{"A", "a", "A"}, {"A", "a_1", "A_2"}},
      {{"A_1", "A", "a"}, {"A_1", "A", "a_2"}},
      {{"\xC8\xCC\xDF", "\xE8\xEC\xFF"}, {"\xC8\xCC\xDF", "\xE8\xEC\xFF_1"}},  // ИМЯ, имя
      {{"\xA8", "\xB8"}, {"\xA8", "\xB8_1"}},                                  // Ё, ё
      {{"ID", "CITY"}, {"ID", "CITY"}},
      // In UTF-8: ИМЯ and имя, Greek ΟΝΟΜΑ and όνομα stay apart by their accent,
      // ΟΝΟΜΑ and ονομα do not; Straße and STRASSE stay apart.
      {{"ИМЯ", "имя"}, {"ИМЯ", "имя_1"}, TextEncoding::kUtf8},
      {{"ΟΝΟΜΑ", "όνομα", "ονομα"}, {"ΟΝΟΜΑ", "όνομα", "ονομα_1"}, TextEncoding::kUtf8},
      {{"Straße", "STRASSE", "STRAẞE"}, {"Straße", "STRASSE", "STRAẞE_1"}, TextEncoding::kUtf8},
      {{"ÉTÉ", "été"}, {"ÉTÉ", "été_1"}, TextEncoding::kUtf8},
  };
  for (const auto& c : cases) {
    // A new object for each case, because it remembers the names taken and compares them in its
    // encoding.
    table::UniqueNames names(c.encoding);
    std::vector<std::string> got;
    for (const auto& n : c.names) got.push_back(names.Take(n));
    EXPECT_EQ(got, c.fields);
  }
}

TEST(UniqueNames, ThousandsOfRepeatsOfOneNameStayFastAndDistinct) {
  // A damaged header can name every one of its fields alike; naming them must
  // not cost a pass over all earlier names per suffix tried.
  table::UniqueNames names;
  names.Take("a_5");
  std::string last;
  // Both spellings count as one name. Turn 0 gets the plain name, turns 1 to 4 get suffixes 1 to
  // 4, and turn 5 has to skip the taken 5. From there turn i gets i + 1, so turn 19999, an odd one
  // asking for A, ends at A_20000.
  for (int i = 0; i < 20000; ++i) last = names.Take(i % 2 ? "A" : "a");
  EXPECT_EQ(last, "A_20000");  // a_5 was taken first, so one suffix more
}

}  // namespace
