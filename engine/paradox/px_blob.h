// Blob fields: the 10-byte pointer at the end of the field and, when the .mb file
// is there, the check that the pointer leads to a blob of that length.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "engine/bytes/byte_view.h"

namespace engine::paradox {

struct BlobPointer {
  uint32_t locator = 0;  // .mb block offset, low byte replaced by the entry index
  uint32_t length = 0;   // bytes of the blob
  uint16_t leader = 0;   // bytes of the field before the pointer
};

// The pointer of a blob field's stored bytes; false when the field is too short
// to hold one.
bool ReadBlobPointer(std::span<const unsigned char> field, BlobPointer& out);

// Whether the value of `p` is wholly in the field's leader (nothing in the .mb).
bool InLeader(const BlobPointer& p);

// Whether `p` leads to a block of `mb` holding exactly `p.length` bytes: a block of
// its own (type 2) or an entry of a suballocated block (type 3).
bool ResolvesIn(bytes::ByteView mb, const BlobPointer& p);

// The blob's bytes there, when `p` resolves.
std::optional<std::span<const unsigned char>> BlobIn(bytes::ByteView mb, const BlobPointer& p);

// The text of a formatted memo's blob: the first of its sections (after a
// count of sections, the text's length and a type and length for each other
// section), which ends in a NUL; nullopt when the blob has no such layout.
std::optional<std::span<const unsigned char>> FormattedMemoText(std::span<const unsigned char> blob);

}  // namespace engine::paradox
