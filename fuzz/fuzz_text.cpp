// Opens a mutated text table with its schema file beside it, then walks every
// record and reads every value.
//
// Input: a uint32 little-endian length and the .sch file, then the rest is the
// .txt file. The length is cut to what the input holds.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine/io/byte_source.h"
#include "engine/io/sibling_files.h"
#include "engine/text/text_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  uint32_t length = 0;
  for (int i = 0; i < 4 && size > 0; ++i, ++data, --size) length |= static_cast<uint32_t>(*data) << (8 * i);
  if (length > size) length = static_cast<uint32_t>(size);
  std::vector<unsigned char> schema(data, data + length);
  std::vector<unsigned char> text(data + length, data + size);
  const std::string path = "/fuzz/t.txt";
  try {
    auto table = engine::text::OpenTextTable(engine::io::MemorySource(std::move(text), path),
                                             engine::io::MemorySiblings(path, {{".SCH", std::move(schema)}}));
    table->exact_count();
    table->plain_count();
    auto cursor = table->OpenCursor(std::nullopt);
    volatile unsigned sink = 0;
    while (cursor->Next()) {
      for (std::size_t c = 0; c < table->columns().size(); ++c) {
        const engine::Value v = cursor->Get(c);
        for (char ch : v.text) sink = sink + static_cast<unsigned char>(ch);
      }
    }
  } catch (const engine::EngineError&) {
  }
  return 0;
}
