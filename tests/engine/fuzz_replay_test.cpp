// Replays the text target's seeds and every kept finding of all three fuzz
// targets (fuzz/findings/<target>) through the targets' own road, so an
// ordinary or sanitized test run meets them again. The dBASE and Paradox seeds
// have their own replays beside the readers' tests.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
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

using Target = int (*)(const uint8_t*, std::size_t);

// Runs every file of `folder` (none when it is absent); returns how many ran.
int ReplayFolder(const std::string& folder, Target target) {
  const std::filesystem::path dir = std::filesystem::path(LUMTABRA_SOURCE_DIR) / folder;
  if (!std::filesystem::is_directory(dir)) return 0;
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    const std::string bytes = testing_support::ReadFile(entry.path().string());
    EXPECT_EQ(target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    ++inputs;
  }
  return inputs;
}

TEST(FuzzReplay, TextSeedsWalkTheWholeRoad) { EXPECT_GE(ReplayFolder("fuzz/corpus/text", FuzzText), 3); }

TEST(FuzzReplay, KeptFindingsRunClean) {
  ReplayFolder("fuzz/findings/dbase", FuzzDbase);
  ReplayFolder("fuzz/findings/paradox", FuzzParadox);
  ReplayFolder("fuzz/findings/text", FuzzText);
}

}  // namespace
