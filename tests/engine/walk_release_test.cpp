// A walk gives the bytes it has passed back to the system in steps, and never
// those it reads again: a long walk keeps a bounded part of a mapped file.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/order_reads.h"
#include "engine/io/release_behind.h"

namespace {

using engine::io::kFloorStride;
using engine::io::kReleaseStep;
using Ranges = std::vector<std::pair<uint64_t, uint64_t>>;  // [begin, end) given back, in turn

// Records what is given back. Its bytes are never touched, so a large one
// costs no memory.
class Recording : public engine::io::ByteSource {
 public:
  explicit Recording(std::size_t size) : size_(size), bytes_(new unsigned char[size]) {}
  std::span<const unsigned char> bytes() const override { return {bytes_.get(), size_}; }
  const std::string& path() const override { return path_; }
  void Release(std::size_t offset, std::size_t length) const override {
    released.emplace_back(offset, offset + length);
  }
  mutable Ranges released;

 private:
  std::size_t size_;
  std::unique_ptr<unsigned char[]> bytes_;
  std::string path_ = "t";
};

TEST(WalkRelease, AForwardWalkGivesBackWhatItPassedOnceAStepHasGathered) {
  Recording source(1);
  engine::io::ReleaseBehind behind(&source, 100);
  const uint64_t step = 100 + kReleaseStep;
  const struct {
    bool all;
    uint64_t offset;
    Ranges released;
  } calls[] = {
      {false, 100, {}},
      {false, step - 1, {}},
      {false, step, {{100, step}}},
      {false, step + 5, {{100, step}}},
      {true, step + 5, {{100, step}, {step, step + 5}}},
      {false, step + 5 + kReleaseStep, {{100, step}, {step, step + 5}, {step + 5, step + 5 + kReleaseStep}}},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE((c.all ? "All " : "Upto ") + std::to_string(c.offset));
    if (c.all) {
      behind.All(c.offset);
    } else {
      behind.Upto(c.offset);
    }
    EXPECT_EQ(source.released, c.released);
  }
}

// Records of 4 KiB numbered from 1, three strides and a bit of them: a
// stride of a climbing order spans one release step.
TEST(WalkRelease, AnIndexOrderGivesBackOnlyWhatLiesBelowEveryRecordStillToCome) {
  constexpr uint32_t kLength = 4096;
  constexpr std::size_t kRecords = 3 * kFloorStride + 10;
  static_assert(kFloorStride * kLength == kReleaseStep);
  const auto offset_of = [](uint32_t number) { return uint64_t{number - 1} * kLength; };
  std::vector<uint32_t> climbing(kRecords);
  for (std::size_t i = 0; i < kRecords; ++i) climbing[i] = static_cast<uint32_t>(i + 1);
  std::vector<uint32_t> last_first = climbing;
  std::swap(last_first.front(), last_first.back());
  const std::vector<uint32_t> descending(climbing.rbegin(), climbing.rend());
  const struct {
    const char* what;
    std::vector<uint32_t> order;
    Ranges released;
  } cases[] = {
      {"climbing",
       climbing,
       {{0, kReleaseStep}, {kReleaseStep, 2 * kReleaseStep}, {2 * kReleaseStep, 3 * kReleaseStep}}},
      {"the first record read last", last_first, {}},
      {"descending", descending, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Recording source(kRecords * kLength);
    engine::io::OrderReads reads(&source, c.order, 0, kLength);
    for (std::size_t i = 0; i < c.order.size(); ++i) reads.Before(i, offset_of);
    EXPECT_EQ(source.released, c.released);
  }
}

}  // namespace
