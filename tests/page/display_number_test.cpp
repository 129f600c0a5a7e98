#include "page/display_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct Case {
  double value;
  const char* separator;
  const char* text;
};

std::string General(double value, const char* separator) {
  std::string out;
  page::display::AppendGeneralNumber(value, separator, out);
  return out;
}

TEST(GeneralNumberFormat, FixedAndScientificNotation) {
  const Case cases[] = {
      {12.5, ".", "12.5"},
      {1200, ".", "1200"},
      {1, ".", "1"},
      {-7, ".", "-7"},
      {0.05, ".", "0.05"},
      {0.0001, ".", "0.0001"},
      {0.00001234, ".", "1.234E-5"},
      {1e15, ".", "1E15"},
      {-2.5e20, ".", "-2.5E20"},
      {999999999999999, ".", "999999999999999"},
      {-123456789012345, ".", "-123456789012345"},
      {123456789012345678.0, ".", "1.23456789012346E17"},
      {1e-5, ".", "1E-5"},
      {0, ".", "0"},
      {-0.0, ".", "0"},
      {0.3, ".", "0.3"},
      {1.0 / 3, ".", "0.333333333333333"},
      {-2.0 / 3, ".", "-0.666666666666667"},
      {std::numeric_limits<double>::denorm_min(), ".", "4.94065645841247E-324"},
      {std::numeric_limits<double>::max(), ".", "1.79769313486232E308"},
      // The notation follows the rounded value.
      {999999999999999.9, ".", "1E15"},
      {9.999999999999995e-5, ".", "0.0001"},
      // The decimal separator of the region; an empty one writes nothing.
      {12.5, ",", "12,5"},
      {0.00001234, ",", "1,234E-5"},
      {-0.05, "", "-005"},
  };
  for (const Case& c : cases) EXPECT_EQ(General(c.value, c.separator), c.text) << c.value;
}

// Rounding works on the exact binary value, an exact tie going away from zero;
// 17 significant digits of the double alone would round some of these wrongly.
TEST(GeneralNumberFormat, RoundsTheExactBinaryValueTiesAwayFromZero) {
  const Case cases[] = {
      {100000000000000.5, ".", "100000000000001"},  // an exact tie
      {-100000000000000.5, ".", "-100000000000001"},
      {0.1234567890123455, ".", "0.123456789012345"},  // 0.12345678901234549696: below the tie
      {1.234567890123455e-10, ".", "1.23456789012345E-10"},
      {1.000000000000005, ".", "1.00000000000001"},  // 1.00000000000000510703: above
      {2.000000000000005, ".", "2"},                 // 2.00000000000000488498: below
  };
  for (const Case& c : cases) EXPECT_EQ(General(c.value, c.separator), c.text) << c.value;
}

TEST(GeneralNumberFormat, InfinityAndNotANumber) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(General(inf, "."), "INF");
  EXPECT_EQ(General(-inf, "."), "-INF");
  EXPECT_EQ(General(std::nan(""), "."), "NAN");
}

TEST(GeneralNumberFormat, AppendsToWhatIsThere) {
  std::string out = "x";
  page::display::AppendGeneralNumber(1.5, ".", out);
  EXPECT_EQ(out, "x1.5");
}

}  // namespace
