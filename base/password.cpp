#include "base/password.h"

namespace base {

void WipeBytes(void* data, std::size_t size) {
  // Stores through a volatile pointer are never dropped as dead, which a
  // plain fill of memory about to be freed may be.
  volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

void Password::Append(unsigned char byte) {
  if (size_ < bytes_.size()) {
    bytes_[size_++] = byte;
  } else {
    too_long_ = true;
  }
}

void Password::DropLast() {
  if (size_ == 0) return;
  bytes_[--size_] = 0;
}

void Password::Wipe() {
  WipeBytes(bytes_.data(), bytes_.size());
  size_ = 0;
  too_long_ = false;
}

}  // namespace base
