// A small stack buffer in front of the cell's text: formats write character by
// character, and one append per cell costs far less than one per character.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace page::display {

class CellBuffer {
 public:
  explicit CellBuffer(std::string& out) : out_(out) {}
  ~CellBuffer() { Flush(); }
  CellBuffer(const CellBuffer&) = delete;
  CellBuffer& operator=(const CellBuffer&) = delete;

  void Put(char c) {
    if (size_ == sizeof buf_) Flush();
    buf_[size_++] = c;
  }
  void Put(std::string_view text) {
    if (text.size() > sizeof buf_ - size_) {
      Flush();
      if (text.size() > sizeof buf_) {
        out_ += text;
        return;
      }
    }
    text.copy(buf_ + size_, text.size());
    size_ += text.size();
  }
  // A number not below zero, with leading zeros up to `min_width` digits.
  void PutNumber(uint64_t n, int min_width) {
    char digits[20];
    const char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    for (auto width = end - digits; width < min_width; ++width) Put('0');
    Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  void Flush() {
    out_.append(buf_, size_);
    size_ = 0;
  }

 private:
  std::string& out_;
  char buf_[64];
  std::size_t size_ = 0;
};

}  // namespace page::display
