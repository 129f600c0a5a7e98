// Lines of a text file, ended by CR LF, LF or a lone CR. A Ctrl-Z (0x1A), the
// end mark of DOS text files, ends the text when only line ends and more Ctrl-Zs
// follow it; one inside the data is data, so that nothing after it is lost.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine::text {

class LineSplitter {
 public:
  explicit LineSplitter(std::string_view text) : text_(WithoutEndMark(text)) {}

  // The next line without its end; false after the last one. A final line
  // without an end counts; nothing after the last line end does.
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find_first_of("\r\n", pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    pos_ = end;
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n' && (pos_ == end || text_[end] == '\r')) ++pos_;
    ++number_;
    return true;
  }

  // The 1-based number of the line Next() gave last.
  int number() const { return number_; }
  // Where that line starts in the text.
  std::size_t offset_of(std::string_view line) const {
    return static_cast<std::size_t>(line.data() - text_.data());
  }

 private:
  static std::string_view WithoutEndMark(std::string_view text) {
    const std::size_t mark = text.find('\x1A');
    if (mark == std::string_view::npos) return text;
    if (text.find_first_not_of("\x1A\r\n", mark) != std::string_view::npos) return text;
    return text.substr(0, mark);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int number_ = 0;
};

}  // namespace engine::text
