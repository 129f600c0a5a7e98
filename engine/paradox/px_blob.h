// Blob fields: the 10-byte pointer at the end of the field and, when the .mb file
// is there, the check that the pointer leads to a blob of that length.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/bytes/byte_view.h"
#include "engine/paradox/px_cipher.h"

namespace engine::paradox {

struct BlobPointer {
  uint32_t locator = 0;  // .mb block offset, low byte replaced by the entry index
  uint32_t length = 0;   // bytes of the blob
  uint16_t leader = 0;   // bytes of the field before the pointer
};

// The .mb file as blob reads see it: the bytes as stored, or unscrambled as
// they are read when the file is encrypted. Immutable: cursors share it.
class BlobFile {
 public:
  // The .mb of a table whose key is `table_key` (0: plain). An encrypted
  // table's .mb is read plain when it starts with a plain .mb header, as
  // some writers leave it.
  BlobFile(bytes::ByteView file, uint32_t table_key);

  bool encrypted() const { return cipher_.has_value(); }
  // Whether the bytes [offset, offset + length) can be read.
  bool Has(uint64_t offset, uint64_t length) const;
  // The bytes [offset, offset + length): a view of the file's own, or
  // unscrambled into `scratch`. Throws bytes::OutOfRange unless Has.
  std::span<const unsigned char> Read(uint64_t offset, std::size_t length,
                                      std::vector<unsigned char>& scratch) const;
  // The same into `out`, for a few bytes at a time.
  void Copy(uint64_t offset, std::span<unsigned char> out) const;

 private:
  bytes::ByteView file_;
  std::optional<Cipher> cipher_;
};

// The pointer of a blob field's stored bytes; false when the field is too short
// to hold one.
bool ReadBlobPointer(std::span<const unsigned char> field, BlobPointer& out);

// Whether the value of `p` is wholly in the field's leader (nothing in the .mb).
bool InLeader(const BlobPointer& p);

// Whether `p` leads to a block of `mb` holding exactly `p.length` bytes: a block of
// its own (type 2) or an entry of a suballocated block (type 3).
bool ResolvesIn(const BlobFile& mb, const BlobPointer& p);

// The blob's bytes there, when `p` resolves: a view of the file's own, or
// unscrambled into `scratch`.
std::optional<std::span<const unsigned char>> BlobIn(const BlobFile& mb, const BlobPointer& p,
                                                     std::vector<unsigned char>& scratch);

// The text of a formatted memo's blob: the first of its sections (after a
// count of sections, the text's length and a type and length for each other
// section), which ends in a NUL; nullopt when the blob has no such layout.
std::optional<std::span<const unsigned char>> FormattedMemoText(std::span<const unsigned char> blob);

}  // namespace engine::paradox
