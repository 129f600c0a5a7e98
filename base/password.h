// A password the user gave, held in one fixed buffer that is wiped when it
// goes, so that no copy of it outlives its use: it is neither copied nor
// moved, and those who need it share the one object.
#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace base {

// Overwrites `size` bytes at `data` in a way the compiler may not leave out.
void WipeBytes(void* data, std::size_t size);

class Password {
 public:
  // More bytes than a table's password check covers.
  static constexpr std::size_t kMaxLength = 255;

  Password() = default;
  Password(const Password&) = delete;
  Password& operator=(const Password&) = delete;
  ~Password() { Wipe(); }

  // Adds one byte; past kMaxLength the password is only marked too long.
  void Append(unsigned char byte);
  // Drops the last byte (a carriage return that ends a line).
  void DropLast();
  std::span<const unsigned char> bytes() const { return {bytes_.data(), size_}; }
  bool empty() const { return size_ == 0; }
  bool too_long() const { return too_long_; }
  void Wipe();

 private:
  std::array<unsigned char, kMaxLength> bytes_{};
  std::size_t size_ = 0;
  bool too_long_ = false;
};

}  // namespace base
