// Replays every input kept for the fuzz targets (fuzz/corpus/<target>: the
// seeds, and the findings a run once tripped on, named finding-...) through
// the targets' own road, so an ordinary or sanitized test run meets them
// again. A target without its folder or with too few inputs fails, and so
// does a folder named for no target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

#include "tests/support/scratch_dir.h"

// Each target defines the same entry point; here each gets a name of its own.
#define LLVMFuzzerTestOneInput FuzzDbase
#include "fuzz/fuzz_dbase.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput FuzzParadox
#include "fuzz/fuzz_paradox.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput FuzzText
#include "fuzz/fuzz_text.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

namespace fs = std::filesystem;

struct Target {
  const char* folder;  // under fuzz/corpus
  int (*run)(const uint8_t*, std::size_t);
  int least;  // inputs the folder holds at the least, so lost seeds show
};

const Target kTargets[] = {
    {"dbase", FuzzDbase, 5},
    {"paradox", FuzzParadox, 1},
    {"text", FuzzText, 3},
};

// The case's name in test listings.
void PrintTo(const Target& target, std::ostream* out) { *out << target.folder; }

fs::path CorpusRoot() { return fs::path(LUMTABRA_SOURCE_DIR) / "fuzz" / "corpus"; }

class FuzzReplay : public testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, EveryKeptInputRunsClean) {
  const Target& target = GetParam();
  const fs::path folder = CorpusRoot() / target.folder;
  ASSERT_TRUE(fs::is_directory(folder)) << folder.string() << " is missing";
  int inputs = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().filename().string());
    ASSERT_TRUE(entry.is_regular_file()) << "not a file";
    const std::string bytes = testing_support::ReadFile(entry.path().string());
    EXPECT_EQ(target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    ++inputs;
  }
  EXPECT_GE(inputs, target.least);
}

INSTANTIATE_TEST_SUITE_P(Corpus, FuzzReplay, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<Target>& info) {
                           return std::string(info.param.folder);
                         });

// Inputs kept where no target looks would never run again.
TEST(FuzzCorpus, EveryFolderIsNamedForATarget) {
  for (const auto& entry : fs::directory_iterator(CorpusRoot())) {
    const std::string name = entry.path().filename().string();
    const bool known = std::any_of(std::begin(kTargets), std::end(kTargets),
                                   [&](const Target& t) { return name == t.folder; });
    EXPECT_TRUE(known) << "fuzz/corpus/" << name << " is named for no fuzz target";
  }
}

}  // namespace
