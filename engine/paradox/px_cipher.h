// Encrypted Paradox files: the check value a header keeps for the password,
// and the scrambling of the data. Each 256-byte chunk of scrambled bytes is a
// shuffle of its plain bytes, each masked; four key bytes per chunk, two from
// the file's key and two from the chunk's place, so any byte can be read back
// from its chunk alone. Layout: docs/formats/paradox.md, "Encryption".
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/bytes/byte_view.h"

namespace engine::paradox {

// The value a header stores for `password` (1 to 255 bytes; 0 for any
// other). Its low half keys the scrambling; its high half, a second digest,
// serves only to check the password.
uint32_t PasswordChecksum(std::span<const unsigned char> password);

// How one file's bytes are scrambled. Immutable: cursors and threads share it.
class Cipher {
 public:
  // A .db or .X* file: plain below `header_size`, then blocks of `block_size`
  // bytes (a multiple of 256), numbered from 1, each chunk keyed by its block.
  static Cipher ForBlocks(uint32_t key, uint32_t header_size, uint32_t block_size);
  // A .mb file: scrambled whole from its first byte, every chunk alike.
  static Cipher ForBlobFile(uint32_t key);

  // Where the bytes that can be read back end in a file of `size` bytes:
  // after its last whole chunk (a chunk cut short has lost some of its bytes).
  uint64_t ReadableEnd(uint64_t size) const;
  // The plain bytes of `file` at [offset, offset + out.size()) into `out`.
  // Throws bytes::OutOfRange when a chunk they need is not whole in `file`.
  void Decipher(bytes::ByteView file, uint64_t offset, std::span<unsigned char> out) const;
  // The plain bytes of the whole of `file` up to ReadableEnd, for the reads
  // that want the file at once (an index order's matching).
  std::vector<unsigned char> DecipherWhole(bytes::ByteView file) const;
  // Scrambles `file`'s whole chunks in place, as a writer does (for tests).
  void Encipher(std::span<unsigned char> file) const;

 private:
  Cipher() = default;
  unsigned char k0_ = 0;
  unsigned char k1_ = 0;
  uint64_t plain_end_ = 0;   // the header's bytes, never scrambled
  uint32_t block_size_ = 0;  // 0: one key for every chunk (a .mb)
};

}  // namespace engine::paradox
