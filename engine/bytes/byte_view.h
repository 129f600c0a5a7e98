// Bounds-checked reads of untrusted file bytes. A read past the end throws
// OutOfRange, never returns a value; readers turn it into their engine error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

namespace engine::bytes {

// Carries the range that was asked for; the message itself is the same for each failure.
class OutOfRange : public std::runtime_error {
 public:
  OutOfRange(std::size_t offset, std::size_t length)
      : std::runtime_error("read outside the file"), offset_(offset), length_(length) {}
  std::size_t offset() const { return offset_; }
  std::size_t length() const { return length_; }

 private:
  std::size_t offset_;
  std::size_t length_;
};

// A view that owns nothing: the bytes must outlive it and whatever Sub, Span or Chars hand out.
// Each of the reads calls Check before it touches a byte; only data() gives the bytes without a
// check.
class ByteView {
 public:
  ByteView() = default;
  explicit ByteView(std::span<const unsigned char> bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  const unsigned char* data() const { return bytes_.data(); }
  bool Has(std::size_t offset, std::size_t length) const {
    // Written without offset + length, which could wrap for a huge length read from a file. With
    // 10 bytes, offset 8 and length 3, 3 <= 2 fails. The first test keeps the subtraction from
    // wrapping, and a length of 0 at the very end passes.
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }
  void Check(std::size_t offset, std::size_t length) const {
    if (!Has(offset, length)) throw OutOfRange(offset, length);
  }
  ByteView Sub(std::size_t offset, std::size_t length) const {
    Check(offset, length);
    // Offsets in the new view count from its own start, and its reads can't leave the part.
    return ByteView(bytes_.subspan(offset, length));
  }
  std::span<const unsigned char> Span(std::size_t offset, std::size_t length) const {
    Check(offset, length);
    return bytes_.subspan(offset, length);
  }
  std::string_view Chars(std::size_t offset, std::size_t length) const {
    Check(offset, length);
    // Points into the same bytes: nothing is copied, zero bytes count as characters, and no
    // terminator follows.
    return {reinterpret_cast<const char*>(bytes_.data() + offset), length};
  }

  uint8_t U8(std::size_t o) const {
    Check(o, 1);
    return bytes_[o];
  }
  uint16_t U16LE(std::size_t o) const {
    Check(o, 2);
    // The low byte comes first: 34 12 gives 0x1234.
    return static_cast<uint16_t>(bytes_[o] | (bytes_[o + 1] << 8));
  }
  uint32_t U32LE(std::size_t o) const {
    Check(o, 4);
    // Each byte is widened before the shift; as an int, one of 0x80 or more shifted by 24 would
    // reach the sign bit.
    return static_cast<uint32_t>(bytes_[o]) | (static_cast<uint32_t>(bytes_[o + 1]) << 8) |
           (static_cast<uint32_t>(bytes_[o + 2]) << 16) | (static_cast<uint32_t>(bytes_[o + 3]) << 24);
  }
  uint64_t U64LE(std::size_t o) const {
    // Checking all 8 bytes first makes a failure report the whole read, not one of its halves.
    Check(o, 8);
    return static_cast<uint64_t>(U32LE(o)) | (static_cast<uint64_t>(U32LE(o + 4)) << 32);
  }
  uint16_t U16BE(std::size_t o) const {
    Check(o, 2);
    // The high byte comes first: 12 34 gives 0x1234.
    return static_cast<uint16_t>((bytes_[o] << 8) | bytes_[o + 1]);
  }
  uint32_t U32BE(std::size_t o) const {
    Check(o, 4);
    return (static_cast<uint32_t>(bytes_[o]) << 24) | (static_cast<uint32_t>(bytes_[o + 1]) << 16) |
           (static_cast<uint32_t>(bytes_[o + 2]) << 8) | static_cast<uint32_t>(bytes_[o + 3]);
  }
  uint64_t U64BE(std::size_t o) const {
    Check(o, 8);
    // The first four bytes are the high half, the reverse of U64LE.
    return (static_cast<uint64_t>(U32BE(o)) << 32) | static_cast<uint64_t>(U32BE(o + 4));
  }

 private:
  std::span<const unsigned char> bytes_;
};

// Widened arithmetic for offsets computed from file fields: the product or sum of
// two 32-bit counts never wraps in 64 bits.
inline uint64_t Mul(uint64_t a, uint64_t b) { return a * b; }

}  // namespace engine::bytes
