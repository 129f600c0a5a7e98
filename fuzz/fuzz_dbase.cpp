// Opens a mutated dBASE-family table with a memo and an index file beside it,
// and walks the generate command's whole road.
//
// Input: byte 0 = flags (bit 0: the memo is an .fpt, else a .dbt; bit 1: the
// index is a .cdx, else an .mdx; bit 2: open as the FoxPro kind), then a
// uint32 little-endian length and the .dbf, a uint32 length and the memo file,
// and the rest is the index file. Lengths are cut to what the input holds.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/dbase/dbase_table.h"
#include "engine/io/byte_source.h"
#include "engine/io/sibling_files.h"
#include "fuzz/fuzz_road.h"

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
  const bool foxpro = (flags & 4) != 0;
  const auto make = [&] {
    return engine::dbase::OpenDbaseTable(engine::io::MemorySource(dbf, path),
                                         engine::io::MemorySiblings(path, siblings), foxpro);
  };
  fuzz_road::Walk(make, path);
  return 0;
}
