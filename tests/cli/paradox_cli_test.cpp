// lumtabra-cli over a small Paradox price list made here: money and dates as
// the C locale shows them, and an index written before the table was
// restructured.
#include <gtest/gtest.h>

#include "tests/cli/run_cli.h"
#include "tests/support/px_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace px = testing_support::px;
using cli_testing::Cells;
using cli_testing::Result;
using cli_testing::RunCli;
using testing_support::ScratchDir;

// Unkeyed: Name A10, Price $, Arrived D.
px::FileSpec PriceList() {
  px::FileSpec s;
  s.fields = {{0x01, 10, "Name"}, {0x05, 8, "Price"}, {0x02, 4, "Arrived"}};
  s.records = {
      px::Record({px::Alpha("Tea", 10), px::Double(15.80), px::DateOf(1999, 12, 31)}),
      px::Record({px::Alpha("Cups", 10), px::Double(-222.22), px::DateOf(1987, 2, 1)}),
      px::Record({px::Alpha("Pot", 10), px::Double(1234.5), px::DateOf(2024, 3, 15)}),
  };
  return s;
}

// Servers, containers and cron jobs run in the C locale, which states no
// currency decimals and writes a two-digit year: the page keeps the cents and
// the century all the same.
TEST(ParadoxCli, TheCLocaleKeepsCentsAndCentury) {
  ScratchDir dir;
  dir.Write("price.db", px::Build(PriceList()));
  for (const char* locale : {"C", "POSIX", "C.UTF-8"}) {
    const Result r = RunCli(dir, dir.path().string(), {"-o", "-", "price.db"}, locale);
    EXPECT_EQ(r.status, 0) << locale << ": " << r.err;
    EXPECT_EQ(Cells(r.out),
              "Tea|15.80|12/31/1999\n"
              "Cups|(222.22)|02/01/1987\n"
              "Pot|1,234.50|03/15/2024\n")
        << locale;
  }
}

// The index was written while Price was a Short; the table now holds money
// there. It is listed, by its stored name and the field its number names
// today, and its order is refused instead of being read over the wrong bytes.
TEST(ParadoxCli, AnIndexOfARestructuredTableIsListedAndOutOfDate) {
  px::FileSpec index;
  index.file_type = 6;
  index.fields = {{0x03, 2, "Price"}, {0x04, 4, "Tup No"}, {0x03, 2, "Blk Num"}, {0x03, 2, "Tup Offset"}};
  index.key_fields = 3;
  index.field_numbers = {2, 2, 3, 4};
  index.first_indexed_field = 2;
  index.index_name = "ByPrice";
  const int16_t prices[] = {15, -222, 1234};
  for (int16_t n = 0; n < 3; ++n) {
    index.records.push_back(px::Record(
        {px::Short(prices[n]), px::Long(n + 1), px::Short(1), px::Short(static_cast<int16_t>(n * 22))}));
  }
  ScratchDir dir;
  dir.Write("price.db", px::Build(PriceList()));
  dir.Write("PRICE.XG0", px::Build(index));

  const Result info = RunCli(dir, {"--info", "price.db"});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("indexes:\n  ByPrice\tPrice\t"), std::string::npos) << info.out;

  const Result sorted = RunCli(dir, {"-s", "Price", "price.db"});
  EXPECT_EQ(sorted.status, 1);
  EXPECT_EQ(sorted.err, "price.db: Index is out of date.\nFile: " + dir.Path("PRICE.XG0") + ".\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("price.html")));
  // The table itself still gives its page.
  EXPECT_EQ(RunCli(dir, {"price.db"}).status, 0);
}

}  // namespace
