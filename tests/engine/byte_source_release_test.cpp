// Giving back the memory of a mapped file's pages never changes what the file
// reads as: released bytes come back from the file when read again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/io/byte_source.h"
#include "tests/support/scratch_dir.h"

namespace {

std::vector<unsigned char> Pattern(std::size_t size) {
  std::vector<unsigned char> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>((i * 131 + i / 4096) & 0xFF);
  return bytes;
}

TEST(ByteSourceRelease, ReleasedRangesReadTheSameBytes) {
  testing_support::ScratchDir dir;
  // Five pages and a part of one, whatever the page size up to 64 KiB.
  const std::vector<unsigned char> expected = Pattern(5 * 65536 + 1234);
  dir.Write("t.dbf", expected);
  const auto mapped = engine::io::MapFile(dir.Path("t.dbf"), true);
  const auto memory = engine::io::MemorySource(expected, "m.dbf");
  const std::size_t size = expected.size();
  struct Range {
    std::size_t offset, length;
  } ranges[] = {
      {0, size},  {1, 3 * 65536},      {65536, 65536},     {100, 10},     {size - 1, 1}, {size - 5000, 9999},
      {size, 10}, {size + 4096, 4096}, {2 * 65536 + 7, 0}, {0, SIZE_MAX}, {7, SIZE_MAX},
  };
  for (const engine::io::ByteSource* source : {mapped.get(), memory.get()}) {
    for (const Range& r : ranges) {
      SCOPED_TRACE(source->path() + " offset " + std::to_string(r.offset) + " length " +
                   std::to_string(r.length));
      // Read it all first, so that there is something resident to give back.
      unsigned sum = 0;
      for (unsigned char b : source->bytes()) sum += b;
      EXPECT_GT(sum, 0u);
      source->Release(r.offset, r.length);
      const auto bytes = source->bytes();
      ASSERT_EQ(bytes.size(), size);
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.begin()));
    }
  }
}

}  // namespace
