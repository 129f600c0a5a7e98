// Opens a mutated text table with its schema file beside it and walks the
// generate command's whole road.
//
// Input: a uint32 little-endian length and the .sch file, then the rest is the
// .txt file. The length is cut to what the input holds.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/io/byte_source.h"
#include "engine/io/sibling_files.h"
#include "engine/text/text_table.h"
#include "fuzz/fuzz_road.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  uint32_t length = 0;
  for (int i = 0; i < 4 && size > 0; ++i, ++data, --size) length |= static_cast<uint32_t>(*data) << (8 * i);
  if (length > size) length = static_cast<uint32_t>(size);
  std::vector<unsigned char> schema(data, data + length);
  std::vector<unsigned char> text(data + length, data + size);
  const std::string path = "/fuzz/t.txt";
  const std::map<std::string, std::vector<unsigned char>> siblings{{".SCH", std::move(schema)}};
  const auto make = [&] {
    return engine::text::OpenTextTable(engine::io::MemorySource(text, path),
                                       engine::io::MemorySiblings(path, siblings));
  };
  fuzz_road::Walk(make, path);
  return 0;
}
