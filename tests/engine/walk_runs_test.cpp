// A walk cut into runs gives the walk: every reader's runs, joined in order,
// give the same records, values and errors as the walk read whole, whatever
// the cuts, and runs read at once on several threads convert their texts
// alike.
#include "tests/support/walk_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/byte_source.h"
#include "engine/io/sibling_files.h"
#include "engine/text/text_table.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/px_builder.h"

namespace px = testing_support::px;
using testing_support::DbfBuilder;
using testing_support::ExpectRunsGiveTheWalk;
using testing_support::Rows;
using testing_support::WalkInRuns;
using testing_support::WalkWhole;

namespace {

// Records 1..12 in cp866, deleted ones among them where runs begin and end,
// and a production index whose tag walks them out of order.
TEST(WalkRuns, DbaseTablesInPhysicalAndTagOrder) {
  const std::vector<bool> deleted = {true,  false, false, true,  true, false,
                                     false, false, false, false, true, true};
  DbfBuilder b(0x03, {{"NAME", 'C', 8}, {"QTY", 'N', 5, 1}, {"DAY", 'D', 8}});
  b.Language(0x26).TableFlags(0x01);
  for (std::size_t k = 0; k < deleted.size(); ++k) {
    b.Record(
        {"\x8f\xe0" + std::to_string(k + 1), std::to_string(k) + ".5", "2001020" + std::to_string(k % 9 + 1)},
        deleted[k]);
  }
  const auto table = testing_support::OpenDbf(
      b.Build(),
      {{".mdx", testing_support::BuildMdx({{"NAME", "NAME", {12, 2, 7, 1, 3, 9, 4, 10, 5, 11, 6, 8}}})}});
  ASSERT_EQ(table->indexes().size(), 1u);
  ExpectRunsGiveTheWalk(*table, std::nullopt, {{1, 3, 5}, {4, 11}});
  ExpectRunsGiveTheWalk(*table, 0);
}

// Two records to a block, the chain out of file order; then the same chain
// broken after its second block, which the run at the walk's end reports
// after the sound records, as the walk does.
TEST(WalkRuns, ParadoxChainsWholeAndBroken) {
  px::FileSpec s;
  s.fields = {{0x01, 10, "Name"}, {0x03, 2, "Age"}};
  for (int k = 0; k < 7; ++k) {
    s.records.push_back(
        px::Record({px::Alpha("n" + std::to_string(k), 10), px::Short(static_cast<int16_t>(k))}));
  }
  s.records_per_block = 2;
  s.chain = {3, 1, 4, 2};
  px::Bytes file = px::Build(s);
  {
    const auto table = px::Open(file);
    ExpectRunsGiveTheWalk(*table, std::nullopt, {{2, 4, 6}, {1, 2, 3}});
  }
  // Block 1, second on the chain, now links past the file.
  file[2048] = 99;
  file[2049] = 0;
  const auto broken = px::Open(file);
  const Rows whole = WalkWhole(*broken);
  ASSERT_EQ(whole.size(), 5u);
  EXPECT_EQ(whole.back().front(), "error:");
  ExpectRunsGiveTheWalk(*broken, std::nullopt);
}

// A fixed-layout text table whose fourth line is too short: the run that
// holds it fails there, with the walk's message, and later runs do not count.
TEST(WalkRuns, TextTablesUpToTheirFirstBadLine) {
  const std::string schema =
      "FILETYPE = FIXED\r\nCHARSET = ascii\r\nField1 = NAME,CHAR,6,00,0\r\nField2 = QTY,LONGINT,4,00,6\r\n";
  std::string data;
  // NAME in the first six characters, QTY in the next four.
  for (int k = 0; k < 9; ++k)
    data += k == 3 ? "short\r\n" : "name" + std::to_string(k) + "    " + std::to_string(k) + "\r\n";
  const std::string path = "/t/T.TXT";
  const auto table = engine::text::OpenTextTable(
      engine::io::MemorySource({data.begin(), data.end()}, path),
      engine::io::MemorySiblings(path, {{".SCH", {schema.begin(), schema.end()}}}));
  const Rows whole = WalkWhole(*table);
  ASSERT_EQ(whole.size(), 4u);
  EXPECT_EQ(whole.back().front(), "error:");
  ExpectRunsGiveTheWalk(*table, std::nullopt, {{3, 4}, {4, 5}});
}

// Double-byte texts, read by runs on several threads at once through the
// table's one converter, which only its tables are read from.
TEST(WalkRuns, DoubleByteTextsReadAtOnce) {
  DbfBuilder b(0x03, {{"NAME", 'C', 24}});
  b.Language(0x7A);  // GBK
  // "ПРИВЕТ" in GBK, between ASCII.
  const std::string cyrillic = "\xa7\xb1\xa7\xb2\xa7\xaa\xa7\xa3\xa7\xa6\xa7\xb4";
  for (int k = 0; k < 600; ++k) b.Record({"n" + std::to_string(k) + cyrillic + "z"});
  const auto table = testing_support::OpenDbf(b.Build());
  const Rows whole = WalkWhole(*table);
  ASSERT_EQ(whole.size(), 600u);
  EXPECT_EQ(whole[5][0], "n5\xcf\xd0\xc8\xc2\xc5\xd2z");
  std::vector<std::size_t> cuts;
  for (std::size_t c = 25; c < 600; c += 25) cuts.push_back(c);
  for (int round = 0; round < 5; ++round) EXPECT_EQ(WalkInRuns(*table, std::nullopt, cuts, true), whole);
}

}  // namespace
