/*
 * Checks the page composer by comparing the HTML it produces from settings and a scripted table
 * view, either as whole bytes or split at CR LF. Each test builds a single-pass view, has the
 * composer pull the field names and then the records through it, and inspects the resulting lines.
 * The view makes its own expectations during that pull, so a test can fail on reading order even
 * when the page text is right. The cases cover the fixed frame of the page, unchanged texts, the
 * declared charset, errors thrown by the view, and delivery in chunks through a sink.
 */
#include "page/page_composer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A view over fixed rows that fails the test when the composer reads it out of
// order: the names more than once or after a record, a text off a record, or a
// record's fields other than once each, first to last.
class RowsView : public page::TableView {
 public:
  RowsView(std::vector<std::string> names, Rows rows) : names_(std::move(names)), rows_(std::move(rows)) {}

  std::vector<std::string> FieldNames() override {
    EXPECT_EQ(names_calls_++, 0) << "field names read twice";
    EXPECT_EQ(row_, -1) << "field names read after a record";
    return names_;
  }
  // The checks look at the record being left, before the row advances: leaving record 0 of a
  // two-field table requires next_field_ to be 2. With no rows, the first call moves row_ from -1
  // to 0 and returns false; a second call would then be reported as reading past the end.
  bool NextRecord() override {
    EXPECT_EQ(names_calls_, 1) << "a record read before the field names";
    if (row_ >= 0) {
      EXPECT_EQ(next_field_, names_.size()) << "record " << row_ << " not read whole";
    }
    if (row_ >= static_cast<int>(rows_.size())) ADD_FAILURE() << "read past the last record";
    ++row_;
    next_field_ = 0;
    // Thrown after the row has advanced, so the number in the message is the zero-based record
    // that could not be read.
    if (row_ == fail_at_) throw std::runtime_error("read error at record " + std::to_string(row_));
    return row_ < static_cast<int>(rows_.size());
  }
  // Appends to the caller's buffer without clearing it. The expectations don't stop the call, so
  // at() is what turns a bad row or field into an exception instead of an out-of-bounds read.
  void AppendText(std::size_t field, std::string& out) override {
    EXPECT_TRUE(row_ >= 0 && row_ < static_cast<int>(rows_.size())) << "a text read off a record";
    EXPECT_EQ(field, next_field_++);
    out += rows_.at(static_cast<std::size_t>(row_)).at(field);
  }
  void FailAt(int row) { fail_at_ = row; }

 private:
  std::vector<std::string> names_;
  Rows rows_;
  int names_calls_ = 0;
  // -1 before the first record, 0 to size - 1 on a record, and the row count once the end has been
  // reported.
  int row_ = -1;
  std::size_t next_field_ = 0;
  // -1 means no failure: NextRecord compares after incrementing, when row_ is already 0 or more.
  int fail_at_ = -1;
};

// Cuts only at the CR LF pair, so a lone CR or LF stays inside its line. For "a\r\nb\r\n" start
// goes 0, 3, 6 and ends equal to the size; text without a closing CR LF leaves start short of it
// and fails the check.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "bytes after the last CR LF";
  return lines;
}

// Author, background and border colour are left unset and must still appear as empty attributes,
// while the empty second price becomes "_". The 26 lines are 14 fixed ones plus three rows
// (heading and two records) of two cells and two row tags.
TEST(ComposePage, WorkedPriceListByteForByte) {
  page::PageSettings s;
  s.Keywords = "\xF7\xE0\xE9, \xEA\xEE\xF4\xE5";  // чай, кофе
  s.PageTitle = "\xCF\xF0\xE0\xE9\xF1";           // Прайс
  s.PageColor = "#FFFFFF";
  s.TextColor = "black";
  s.TableHeading = "\xD6\xE5\xED\xFB";  // Цены
  s.BorderSize = "1";
  s.TableWidth = "80%";
  s.CellPadding = "4";
  s.CellSpacing = "0";
  s.TableAlign = "center";
  s.TableBackground = "bg.gif";
  RowsView view({"NAME", "PRICE"}, {{"\xD7\xE0\xE9", "12.5"}, {"\xCA\xEE\xF4\xE5", ""}});  // Чай, Кофе

  const page::PageLines lines = page::ComposePage(s, view);

  const std::string expected =
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
      "<HTML><HEAD>\r\n"
      "<meta http-equiv=\"content-type\" content=\"text/html;charset=windows-1251\">\r\n"
      "<meta name=\"keywords\" content=\"\xF7\xE0\xE9, \xEA\xEE\xF4\xE5\">\r\n"
      "<meta name=\"author\" content=\"\">\r\n"
      "<meta name=\"generator\" content=\"Lumtabra 2.0\">\r\n"
      "<title>\xCF\xF0\xE0\xE9\xF1</title>\r\n"
      "</HEAD>\r\n"
      "<BODY BGCOLOR=\"#FFFFFF\" text=\"black\" Background=\"\">\r\n"
      "<H1><Center>\xD6\xE5\xED\xFB</Center></H1>\r\n"
      "<table border=\"1\" bordercolor=\"\" width=\"80%\" cellpadding=\"4\" cellspacing=\"0\" "
      "align=\"center\" "
      "background=\"bg.gif\">\r\n"
      "<tr>\r\n"
      "<th>NAME</th>\r\n"
      "<th>PRICE</th>\r\n"
      "</tr>\r\n"
      "<tr>\r\n"
      "<td>\xD7\xE0\xE9</td>\r\n"
      "<td>12.5</td>\r\n"
      "</tr>\r\n"
      "<tr>\r\n"
      "<td>\xCA\xEE\xF4\xE5</td>\r\n"
      "<td>_</td>\r\n"
      "</tr>\r\n"
      "</table>\r\n"
      "</BODY>\r\n"
      "</HTML>\r\n";
  EXPECT_EQ(lines.bytes(), expected);
  EXPECT_EQ(SplitLines(lines.bytes()).size(), 26u);
}

