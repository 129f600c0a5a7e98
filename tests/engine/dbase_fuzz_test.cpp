// Replays the fuzz target's seeds and findings (fuzz/corpus/dbase) as an
// ordinary test, so every input the fuzzer once tripped on stays covered.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/fuzz_dbase.cpp"
#include "tests/support/scratch_dir.h"

namespace {

TEST(DbaseFuzz, EveryKeptInputRunsClean) {
  const std::filesystem::path folder =
      std::filesystem::path(LUMTABRA_SOURCE_DIR) / "fuzz" / "corpus" / "dbase";
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string bytes = testing_support::ReadFile(entry.path().string());
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    ++inputs;
  }
  EXPECT_GE(inputs, 5);
}

}  // namespace
