#pragma once

#include <string>

namespace ports {

enum class MessageIcon { kNone, kError };

// A modal system message box with one OK button, owned by the main window.
// Texts are Windows-1251.
class MessageBox {
 public:
  virtual ~MessageBox() = default;
  virtual void Show(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
};

}  // namespace ports