// Eleven lines come before the heading row and three after the last row, which makes the 14. Four
// fields and seven records give 14 + 8 * 6 = 62; no fields and three records still give 14 + 4 * 2
// = 22, because each row keeps its two tags.
TEST(ComposePage, LineCountIsFourteenPlusRowsTimesFieldsPlusTwo) {
  struct Shape {
    std::size_t fields, records;
  } shapes[] = {{0, 0}, {0, 3}, {1, 0}, {3, 0}, {1, 1}, {4, 7}};
  for (const Shape& shape : shapes) {
    std::vector<std::string> names;
    for (std::size_t f = 0; f < shape.fields; ++f) names.push_back("F" + std::to_string(f));
    Rows rows(shape.records, std::vector<std::string>(shape.fields, "x"));
    RowsView view(names, rows);
    const page::PageLines lines = page::ComposePage({}, view);
    const std::size_t expected = 14 + (shape.records + 1) * (shape.fields + 2);
    SCOPED_TRACE(testing::Message() << "F=" << shape.fields << " R=" << shape.records);
    const auto split = SplitLines(lines.bytes());
    ASSERT_EQ(split.size(), expected);
    EXPECT_EQ(split[11], "<tr>");
    EXPECT_EQ(split[12 + shape.fields], "</tr>");
    EXPECT_EQ(split[expected - 3], "</table>");
    EXPECT_EQ(split.back(), "</HTML>");
  }
}

TEST(ComposePage, EmptySettingsStillWriteEveryOpeningLine) {
  RowsView view({}, {});
  const auto split = SplitLines(page::ComposePage({}, view).bytes());
  ASSERT_EQ(split.size(), 16u);
  EXPECT_EQ(split[3], "<meta name=\"keywords\" content=\"\">");
  EXPECT_EQ(split[4], "<meta name=\"author\" content=\"\">");
  EXPECT_EQ(split[6], "<title></title>");
  EXPECT_EQ(split[8], "<BODY BGCOLOR=\"\" text=\"\" Background=\"\">");
  EXPECT_EQ(split[9], "<H1><Center></Center></H1>");
  EXPECT_EQ(split[10],
            "<table border=\"\" bordercolor=\"\" width=\"\" cellpadding=\"\" cellspacing=\"\" align=\"\" "
            "background=\"\">");
  EXPECT_EQ(split[11], "<tr>");
  EXPECT_EQ(split[12], "</tr>");
}

