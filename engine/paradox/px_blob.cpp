#include "engine/paradox/px_blob.h"

#include <algorithm>
#include <array>

namespace engine::paradox {
namespace {

constexpr std::size_t kPointerSize = 10;
constexpr uint8_t kSingleBlob = 2;
constexpr uint8_t kSuballocated = 3;
constexpr uint32_t kOwnBlockIndex = 0xFF;
constexpr uint32_t kEntries = 64;

// Every .mb starts with its header block: type 0, one 4 KiB unit long.
bool StartsAsBlobFile(bytes::ByteView file) {
  return file.Has(0, 3) && file.U8(0) == 0x00 && file.U16LE(1) == 1;
}

}  // namespace

BlobFile::BlobFile(bytes::ByteView file, uint32_t table_key) : file_(file) {
  if (table_key == 0 || StartsAsBlobFile(file)) return;
  cipher_ = Cipher::ForBlobFile(table_key);
}

bool BlobFile::Has(uint64_t offset, uint64_t length) const {
  const uint64_t end = cipher_ ? cipher_->ReadableEnd(file_.size()) : file_.size();
  return offset <= end && length <= end - offset;
}

std::span<const unsigned char> BlobFile::Read(uint64_t offset, std::size_t length,
                                              std::vector<unsigned char>& scratch) const {
  if (!cipher_) return file_.Span(static_cast<std::size_t>(offset), length);
  scratch.resize(length);
  cipher_->Decipher(file_, offset, scratch);
  return scratch;
}

void BlobFile::Copy(uint64_t offset, std::span<unsigned char> out) const {
  if (cipher_) return cipher_->Decipher(file_, offset, out);
  const auto stored = file_.Span(static_cast<std::size_t>(offset), out.size());
  std::copy(stored.begin(), stored.end(), out.begin());
}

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

namespace {

// Where the blob that `p` leads to lies in `mb`: a block of its own (type 2)
// or an entry of a suballocated block (type 3) of exactly `p.length` bytes.
std::optional<uint64_t> BlobOffset(const BlobFile& mb, const BlobPointer& p) {
  const uint32_t block = p.locator & 0xFFFFFF00u;
  const uint32_t index = p.locator & 0xFFu;
  // Block 0 is the .mb header, never a blob.
  if (block == 0 || !mb.Has(block, 12)) return std::nullopt;
  std::array<unsigned char, 12> head_bytes{};
  mb.Copy(block, head_bytes);
  const bytes::ByteView head(head_bytes);
  const uint8_t type = head.U8(0);
  if (index == kOwnBlockIndex) {
    if (type != kSingleBlob || head.U32LE(3) != p.length || !mb.Has(block + 9, p.length)) return std::nullopt;
    return block + 9;
  }
  if (type != kSuballocated || index >= kEntries) return std::nullopt;
  const std::size_t entry = block + 12 + 5 * std::size_t{index};
  if (!mb.Has(entry, 5)) return std::nullopt;
  std::array<unsigned char, 5> e{};
  mb.Copy(entry, e);
  const uint32_t data = e[0] * 16u;
  const uint32_t units = e[1];
  const uint32_t tail = e[4];
  if (units == 0 || tail == 0 || tail > 16) return std::nullopt;
  if ((units - 1) * 16 + tail != p.length || !mb.Has(block + std::size_t{data}, p.length))
    return std::nullopt;
  return block + std::size_t{data};
}

}  // namespace

bool ResolvesIn(const BlobFile& mb, const BlobPointer& p) { return BlobOffset(mb, p).has_value(); }

std::optional<std::span<const unsigned char>> BlobIn(const BlobFile& mb, const BlobPointer& p,
                                                     std::vector<unsigned char>& scratch) {
  const auto offset = BlobOffset(mb, p);
  if (!offset) return std::nullopt;
  return mb.Read(*offset, p.length, scratch);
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
