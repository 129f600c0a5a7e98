#include "engine/paradox/px_cipher.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/password.h"

namespace engine::paradox {
namespace {

// The scrambling's three fixed tables, 256 bytes each, as hex, 16 bytes a
// line. They follow no formula we could find. They were taken from a
// library that writes such tables and checked on the engine's own encrypted
// files: with each one's stored key every data block and the whole blob
// file unscramble to block headers that chain, records that read as the
// tables' other readers show them and blob lengths equal to the records'.
// The password checks of tables made with known passwords confirm them
// (tests/engine/paradox_password_test.cpp).
constexpr std::string_view kMoveMask =  // masked by the plain byte's place
    "b2a50cdd38fecb5b0c23ec6a953ed52d"
    "2cf72d30ea1598b45f82d3aff44c8416"
    "74170511acdb43919c77a038bed68f25"
    "b1ee6d803714a97a57386c2fa64f7c38"
    "71d40b51f6b945211d6c4d876ea7e721"
    "0d85f4ce3a816a3ed732a423ace90191"
    "b0edc74612ac153dff1b7b3bbaee2c2c"
    "68a66260ed5b843361623979d4d2eb60"
    "b8251ddbff3a219ab0c3f76352f52294"
    "f9b4b7be9f543bcee13c73cbea2d4500"
    "9dc278e7960f143aa4dc01648dd6594e"
    "390f157df08c8ac578034ae8fbef18b4"
    "523179d08eaac3c6ceede9425ad62d06"
    "c79ab13862d97e6174d246decb2b0c59"
    "0b649d1c4fb206919b63b5b2a9fdad5a"
    "38f9136e9d2d4b02f9136f50cb2109fa";
constexpr std::string_view kSlotMask =  // a permutation; masked by the scrambled byte's place
    "61a7790237346f8101c2b2b3d64d3e03"
    "0660984446681ceb104a5bae22482442"
    "9f5590c17d2f6c414e8256d81e3228c6"
    "edbc3c3ae9873b8f8608a3fba46299ff"
    "59b9de2d58931bb1762baad92aaccaf9"
    "e0b7051177a98eefb5bb26ea8d189bfe"
    "c7f85a83fd2e6b8433fa69d474bfcbc4"
    "19963fe525f2a5d595f3a039dce4a17f"
    "7b497af1eef7750991679738d3894731"
    "1f2c0ece20cc9c2317920ff4136471c8"
    "cd3db4cfe15052af6d27b69430048c53"
    "4bd24f21296a1aec5c7e519a0d85e61d"
    "c588a8dd9ef65fdabd6e9d54db5ec080"
    "5db840631512a20c07ad70147216d0a6"
    "6535bae7abfcc3c9be0bb0f545e24c73"
    "0a3678438b8af066d100df7ce3e857d7";
constexpr std::string_view kShuffle =  // a permutation: where each plain byte goes, and a mask
    "f908030fad5210d83987f0e9d7bc929a"
    "1853d59cdbd4dd985d70b64616bf2c90"
    "94b31c971e745aa92eb44c4991436525"
    "ac8f2d6805e1f1048b7b333632a10e72"
    "d2271ff313ec148e1d8119b0ee0d28b2"
    "a5baa6afcb212afe4440621ab8d0cdc6"
    "11003dd39de0f789156ab56626a8c906"
    "da9edcef6c864854f2028280fb24b97f"
    "cf07296367bd3835c18df5f4ae5c5637"
    "22889945ab78718a123ebb5e96cac420"
    "7a7ed63a3c76df01c2554ae44dd91ba7"
    "ea470a0ba258aa51d141e25931c8e86d"
    "ce2309e66fc02f609fe74e6e95a093a3"
    "def8b18c6b770cff2b4bc7cc7cc342fa"
    "50a4edfc7d73bee3fd345b17b7308457"
    "f68375799bebc585614f693be5645f3f";

using Table = std::array<unsigned char, 256>;

constexpr int HexValue(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

constexpr Table Parse(std::string_view hex) {
  Table t{};
  for (std::size_t i = 0; i < t.size(); ++i) {
    t[i] = static_cast<unsigned char>(HexValue(hex[2 * i]) * 16 + HexValue(hex[2 * i + 1]));
  }
  return t;
}

constexpr Table kA = Parse(kMoveMask);
constexpr Table kB = Parse(kSlotMask);
constexpr Table kC = Parse(kShuffle);
static_assert(kMoveMask.size() == 512 && kSlotMask.size() == 512 && kShuffle.size() == 512);

constexpr bool IsPermutation(const Table& t) {
  std::array<bool, 256> seen{};
  for (const unsigned char b : t) {
    if (seen[b]) return false;
    seen[b] = true;
  }
  return true;
}
// A shuffle that lost a slot would unscramble two bytes from one.
static_assert(IsPermutation(kB) && IsPermutation(kC));

constexpr std::size_t kChunk = 256;

// The four bytes that key one chunk.
struct ChunkKey {
  unsigned char p0, p1, p2, p3;
};

// The plain byte at `x` of a chunk lands at slot Slot(x), masked by Mask(x).
inline unsigned Slot(unsigned x, const ChunkKey& k) { return (kC[x] - k.p3) & 0xFFu; }
inline unsigned char Mask(unsigned x, unsigned y, const ChunkKey& k) {
  return static_cast<unsigned char>(kA[(x + k.p0) & 0xFFu] ^ kB[(y + k.p1) & 0xFFu] ^ kC[(y + k.p2) & 0xFFu]);
}

// The key of the chunk at `from_blocks` bytes past the plain header: a block
// file's chunks by their place in their block and the block's number (its low
// byte: numbers past 255 wrap), a blob file's all alike.
ChunkKey KeyOf(unsigned char k0, unsigned char k1, uint32_t block_size, uint64_t from_blocks) {
  if (block_size == 0)
    return {k0, k1, static_cast<unsigned char>(k0 + 1), static_cast<unsigned char>(k1 + 1)};
  return {k0, k1, static_cast<unsigned char>(from_blocks % block_size / kChunk),
          static_cast<unsigned char>(from_blocks / block_size + 1)};
}

void Scramble(const unsigned char* plain, unsigned char* out, const ChunkKey& k) {
  for (unsigned x = 0; x < kChunk; ++x) {
    const unsigned y = Slot(x, k);
    out[y] = static_cast<unsigned char>(plain[x] ^ Mask(x, y, k));
  }
}

}  // namespace

uint32_t PasswordChecksum(std::span<const unsigned char> password) {
  const std::size_t n = password.size();
  if (n == 0 || n > kChunk - 1) return 0;
  std::array<unsigned char, kChunk> buffer{};
  std::array<unsigned char, kChunk> scrambled{};
  // The low half: the password repeated over a chunk, scrambled by its own
  // first four bytes.
  for (std::size_t i = 0; i < kChunk; ++i) buffer[i] = password[i % n];
  Scramble(buffer.data(), scrambled.data(), {buffer[0], buffer[1], buffer[2], buffer[3]});
  const uint32_t low = scrambled[0] | (uint32_t{scrambled[1]} << 8);
  // The high half: the password, then each later byte drawn from the one n
  // places before it; scrambled, then folded by even and odd places.
  for (std::size_t i = 0; i < n; ++i) buffer[i] = password[i];
  for (std::size_t i = n; i < kChunk; ++i) buffer[i] = static_cast<unsigned char>(kA[buffer[i - n]] ^ i);
  Scramble(buffer.data(), scrambled.data(), {buffer[0], buffer[20], buffer[40], buffer[255]});
  uint32_t even = 0;
  uint32_t odd = 0;
  for (std::size_t i = 0; i < kChunk; i += 2) {
    even ^= scrambled[i];
    odd ^= scrambled[i + 1];
  }
  uint32_t high = (odd << 8) | even;
  if (high == 0) high = 1;
  // Both buffers held the password's bytes.
  base::WipeBytes(buffer.data(), buffer.size());
  base::WipeBytes(scrambled.data(), scrambled.size());
  return (high << 16) | low;
}

Cipher Cipher::ForBlocks(uint32_t key, uint32_t header_size, uint32_t block_size) {
  Cipher c;
  c.k0_ = static_cast<unsigned char>(key);
  c.k1_ = static_cast<unsigned char>(key >> 8);
  c.plain_end_ = header_size;
  c.block_size_ = block_size;
  return c;
}

Cipher Cipher::ForBlobFile(uint32_t key) {
  Cipher c;
  c.k0_ = static_cast<unsigned char>(key);
  c.k1_ = static_cast<unsigned char>(key >> 8);
  return c;
}

uint64_t Cipher::ReadableEnd(uint64_t size) const {
  if (size <= plain_end_) return size;
  return plain_end_ + (size - plain_end_) / kChunk * kChunk;
}

void Cipher::Decipher(bytes::ByteView file, uint64_t offset, std::span<unsigned char> out) const {
  std::size_t done = 0;
  while (done < out.size()) {
    const uint64_t at = offset + done;
    if (at < plain_end_) {
      const auto n = static_cast<std::size_t>(std::min<uint64_t>(out.size() - done, plain_end_ - at));
      const auto plain = file.Span(static_cast<std::size_t>(at), n);
      std::copy(plain.begin(), plain.end(), out.begin() + static_cast<std::ptrdiff_t>(done));
      done += n;
      continue;
    }
    const uint64_t from_blocks = at - plain_end_;
    const auto x0 = static_cast<unsigned>(from_blocks % kChunk);
    const ChunkKey k = KeyOf(k0_, k1_, block_size_, from_blocks);
    const unsigned char* chunk = file.Span(static_cast<std::size_t>(at - x0), kChunk).data();
    const std::size_t n = std::min<std::size_t>(out.size() - done, kChunk - x0);
    for (unsigned x = x0; x < x0 + n; ++x) {
      const unsigned y = Slot(x, k);
      out[done++] = static_cast<unsigned char>(chunk[y] ^ Mask(x, y, k));
    }
  }
}

std::vector<unsigned char> Cipher::DecipherWhole(bytes::ByteView file) const {
  std::vector<unsigned char> plain(static_cast<std::size_t>(ReadableEnd(file.size())));
  Decipher(file, 0, plain);
  return plain;
}

void Cipher::Encipher(std::span<unsigned char> file) const {
  std::array<unsigned char, kChunk> plain{};
  for (uint64_t at = plain_end_; at + kChunk <= file.size(); at += kChunk) {
    const ChunkKey k = KeyOf(k0_, k1_, block_size_, at - plain_end_);
    unsigned char* chunk = file.data() + at;
    std::copy(chunk, chunk + kChunk, plain.begin());
    Scramble(plain.data(), chunk, k);
  }
}

}  // namespace engine::paradox
