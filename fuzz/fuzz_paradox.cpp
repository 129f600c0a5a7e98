// Opens a mutated Paradox table with a primary index, a blob file and one
// secondary index beside it, and walks the generate command's whole road.
//
// Input: u8 index naming (bit 0: a composite .XGn, else a single .Xnn; bits
// 1-4: n, from .X02 or .XG0 on; bit 5: the same bytes also stand under the
// other kind's name, so two indexes are sorted out; bit 6: the table is read
// as encrypted, its and the index's key words set to the check value of the
// password "fuzz", which the opening is given), then four u32
// little-endian lengths (.db, .px, .mb, index), then the four files' bytes in
// that order. A length past the end of the input takes what is left.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/byte_source.h"
#include "engine/io/sibling_files.h"
#include "engine/paradox/paradox_table.h"
#include "engine/paradox/px_cipher.h"
#include "fuzz/fuzz_road.h"

namespace {

uint32_t Length(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  constexpr std::size_t kPrefix = 1 + 4 * 4;
  if (size < kPrefix) return 0;
  const unsigned number = (data[0] >> 1) & 0xF;
  const char* const hex = "0123456789ABCDEF";
  const std::string single = std::string(".X") + hex[(number + 2) >> 4] + hex[(number + 2) & 0xF];
  const std::string composite = std::string(".XG") + hex[number];
  const bool is_composite = (data[0] & 1) != 0;
  std::vector<std::vector<unsigned char>> parts(4);
  std::size_t pos = kPrefix;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t want = Length(data + 1 + 4 * i);
    const std::size_t take = want < size - pos ? want : size - pos;
    parts[i].assign(data + pos, data + pos + take);
    pos += take;
  }
  engine::OpenOptions options;
  if ((data[0] & 0x40) != 0) {
    const std::string_view password = "fuzz";
    auto given = std::make_shared<base::Password>();
    for (const char c : password) given->Append(static_cast<unsigned char>(c));
    options.password = given;
    const uint32_t key = engine::paradox::PasswordChecksum(given->bytes());
    for (std::size_t i : {0, 3}) {
      std::vector<unsigned char>& file = parts[i];
      if (file.size() < 0x60) continue;
      const std::size_t at = file[0x39] >= 5 ? 0x5C : 0x25;
      for (int b = 0; b < 4; ++b) file[at + b] = static_cast<unsigned char>(key >> (8 * b));
    }
  }
  std::map<std::string, std::vector<unsigned char>> siblings;
  siblings[".DB"] = parts[0];
  if (!parts[1].empty()) siblings[".PX"] = parts[1];
  if (!parts[2].empty()) siblings[".MB"] = parts[2];
  if (!parts[3].empty()) {
    siblings[is_composite ? composite : single] = parts[3];
    if ((data[0] & 0x20) != 0) siblings[is_composite ? single : composite] = parts[3];
  }
  const auto make = [&] {
    return engine::paradox::OpenParadoxTable(engine::io::MemorySource(parts[0], "/fuzz/T.DB"),
                                             engine::io::MemorySiblings("/fuzz/T.DB", siblings), options);
  };
  fuzz_road::Walk(make, "/fuzz/T.DB");
  return 0;
}