// One field and one record give 14 + 2 * 3 = 20 lines. A text holding CR LF adds one more to the
// split, and the NUL case needs explicit lengths because a plain literal would end at the NUL.
TEST(ComposePage, TextsGoInUnchangedAndOnlyEmptyTakesThePlaceholder) {
  struct Case {
    std::string text, cell;
    std::size_t lines = 20;  // CR LF ends in the page
  } cases[] = {
      {"", "<td>_</td>"},
      {"_", "<td>_</td>"},
      {" ", "<td> </td>"},
      {"a<b&c", "<td>a<b&c</td>"},
      {"\"q\" 'a'", "<td>\"q\" 'a'</td>"},
      {"  pad  ", "<td>  pad  </td>"},
      {"a\r\nb", "<td>a\r\nb</td>", 21},  // still one cell
      {std::string("nul\0in", 6), std::string("<td>nul\0in</td>", 15)},
      {"\xD7\xE0\xE9", "<td>\xD7\xE0\xE9</td>"},  // 12 bytes, 14 with its CR LF
  };
  for (const Case& c : cases) {
    RowsView view({"T"}, {{c.text}});
    const page::PageLines lines = page::ComposePage({}, view);
    EXPECT_EQ(SplitLines(lines.bytes()).size(), c.lines) << c.cell;
    // Matching the row tags on both sides proves that the cell is the only one in its row.
    EXPECT_NE(lines.bytes().find("\r\n<tr>\r\n" + c.cell + "\r\n</tr>\r\n"), std::string::npos) << c.cell;
  }
}

// With no records the heading row runs straight into the closing table tag. An empty field name
// stays empty there, unlike an empty record text, which takes the placeholder.
TEST(ComposePage, SettingsAndNamesGoInUnchanged) {
  page::PageSettings s;
  s.PageTitle = "a</title>\r\n<b>";
  s.BorderColor = "\"red\"";
  RowsView view({"", "<i>"}, {});
  const std::string bytes = page::ComposePage(s, view).bytes();
  EXPECT_NE(bytes.find("\r\n<title>a</title>\r\n<b></title>\r\n"), std::string::npos);
  EXPECT_NE(bytes.find(" bordercolor=\"\"red\"\" "), std::string::npos);
  EXPECT_NE(bytes.find("\r\n<tr>\r\n<th></th>\r\n<th><i></th>\r\n</tr>\r\n</table>\r\n"), std::string::npos);
}

TEST(ComposePage, TheContentTypeLineDeclaresTheEncoding) {
  const struct {
    page::PageEncoding encoding;
    const char* charset;
  } cases[] = {{page::PageEncoding::kWindows1251, "windows-1251"}, {page::PageEncoding::kUtf8, "utf-8"}};
  for (const auto& c : cases) {
    page::PageSettings s;
    s.Keywords = "charset=windows-1251";  // a setting saying so stays as it is
    RowsView view({"A"}, {{"\xCF"}});
    page::PageLines lines;
    page::ComposePage(s, view, lines, c.encoding);
    const auto split = SplitLines(lines.bytes());
    ASSERT_EQ(split.size(), 20u);
    EXPECT_EQ(split[2], std::string("<meta http-equiv=\"content-type\" content=\"text/html;charset=") +
                            c.charset + "\">");
    EXPECT_EQ(split[3], "<meta name=\"keywords\" content=\"charset=windows-1251\">");
    // Index 15 is the only data cell: the heading row takes 11 to 13 and the record's opening tag
    // 14.
    EXPECT_EQ(split[15], "<td>\xCF</td>");  // the texts stay Windows-1251 for the stream to convert
  }
}

// Record 0 is read whole first, so the error arrives with part of the page already composed.
TEST(ComposePage, AnErrorOfTheViewPassesThroughUnchanged) {
  RowsView view({"A"}, {{"1"}, {"2"}, {"3"}});
  view.FailAt(1);
  try {
    page::ComposePage({}, view);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "read error at record 1");
  }
}

// The same rows go through two separate views, since a view allows its field names to be read only
// once. Every third row has an empty second cell, so placeholders pass through the sink too.
TEST(ComposePage, ASinkReceivesThePageInWholeLines) {
  Rows rows;
  for (int r = 0; r < 200; ++r) rows.push_back({"row " + std::to_string(r), r % 3 ? "x" : ""});
  RowsView whole_view({"A", "B"}, rows);
  const page::PageLines whole = page::ComposePage({}, whole_view);

  std::string streamed;
  std::vector<std::size_t> sizes;
  page::PageLines lines(
      [&](std::string_view chunk) {
        sizes.push_back(chunk.size());
        EXPECT_EQ(chunk.substr(chunk.size() - 2), "\r\n");
        streamed.append(chunk);
      },
      64);
  RowsView view({"A", "B"}, rows);
  page::ComposePage({}, view, lines);
  EXPECT_EQ(streamed, whole.bytes());
  EXPECT_EQ(SplitLines(streamed).size(), 14u + 201 * 4);
  EXPECT_TRUE(lines.bytes().empty());
  ASSERT_GT(sizes.size(), 10u);
  // The last chunk is left out because it carries whatever remains and may be shorter than the
  // 64-byte threshold.
  for (std::size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_GE(sizes[i], 64u);
}

}  // namespace
