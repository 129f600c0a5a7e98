/*
 * Parses schema texts held in memory and checks what comes out: the layout, the code page, the two
 * special characters and the field list, or the error for a text that cannot be used. Every test
 * goes through one helper that supplies a fixed file path, which comes back in the error texts.
 * Plain tests cover whole schemas, while three parameterized suites cover the spellings of the
 * special characters, the charset names and the errors. The tests share no state, so a new case
 * needs only its own text and expected result.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/engine_error.h"
#include "engine/text/schema_file.h"

namespace {

using engine::EngineError;
using engine::text::FieldType;
using engine::text::Layout;
using engine::text::ParseSchema;
using engine::text::TextSchema;

// The parser gets a view of the caller's string, not a copy; a temporary passed in lives until the
// call is over.
TextSchema Parse(const std::string& text) {
  return ParseSchema({reinterpret_cast<const unsigned char*>(text.data()), text.size()}, "/t/CUSTOMER.SCH");
}

TEST(TextSchema, ReadsTheDocumentedVaryingSample) {
  const TextSchema s = Parse(
      "[CUSTOMER]\r\nFILETYPE = VARYING\r\nCHARSET = ascii\r\nDELIMITER = \"\r\nSEPARATOR = ,\r\n"
      "Field1 = Name,CHAR,12,0,0\r\nField2 = Salary,FLOAT,8,2,12\r\n");
  EXPECT_EQ(s.layout, Layout::kVarying);
  EXPECT_EQ(s.code_page, 437);
  EXPECT_EQ(s.delimiter, '"');
  EXPECT_EQ(s.separator, ',');
  ASSERT_EQ(s.fields.size(), 2u);
  EXPECT_EQ(s.fields[0].name, "Name");
  EXPECT_EQ(s.fields[0].type, FieldType::kChar);
  EXPECT_EQ(s.fields[0].width, 12);
  EXPECT_EQ(s.fields[1].name, "Salary");
  EXPECT_EQ(s.fields[1].type, FieldType::kFloat);
  EXPECT_EQ(s.fields[1].decimals, 2);
  EXPECT_EQ(s.fields[1].offset, 12);
  EXPECT_EQ(s.fields[1].line, 7);
}

TEST(TextSchema, FixedLayoutAndItsLength) {
  // After the type come width, decimals and offset. The record's length is the furthest end of a
  // field, not the end of the last one: A ends at 10 + 5 = 15 and B at 0 + 3 = 3, so it is 15.
  const TextSchema given = Parse("[T]\nFiletype=Fixed\nField1=A,Char,5,00,10\nField2=B,LongInt,3,00,0\n");
  EXPECT_EQ(given.layout, Layout::kFixed);
  EXPECT_EQ(given.fixed_length, 15);
  EXPECT_EQ(given.fields[1].offset, 0);
  // Written without offsets: the fields follow each other.
  const TextSchema laid = Parse("[T]\nFiletype=FIXED\nField1=A,CHAR,5\nField2=B,CHAR,3\nField3=C,DATE,10\n");
  // Each offset is the sum of the widths before it: 5, then 5 + 3 = 8, and the last 10 characters
  // end at 18.
  EXPECT_EQ(laid.fields[1].offset, 5);
  EXPECT_EQ(laid.fields[2].offset, 8);
  EXPECT_EQ(laid.fixed_length, 18);
}

// The numbers are compared as numbers: 1, 2, 10, where sorting as text would put 10 before 2. Gaps
// between them are allowed, and so are blanks around the equals sign and the commas.
TEST(TextSchema, FieldsComeInNumberOrderAndKeysIgnoreCase) {
  const TextSchema s = Parse(
      "; written by hand\n[t]\nfiletype=varying\nfield10=J,number,6\n FIELD2 = B , bool , 1 "
      "\nField1=A,TimeStamp,19\n");
  ASSERT_EQ(s.fields.size(), 3u);
  EXPECT_EQ(s.fields[0].name, "A");
  EXPECT_EQ(s.fields[0].type, FieldType::kTimestamp);
  EXPECT_EQ(s.fields[1].name, "B");
  EXPECT_EQ(s.fields[1].type, FieldType::kBool);
  EXPECT_EQ(s.fields[2].type, FieldType::kNumber);
  // Without DELIMITER and SEPARATOR lines a varying file is the usual quoted CSV.
  EXPECT_EQ(s.separator, ',');
  EXPECT_EQ(s.delimiter, '"');
}

TEST(TextSchema, RemarksOfTheAnnotatedSampleAreDropped) {
  // The remarks follow values on the same line, so each must be cut off before its value is read;
  // otherwise FIXED, ascii and the offset 0 would not be recognized.
  const TextSchema s = Parse(
      "[CUSTOMER]   // File name with no extension.\nFILETYPE = FIXED   // Format: VARYING or FIXED\n"
      "CHARSET = ascii  // Language driver name.\nField1 = Name,CHAR,12,0,0        // Field information\n");
  EXPECT_EQ(s.layout, Layout::kFixed);
  EXPECT_EQ(s.code_page, 437);
  EXPECT_EQ(s.fields[0].offset, 0);
}

// The second section would change the layout and add a field if it were read.
TEST(TextSchema, OnlyTheFirstSectionCounts) {
  const TextSchema s =
      Parse("[A]\nFILETYPE=FIXED\nField1=X,CHAR,1\n[B]\nFILETYPE=VARYING\nField2=Y,CHAR,1\n");
  EXPECT_EQ(s.layout, Layout::kFixed);
  EXPECT_EQ(s.fields.size(), 1u);
}

struct CharCase {
  // Goes into the schema right before the Field1 line, so it must end with a line break.
  const char* lines;  // DELIMITER and SEPARATOR lines
  std::optional<char> delimiter;
  char separator;
};

class TextSchemaCharacters : public ::testing::TestWithParam<CharCase> {};

TEST_P(TextSchemaCharacters, DelimiterAndSeparator) {
  const TextSchema s = Parse(std::string("[T]\nFILETYPE=VARYING\n") + GetParam().lines + "Field1=A,CHAR,3\n");
  EXPECT_EQ(s.delimiter, GetParam().delimiter);
  EXPECT_EQ(s.separator, GetParam().separator);
}

// A character can be given as itself, in quotes, by its decimal code, in caret notation or by
// name. #9 is the tab, and ^_ is 0x5F - 0x40 = 0x1F. A delimiter equal to the separator could not
// mark anything, so it counts as none.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextSchemaCharacters,
    ::testing::Values(CharCase{"DELIMITER=\"\nSEPARATOR=;\n", '"', ';'},
                      CharCase{"Delimiter=\nSeparator=|\n", std::nullopt, '|'},  // empty: no delimiter
                      CharCase{"Delimiter='\nSeparator=\t\n", '\'', '\t'},       // a bare tab
                      CharCase{"Delimiter=\"\nSeparator= \n", '"', ' '},         // a bare blank
                      CharCase{"Delimiter=\"\nSeparator=#9\n", '"', '\t'},
                      CharCase{"Delimiter=\"\nSeparator=^_\n", '"', '\x1F'},
                      CharCase{"Delimiter=\"\nSeparator=TAB\n", '"', '\t'},
                      CharCase{"Delimiter=\",\"\nSeparator=\";\"\n", ',', ';'},     // quoted characters
                      CharCase{"Delimiter=,\nSeparator=,\n", std::nullopt, ','}));  // the same: no delimiter

struct CharsetCase {
  // Null leaves the CHARSET line out altogether, which is how the default of 437 is tested.
  const char* name;
  int code_page;
};

class TextSchemaCharsets : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(TextSchemaCharsets, NamesGiveCodePages) {
  const std::string line = GetParam().name ? std::string("CHARSET=") + GetParam().name + "\n" : "";
  EXPECT_EQ(Parse("[T]\nFILETYPE=FIXED\n" + line + "Field1=A,CHAR,3\n").code_page, GetParam().code_page);
}

// An unknown name is no error: it gives code page 0, while a missing line gives 437.
INSTANTIATE_TEST_SUITE_P(Cases, TextSchemaCharsets,
                         ::testing::Values(CharsetCase{nullptr, 437}, CharsetCase{"ascii", 437},
                                           CharsetCase{"ASCII", 437}, CharsetCase{"cyrr", 866},
                                           CharsetCase{"ancyrr", 1251}, CharsetCase{"DB866RU0", 866},
                                           CharsetCase{"DBWINUS0", 1252}, CharsetCase{"ANSI", 1251},
                                           CharsetCase{"cp1251", 1251}, CharsetCase{"866", 866},
                                           CharsetCase{"klingon", 0}));

struct ErrorCase {
  const char* schema;
  const char* reason;
  int line;  // 0: no line
};

class TextSchemaErrors : public ::testing::TestWithParam<ErrorCase> {};

// The texts are compared as a whole, so their order matters too: the general message, the reason,
// the file, then the line if the fault lies in one.
TEST_P(TextSchemaErrors, NameTheFileAndTheLine) {
  try {
    Parse(GetParam().schema);
    FAIL() << "no error";
  } catch (const EngineError& e) {
    EXPECT_EQ(e.status(), engine::status::kCorruptHeader);
    std::vector<std::string> want{"Corrupt table/index header.", GetParam().reason, "File: /t/CUSTOMER.SCH"};
    if (GetParam().line > 0) want.push_back("Line: " + std::to_string(GetParam().line));
    EXPECT_EQ(e.texts(), want);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextSchemaErrors,
    ::testing::Values(
        ErrorCase{"[T]\nFILETYPE=CSV\nField1=A,CHAR,1\n",
                  "Unknown FILETYPE 'CSV': FIXED or VARYING expected.", 2},
        ErrorCase{"[T]\nField1=A,CHAR,1\n", "FILETYPE is missing: FIXED or VARYING expected.", 0},
        ErrorCase{"[T]\nFILETYPE=FIXED\n", "No field is described.", 0},
        ErrorCase{"[T]\nFILETYPE=FIXED\nField1=A,MONEY,8\n", "Unknown field type 'MONEY'.", 3},
        ErrorCase{"[T]\nFILETYPE=FIXED\r\n\r\nField1=A,CHAR\r\n", "Field1 needs a name, a type and a width.",
                  4},
        ErrorCase{"[T]\nFILETYPE=FIXED\nField1=,CHAR,3\n", "Field1 has no name.", 3},
        ErrorCase{"[T]\nFILETYPE=FIXED\nField1=A,CHAR,-3\n", "Field1 has a bad width '-3'.", 3},
        ErrorCase{"[T]\nFILETYPE=FIXED\nField1=A,CHAR,99999999999\n", "Field1 has a bad width '99999999999'.",
                  3},
        ErrorCase{"[T]\nFILETYPE=FIXED\nField1=A,FLOAT,8,x\n", "Field1 has bad decimals 'x'.", 3},
        ErrorCase{"[T]\nFILETYPE=FIXED\nField1=A,CHAR,8,0,1e3\n", "Field1 has a bad offset '1e3'.", 3},
        ErrorCase{"[T]\nFILETYPE=FIXED\nField1=A,CHAR,1\nField1=B,CHAR,1\n", "Field1 is described twice.",
                  4}));

}  // namespace
