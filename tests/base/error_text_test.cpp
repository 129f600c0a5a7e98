#include "base/error_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorBoxText, FullStopAfterBytesAboveTheDot) {
  struct Case {
    const char* message;
    const char* shown;
  } cases[] = {
      {"", ""},
      {"Missing TableName property", "Missing TableName property."},
      {"ends in a digit 7", "ends in a digit 7."},
      {"colon:", "colon:."},
      {"question?", "question?."},
      {"done.", "done."},
      {"bang!", "bang!"},
      {"paren)", "paren)"},
      {"space ", "space "},
      {"No index for fields 'A'", "No index for fields 'A'"},
      {"minus-", "minus-"},
      {"slash/", "slash/."},
      {"\xC0", "\xC0."},  // a Cyrillic capital counts as unsigned
  };
  for (const auto& c : cases) EXPECT_EQ(base::ErrorBoxText(c.message), c.shown) << c.message;
}

}  // namespace
