// A page held whole gets its room once from the view's record count, so it is
// not copied while it grows; a wrong count changes nothing but the room.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "page/page_composer.h"

namespace {

// Rows of two cells; notes where the page's block lives at every record.
class CountedView : public page::TableView {
 public:
  CountedView(std::size_t rows, std::optional<std::size_t> hint) : rows_(rows), hint_(hint) {}
  std::vector<std::string> FieldNames() override { return {"A", "B"}; }
  bool NextRecord() override { return ++row_ < rows_; }
  void AppendText(std::size_t field, std::string& out) override {
    if (field == 0) homes.push_back(out.data());
    out += field == 0 ? std::to_string(row_) : "some text of the second cell";
  }
  std::optional<std::size_t> RecordCountHint() override { return hint_; }

  std::vector<const char*> homes;

 private:
  std::size_t rows_;
  std::optional<std::size_t> hint_;
  std::size_t row_ = static_cast<std::size_t>(-1);
};

constexpr std::size_t kRows = 20000;

TEST(ComposePageRoom, TheRecordCountGivesRoomOnceAndNoCountChangesTheBytes) {
  CountedView plain(kRows, std::nullopt);
  const std::string expected = page::ComposePage({}, plain).bytes();
  // Without a count the block moves as it grows.
  EXPECT_GT(std::set<const char*>(plain.homes.begin(), plain.homes.end()).size(), 3u);

  struct Case {
    const char* name;
    std::optional<std::size_t> hint;
    bool settles;  // the block stays where it is once the first records are in
  };
  const Case cases[] = {
      {"exact", kRows, true},
      {"a few more", kRows + 100, true},
      {"too few", kRows / 10, false},
      {"none left", 0, false},
      // A damaged header's count must not make the page fail.
      {"absurd", SIZE_MAX, false},
      {"far too many", std::size_t{1} << 31, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountedView view(kRows, c.hint);
    const page::PageLines lines = page::ComposePage({}, view);
    EXPECT_TRUE(lines.bytes() == expected);
    EXPECT_LE(lines.bytes().capacity(), expected.size() * 2);
    if (c.settles) {
      const std::set<const char*> later(view.homes.begin() + 300, view.homes.end());
      EXPECT_EQ(later.size(), 1u);
      EXPECT_LT(lines.bytes().capacity(), expected.size() * 3 / 2);
    }
  }
}

TEST(ComposePageRoom, AStreamedPageIgnoresTheCount) {
  CountedView view(kRows, kRows);
  std::size_t total = 0;
  page::PageLines lines([&](std::string_view chunk) { total += chunk.size(); }, 4096);
  page::ComposePage({}, view, lines);
  EXPECT_LT(lines.bytes().capacity(), 64u * 1024);
  EXPECT_GT(total, 100u * 4096);
}

}  // namespace
