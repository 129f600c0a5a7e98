/*
 * Opens delimited and fixed-width text tables together with their schema and checks the columns,
 * the record counts, the converted values and the errors. Most tests keep both files in memory:
 * Open pairs the data with a schema, and Walk reads all records through a cursor and turns each
 * value into a string, so that a whole table is compared at once. The last test goes through the
 * engine and real files instead, because finding the schema on disk is what it checks.
 */
#include "engine/text/text_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/io/byte_source.h"
#include "engine/io/sibling_files.h"
#include "tests/support/scratch_dir.h"

namespace {

using engine::ColumnKind;
using engine::Date;
using engine::EngineError;
using engine::TableSource;
using engine::Value;
using engine::ValueType;

std::vector<unsigned char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The schema is offered as the table's sibling under ".SCH". The path is the one that error texts
// are expected to name.
std::unique_ptr<TableSource> Open(const std::string& schema, const std::string& data) {
  const std::string path = "/t/CUSTOMER.TXT";
  return engine::text::OpenTextTable(engine::io::MemorySource(Bytes(data), path),
                                     engine::io::MemorySiblings(path, {{".SCH", Bytes(schema)}}));
}

// Every record as display-ready strings: "<null>", texts as they are, numbers
// and the rest in a short typed form.
std::vector<std::vector<std::string>> Walk(TableSource& t) {
  std::vector<std::vector<std::string>> rows;
  // Each call opens a cursor of its own and so starts at the first record.
  auto c = t.OpenCursor(std::nullopt);
  while (c->Next()) {
    std::vector<std::string> row;
    for (std::size_t i = 0; i < t.columns().size(); ++i) {
      const Value v = c->Get(i);
      switch (v.type) {
        case ValueType::kNull: row.push_back("<null>"); break;
        case ValueType::kText: row.emplace_back(v.text); break;
        case ValueType::kInteger: row.push_back("i" + std::to_string(v.integer)); break;
        // std::to_string writes six decimals, so 12.25 becomes "f12.250000".
        case ValueType::kFloat: row.push_back("f" + std::to_string(v.real)); break;
        case ValueType::kLogical: row.push_back(v.logical ? "true" : "false"); break;
        // Month and day are not padded: 3 April 1994 is "1994-4-3".
        case ValueType::kDate:
          row.push_back(std::to_string(v.date.year) + "-" + std::to_string(v.date.month) + "-" +
                        std::to_string(v.date.day));
          break;
        // Milliseconds since midnight: 09:30 is 9.5 * 3600000 = 34200000.
        case ValueType::kTime: row.push_back("ms" + std::to_string(v.milliseconds)); break;
        case ValueType::kTimestamp:
          row.push_back(std::to_string(v.date.year) + "-" + std::to_string(v.date.month) + "-" +
                        std::to_string(v.date.day) + "+ms" + std::to_string(v.milliseconds));
          break;
        case ValueType::kData: row.push_back("<data>"); break;
        // Makes a value of an unexpected type show up as a mismatch.
        default: row.push_back("?"); break;
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// Each field gives width, decimals and offset. The fields adjoin at 0, 20, 50 and 56, and the last
// ends at 56 + 8 = 64, the length a line must have.
const char kFixedSchema[] =
    "[CUSTOMER]\r\nFiletype=Fixed\r\nCharSet=ascii\r\n"
    "Field1=Customer No,Float,20,04,00\r\nField2=Name,Char,30,00,20\r\n"
    "Field3=Visits,Number,6,00,50\r\nField4=First Contact,Date,08,00,56\r\n";

// Right-aligned numbers, left-aligned texts, as fixed files are written.
std::string FixedLine(std::string no, std::string name, std::string visits, std::string date) {
  // No argument may be longer than its field (20, 30, 6 and 8): the sizes are unsigned, so the
  // difference would wrap to a huge count.
  return std::string(20 - no.size(), ' ') + no + name + std::string(30 - name.size(), ' ') +
         std::string(6 - visits.size(), ' ') + visits + date + std::string(8 - date.size(), ' ') + "\r\n";
}

TEST(TextTable, FixedTable) {
  auto t = Open(kFixedSchema, FixedLine("1221.0000", "Kauai Dive Shoppe", "12", "04/03/94") +
                                  FixedLine("", "Unisco", "", "02/28/94") + "\r\n" +
                                  FixedLine("1351.0000", "", "99999", ""));
  const auto& cols = t->columns();
  ASSERT_EQ(cols.size(), 4u);
  EXPECT_EQ(cols[0].name, "Customer No");
  EXPECT_EQ(cols[0].kind, ColumnKind::kFloat);
  EXPECT_EQ(cols[0].scale, 4);
  EXPECT_EQ(cols[1].kind, ColumnKind::kText);
  EXPECT_EQ(cols[1].size, 30);
  EXPECT_EQ(cols[2].kind, ColumnKind::kInt16);
  // The size is that of the stored 16-bit integer, not the six characters of the field, and that
  // is why 99999, above 32767, comes out as null.
  EXPECT_EQ(cols[2].size, 2);
  EXPECT_EQ(cols[3].kind, ColumnKind::kDate);
  EXPECT_TRUE(t->indexes().empty());
  // The empty line is no record; blank fields are null, and so is a number the
  // 16-bit column cannot hold.
  EXPECT_EQ(t->exact_count(), 3);
  EXPECT_EQ(t->plain_count(), 3);
  // Dates are read month first, and the two-digit year 94 becomes 1994.
  const std::vector<std::vector<std::string>> want{
      {"f1221.000000", "Kauai Dive Shoppe", "i12", "1994-4-3"},
      {"<null>", "Unisco", "<null>", "1994-2-28"},
      {"f1351.000000", "<null>", "<null>", "<null>"},
  };
  EXPECT_EQ(Walk(*t), want);
}

TEST(TextTable, VaryingTable) {
  // The separators cut the line here, although the schema gives offsets as well. The lines try
  // doubled quotes, a separator within quotes, blanks after a closing quote, missing fields at the
  // end and values that do not fit their type.
  auto t = Open(
      "[CUSTOMER]\nFiletype=VARYING\nDelimiter=\"\nSeparator=,\nCharSet=ascii\n"
      "Field1=No,LongInt,9,00,00\nField2=Name,Char,14,00,9\nField3=Paid,Bool,1,00,19\n"
      "Field4=Since,TimeStamp,19,00,20\nField5=At,Time,8,00,39\nField6=Rate,LongInt,9,2,47\n",
      "1221,\"Kauai \"\"Dive\"\"\",T,04/03/1994 10:30:00,09:30,12.25\n"
      "1231,\"Unisco, Ltd.\"  ,F,1994-02-28\n"
      "1351,A much too long name,x,,,\n"
      ",\"\",,\"04/12/1994\",\"8:00 PM\",\"7\"\n"
      "-2147483649,\"unterminated, text\n");
  EXPECT_EQ(t->columns()[5].kind, ColumnKind::kFloat);  // a LONGINT with decimals
  // A text is cut to its width, so "A much too long name" keeps 14 characters. In the last line
  // the open quote runs to the end and takes the comma with it; the cut at 14 leaves a closing
  // blank, which is dropped. The number there is one below the 32-bit minimum and so null. An
  // empty quoted text is null too.
  const std::vector<std::vector<std::string>> want{
      {"i1221", "Kauai \"Dive\"", "true", "1994-4-3+ms37800000", "ms34200000", "f12.250000"},
      {"i1231", "Unisco, Ltd.", "false", "1994-2-28+ms0", "<null>", "<null>"},
      {"i1351", "A much too lon", "<null>", "<null>", "<null>", "<null>"},
      {"<null>", "<null>", "<null>", "1994-4-12+ms0", "ms72000000", "f7.000000"},
      {"<null>", "unterminated,", "<null>", "<null>", "<null>", "<null>"},
  };
  EXPECT_EQ(Walk(*t), want);
}

// Without a delimiter quotes are ordinary characters of the text. A line holding only the
// separator is a record of two nulls, unlike an empty line, which is no record.
TEST(TextTable, TabSeparatedWithoutDelimiter) {
  auto t = Open("[T]\nFILETYPE=VARYING\nDELIMITER=\nSEPARATOR=#9\nField1=A,CHAR,8\nField2=B,SHORT,4\n",
                "\"x\" y\t-3\n\t\n");
  EXPECT_EQ(Walk(*t), (std::vector<std::vector<std::string>>{{"\"x\" y", "i-3"}, {"<null>", "<null>"}}));
}

TEST(TextTable, CharsetConvertsTextsAndNames) {
  // "Имя" / "Иван" in the DOS Cyrillic code page, read as Windows-1251.
  auto t =
      Open("[T]\nFILETYPE=VARYING\nCHARSET=cyrr\nField1=\x88\xAC\xEF,CHAR,10\n", "\"\x88\xA2\xA0\xAD\"\n");
  EXPECT_EQ(t->columns()[0].name, "\xC8\xEC\xFF");
  EXPECT_EQ(Walk(*t), (std::vector<std::vector<std::string>>{{"\xC8\xE2\xE0\xED"}}));
}

TEST(TextTable, ShortFixedLineFailsWithFileAndLine) {
  auto t = Open(kFixedSchema, FixedLine("1221.0000", "Kauai Dive Shoppe", "12", "04/03/94") + "\n" +
                                  "           1231.0000Unisco\n");
  auto c = t->OpenCursor(std::nullopt);
  // The table opens and its first record reads normally; the error comes only when the cursor
  // reaches the short line.
  ASSERT_TRUE(c->Next());
  try {
    c->Next();
    FAIL() << "no error";
  } catch (const EngineError& e) {
    EXPECT_EQ(e.status(), engine::status::kCorruptFile);
    EXPECT_EQ(e.texts(), (std::vector<std::string>{"Corrupt file - other than header.",
                                                   "The line holds 26 characters; the fixed layout needs 64.",
                                                   "File: /t/CUSTOMER.TXT", "Line: 3"}));
  }
}

TEST(TextTable, CtrlZEndsTheDataOnlyAtTheEnd) {
  const std::string schema = "[T]\nFILETYPE=VARYING\nField1=A,CHAR,5\n";
  // As the last byte of the file, 0x1A adds no third record; within a line, as in the next check,
  // it stays part of the text.
  EXPECT_EQ(Open(schema, "a\r\nb\r\n\x1A")->exact_count(), 2);
  EXPECT_EQ(Walk(*Open(schema, "a\x1A\r\nb\r\n")), (std::vector<std::vector<std::string>>{{"a\x1A"}, {"b"}}));
}

// Empty data is a valid table with no records. A text table has no indexes, so asking for an order
// by one throws, even for number 0.
TEST(TextTable, NoIndexToOpen) {
  auto t = Open(kFixedSchema, "");
  EXPECT_EQ(t->exact_count(), 0);
  EXPECT_FALSE(t->OpenCursor(std::nullopt)->Next());
  EXPECT_THROW(t->OpenCursor(0), EngineError);
}

TEST(TextTable, MissingSchemaNamesWhereItShouldBe) {
  const std::string path = "/t/prices.txt";
  try {
    // There are no siblings at all here. The error names the schema's expected path, the table's
    // own with .sch in place of .txt, and then the table.
    engine::text::OpenTextTable(engine::io::MemorySource(Bytes("x\n"), path),
                                engine::io::MemorySiblings(path, {}));
    FAIL() << "no error";
  } catch (const EngineError& e) {
    EXPECT_EQ(e.status(), engine::status::kNoSuchFile);
    EXPECT_EQ(e.texts(), (std::vector<std::string>{"File does not exist.", "File: /t/prices.sch",
                                                   "Table: /t/prices.txt"}));
  }
}

TEST(TextTable, EngineFindsTheSchemaWhateverItsCase) {
  testing_support::ScratchDir dir;
  // The two names differ in case, so on a case-sensitive file system the schema is found only if
  // the lookup ignores case.
  dir.Write("PRICES.TXT", std::string("\"Tea\",1.5\r\n\"Milk\",0.75\r\n"));
  dir.Write("prices.sch",
            std::string("[PRICES]\r\nFILETYPE=VARYING\r\nField1=Item,CHAR,10\r\nField2=Price,FLOAT,6,2\r\n"));
  auto t = engine::Engine().OpenTable(dir.Path("PRICES.TXT"), engine::TableKind::kText);
  EXPECT_EQ(Walk(*t), (std::vector<std::vector<std::string>>{{"Tea", "f1.500000"}, {"Milk", "f0.750000"}}));
}

}  // namespace
