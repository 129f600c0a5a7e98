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

bool ResolvesIn(bytes::ByteView mb, const BlobPointer& p) { return BlobIn(mb, p).has_value(); }

std::optional<std::span<const unsigned char>> BlobIn(bytes::ByteView mb, const BlobPointer& p) {
  const uint32_t block = p.locator & 0xFFFFFF00u;
  const uint32_t index = p.locator & 0xFFu;
  // Block 0 is the .mb header, never a blob.
  if (block == 0 || !mb.Has(block, 12)) return std::nullopt;
  const uint8_t type = mb.U8(block);
  if (index == kOwnBlockIndex) {
    if (type != kSingleBlob || mb.U32LE(block + 3) != p.length || !mb.Has(block + 9, p.length)) {
      return std::nullopt;
    }
    return mb.Span(block + 9, p.length);
  }
  if (type != kSuballocated || index >= kEntries) return std::nullopt;
  const std::size_t entry = block + 12 + 5 * std::size_t{index};
  if (!mb.Has(entry, 5)) return std::nullopt;
  const uint32_t data = mb.U8(entry) * 16u;
  const uint32_t units = mb.U8(entry + 1);
  const uint32_t tail = mb.U8(entry + 4);
  if (units == 0 || tail == 0 || tail > 16) return std::nullopt;
  if ((units - 1) * 16 + tail != p.length || !mb.Has(block + std::size_t{data}, p.length))
    return std::nullopt;
  return mb.Span(block + std::size_t{data}, p.length);
}

std::optional<std::span<const unsigned char>> FormattedMemoText(std::span<const unsigned char> blob) {
  // u32 count of sections, u32 length of the text (its closing NUL included),
  // then six bytes (u16 type, u32 length) for each section after the text,
  // then the text.
  constexpr uint32_t kMostSections = 64;
  const bytes::ByteView v(blob);
  if (!v.Has(0, 8)) return std::nullopt;
  const uint32_t sections = v.U32LE(0);
  const uint32_t length = v.U32LE(4);
  if (sections == 0 || sections > kMostSections) return std::nullopt;
  const std::size_t at = 8 + 6 * std::size_t{sections - 1};
  if (length == 0 || !v.Has(at, length) || v.U8(at + length - 1) != 0) return std::nullopt;
  return v.Span(at, length);
}

}  // namespace engine::paradox
