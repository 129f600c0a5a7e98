/*
 * Checks how a failure becomes the text shown to the user, in two steps. One function takes a bare
 * message and decides whether to end it with a full stop; the other takes a caught exception of
 * whatever kind and yields the finished text, or nothing when the failure is to stay silent. The
 * expected texts are Windows-1251 bytes.
 */
#include "base/error_text.h"

#include <gtest/gtest.h>

#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/exception.h"

namespace {

// The last byte decides: a stop is added when it is greater than '.', 0x2E. So '/' (0x2F) and '7'
// (0x37) get one, while '-' (0x2D) and ')' (0x29) do not, and an empty message stays empty. The
// byte must be compared as unsigned: 0xC0 is 192, but as a signed char it would be -64 and get no
// stop.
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

// One text per kind of exception, for both windows and the command line.
TEST(ErrorDisplayText, EachKindOfException) {
  struct Case {
    const char* name;
    std::exception_ptr error;
    std::optional<std::string> shown;
  };
  // An abort has no text at all, which differs from an empty one. EWriteError shows a fixed text
  // in place of its detail. In the "no such letter" row the letter first becomes '?', and as 0x3F
  // is above the dot, the stop follows.
  const Case cases[] = {
      {"abort", std::make_exception_ptr(base::EAbort()), std::nullopt},
      {"message", std::make_exception_ptr(base::Exception("Table does not exist")), "Table does not exist."},
      {"a kind of message", std::make_exception_ptr(base::EWriteError("/p.html: disk full")),
       "Stream write error."},
      {"Windows-1251 message", std::make_exception_ptr(base::Exception("\xCE\xF8\xE8\xE1\xEA\xE0")),
       "\xCE\xF8\xE8\xE1\xEA\xE0."},
      // The libraries' own texts are UTF-8; a letter Windows-1251 lacks becomes '?'.
      {"standard", std::make_exception_ptr(std::runtime_error("out of luck \xD0\xBA")), "out of luck \xEA."},
      {"no such letter", std::make_exception_ptr(std::runtime_error("\xC3\xBC")), "?."},
      {"memory", std::make_exception_ptr(std::bad_alloc()), "std::bad_alloc."},
      {"not a standard exception", std::make_exception_ptr(42), "Unknown exception."},
  };
  for (const Case& c : cases) EXPECT_EQ(base::ErrorDisplayText(c.error), c.shown) << c.name;
}

}  // namespace
