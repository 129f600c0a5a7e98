// The full path that reports and messages name, from inside a known folder.
#include "base/full_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// The current folder is .../outer/inner for the test's length.
class FullPathTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.path() / "outer" / "inner");
    before_ = fs::current_path();
    fs::current_path(dir_.path() / "outer" / "inner");
    inner_ = fs::current_path().string();
    outer_ = fs::current_path().parent_path().string();
  }
  void TearDown() override { fs::current_path(before_); }

  // "@" in an expectation stands for the current folder, "@@" for its parent.
  std::string Expected(const std::string& pattern) const {
    if (pattern.rfind("@@", 0) == 0) return outer_ + pattern.substr(2);
    if (pattern.rfind("@", 0) == 0) return inner_ + pattern.substr(1);
    return pattern;
  }

  testing_support::ScratchDir dir_;
  fs::path before_;
  std::string inner_, outer_;
};

struct Case {
  const char* given;
  const char* full;
};

#if defined(_WIN32)
const Case kCases[] = {
    {"", ""},
    {"page.html", "@\\page.html"},
    {"a\\..\\b", "@\\b"},
    {"a/b", "@\\a\\b"},
    {"..\\x", "@@\\x"},
    // A drive or a server: as given, whatever it holds.
    {"C:\\x\\..\\y", "C:\\x\\..\\y"},
    {"c:/x", "c:/x"},
    {"\\\\server\\share\\x", "\\\\server\\share\\x"},
};
#else
const Case kCases[] = {
    {"", ""},
    {"page.html", "@/page.html"},
    {"a/../b", "@/b"},
    {"./x", "@/x"},
    {"x/", "@/x/"},
    {".", "@/"},
    {"..", "@@/"},
    {"a/./b/..", "@/a/"},
    {"/abs//y/", "/abs/y/"},
    {"//net/x", "/net/x"},
    {"a\\b", "@/a\\b"},
};
#endif

TEST_F(FullPathTest, IsTheGivenPathCompletedAndNormalised) {
  for (const Case& c : kCases) {
    EXPECT_EQ(base::FullPath(c.given), Expected(c.full)) << '"' << c.given << '"';
  }
}

}  // namespace
