// Runs the built lumtabra-cli on text tables (.txt with a .sch beside it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/scratch_dir.h"

namespace {

using cli_testing::Result;
using cli_testing::RunCli;
using testing_support::ReadFile;
using testing_support::ScratchDir;

// The page's rows after the header, cells joined by "|".
std::vector<std::string> Rows(const std::string& page) {
  std::vector<std::string> rows;
  // The header's cells are th, so the walk starts after its closing tag and meets data rows only.
  // Without any row pos is npos, find returns npos again and the result is empty.
  std::size_t pos = page.find("</tr>");
  while ((pos = page.find("<tr>", pos)) != std::string::npos) {
    const std::size_t end = page.find("</tr>", pos);
    std::string row;
    // A cell past this row's end belongs to the next row and stops the loop; with no cell left,
    // npos is the largest size_t and fails c < end just the same.
    for (std::size_t c = page.find("<td>", pos); c < end; c = page.find("<td>", c + 1)) {
      const std::size_t close = page.find("</td>", c);
      if (!row.empty()) row += "|";
      row += page.substr(c + 4, close - c - 4);
    }
    rows.push_back(row);
    pos = end;
  }
  return rows;
}

TEST(TextCli, FixedTableBecomesAPage) {
  ScratchDir dir;
  // The last number of a field line is its offset: Item takes bytes 0 to 7, Count 8 to 12, Open
  // byte 13. In the second record "Salt" and seven blanks fill bytes 0 to 10, so 12 ends at byte
  // 12 and F lands on 13.
  dir.Write(
      "STOCK.SCH",
      std::string("[STOCK]\r\nFILETYPE=FIXED\r\nCHARSET=cyrr\r\n"
                  "Field1=Item,CHAR,8,0,0\r\nField2=Count,NUMBER,5,0,8\r\nField3=Open,BOOL,1,0,13\r\n"));
  // "Чай" in the DOS Cyrillic code page.
  dir.Write("STOCK.TXT", std::string("\x97\xA0\xA9"
                                     "         7T\r\nSalt       12F\r\n"));
  const Result r = RunCli(dir, {"-o", "stock.html", "STOCK.TXT"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = ReadFile(dir.Path("stock.html"));
  EXPECT_NE(page.find("<th>Item</th>\r\n<th>Count</th>\r\n<th>Open</th>"), std::string::npos);
  // The DOS bytes 97 A0 A9 come out as D7 E0 E9, the same letters in Windows-1251, and the padding
  // blanks are gone.
  EXPECT_EQ(Rows(page), (std::vector<std::string>{"\xD7\xE0\xE9|7|True", "Salt|12|False"}));
}

TEST(TextCli, DelimitedTableBecomesAPage) {
  ScratchDir dir;
  dir.Write("prices.sch", std::string("[PRICES]\nFILETYPE=VARYING\nDELIMITER=\"\nSEPARATOR=;\nCHARSET=ansi\n"
                                      "Field1=Item,CHAR,20\nField2=Price,FLOAT,8,2\n"));
  // The semicolon inside the quotes must stay in the text, not start a new field.
  dir.Write("prices.txt", std::string("\"Tea; green\";1.5\n\"Milk\";0.75\n"));
  const Result r = RunCli(dir, {"-o", "-", "prices.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Rows(r.out), (std::vector<std::string>{"Tea; green|1.5", "Milk|0.75"}));
  const Result info = RunCli(dir, {"--info", "prices.txt"});
  EXPECT_NE(info.out.find("records: 2"), std::string::npos) << info.out;
}

TEST(TextCli, FailuresNameTheFile) {
  ScratchDir dir;
  dir.Write("a.txt", std::string("x\n"));
  Result r = RunCli(dir, {"-o", "-", "a.txt"});
  EXPECT_EQ(r.status, 1);
  // The table itself exists here; the report names the schema looked for beside it.
  EXPECT_NE(r.err.find("File does not exist.\nFile: " + dir.Path("a.sch")), std::string::npos) << r.err;
  // No indexes: any sort field list fails.
  dir.Write("a.sch", std::string("[A]\nFILETYPE=VARYING\nField1=X,CHAR,3\n"));
  r = RunCli(dir, {"-o", "-", "-s", "X", "a.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Table1: No index for fields 'X'"), std::string::npos) << r.err;
  // FILETYPE is the second line of this schema, hence "Line: 2" in the report.
  dir.Write("a.sch", std::string("[A]\nFILETYPE=CSV\nField1=X,CHAR,3\n"));
  r = RunCli(dir, {"-o", "-", "a.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Unknown FILETYPE 'CSV'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Line: 2"), std::string::npos) << r.err;
}

}  // namespace
