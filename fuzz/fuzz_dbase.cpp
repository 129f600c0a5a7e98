// Opens a mutated dBASE-family table with a memo and an index file beside it,
// then walks every record in every order and reads every value.
//
// Input: byte 0 = flags (bit 0: the memo is an .fpt, else a .dbt; bit 1: the
// index is a .cdx, else an .mdx; bit 2: open as the FoxPro kind), then a
// uint32 little-endian length and the .dbf, a uint32 length and the memo file,
// and the rest is the index file. Lengths are cut to what the input holds.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/dbase/dbase_table.h"
#include "engine/engine_error.h"
#include "engine/io/byte_source.h"
#include "engine/io/sibling_files.h"

namespace {

std::vector<unsigned char> Take(const uint8_t*& data, std::size_t& size) {
  uint32_t length = 0;
  for (int i = 0; i < 4 && size > 0; ++i, ++data, --size) length |= static_cast<uint32_t>(*data) << (8 * i);
  if (length > size) length = static_cast<uint32_t>(size);
  std::vector<unsigned char> out(data, data + length);
  data += length;
  size -= length;
  return out;
}

void Walk(engine::TableSource& table, std::optional<std::size_t> index) {
  auto cursor = table.OpenCursor(index);
  volatile unsigned sink = 0;
  while (cursor->Next()) {
    for (std::size_t c = 0; c < table.columns().size(); ++c) {
      const engine::Value v = cursor->Get(c);
      for (char ch : v.text) sink = sink + static_cast<unsigned char>(ch);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  ++data;
  --size;
  std::vector<unsigned char> dbf = Take(data, size);
  std::vector<unsigned char> memo = Take(data, size);
  std::vector<unsigned char> index(data, data + size);
  const std::string path = "/fuzz/t.dbf";
  std::map<std::string, std::vector<unsigned char>> siblings;
  if (!memo.empty()) siblings[(flags & 1) ? ".FPT" : ".DBT"] = std::move(memo);
  if (!index.empty()) siblings[(flags & 2) ? ".CDX" : ".MDX"] = std::move(index);
  try {
    auto table = engine::dbase::OpenDbaseTable(engine::io::MemorySource(std::move(dbf), path),
                                               engine::io::MemorySiblings(path, std::move(siblings)),
                                               (flags & 4) != 0);
    table->exact_count();
    table->plain_count();
    for (std::optional<std::size_t> order = std::nullopt;;) {
      try {
        Walk(*table, order);
      } catch (const engine::EngineError&) {
        // "Corrupt index." and "Index is out of date." are answers, not faults.
      }
      const std::size_t next = order ? *order + 1 : 0;
      if (next >= table->indexes().size()) break;
      order = next;
    }
  } catch (const engine::EngineError&) {
  }
  return 0;
}
