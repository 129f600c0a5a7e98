// Replays the fuzz seeds of the Paradox reader through the fuzz target's own
// road, so an ordinary (or sanitized) test run covers them too.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/fuzz_paradox.cpp"
#include "tests/support/scratch_dir.h"

namespace {

TEST(ParadoxFuzzReplay, EverySeedRunsToTheEnd) {
  const std::filesystem::path dir = std::filesystem::path(LUMTABRA_SOURCE_DIR) / "fuzz/corpus/paradox";
  std::size_t seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string bytes = testing_support::ReadFile(entry.path().string());
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    ++seeds;
  }
  EXPECT_GT(seeds, 0u);
}

}  // namespace
