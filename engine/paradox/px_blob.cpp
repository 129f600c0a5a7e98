#include "engine/paradox/px_blob.h"

namespace engine::paradox {
namespace {

constexpr std::size_t kPointerSize = 10;
constexpr uint8_t kSingleBlob = 2;
constexpr uint8_t kSuballocated = 3;
constexpr uint32_t kOwnBlockIndex = 0xFF;
constexpr uint32_t kEntries = 64;

}  // namespace

bool ReadBlobPointer(std::span<const unsigned char> field, BlobPointer& out) {
  if (field.size() < kPointerSize) return false;
  const bytes::ByteView v(field);
  const std::size_t at = field.size() - kPointerSize;
  out.locator = v.U32LE(at);
  out.length = v.U32LE(at + 4);
  out.leader = static_cast<uint16_t>(field.size() - kPointerSize);
  return true;
}

bool InLeader(const BlobPointer& p) { return p.locator == 0 && p.length <= p.leader; }

bool ResolvesIn(bytes::ByteView mb, const BlobPointer& p) {
  const uint32_t block = p.locator & 0xFFFFFF00u;
  const uint32_t index = p.locator & 0xFFu;
  // Block 0 is the .mb header, never a blob.
  if (block == 0 || !mb.Has(block, 12)) return false;
  const uint8_t type = mb.U8(block);
  if (index == kOwnBlockIndex) {
    return type == kSingleBlob && mb.U32LE(block + 3) == p.length && mb.Has(block + 9, p.length);
  }
  if (type != kSuballocated || index >= kEntries) return false;
  const std::size_t entry = block + 12 + 5 * std::size_t{index};
  if (!mb.Has(entry, 5)) return false;
  const uint32_t data = mb.U8(entry) * 16u;
  const uint32_t units = mb.U8(entry + 1);
  const uint32_t tail = mb.U8(entry + 4);
  if (units == 0 || tail == 0 || tail > 16) return false;
  return (units - 1) * 16 + tail == p.length && mb.Has(block + std::size_t{data}, p.length);
}

}  // namespace engine::paradox
