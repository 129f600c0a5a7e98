// The system message box (MessageBoxA) with one OK button. While it is open the
// main window takes no input, also when the box belongs to the application
// window; afterwards the window that was active is active again.
#pragma once

#include <windows.h>
// The ANSI call is named in full, so the port keeps its own name.
#undef MessageBox

#include "platform/ports/message_box.h"

namespace platform {

class Win32MessageBox : public ports::MessageBox {
 public:
  // `owner` owns the box; `main_window` (may be the same, or null) is kept
  // disabled while it is open.
  Win32MessageBox(HWND owner, HWND main_window) : owner_(owner), main_window_(main_window) {}
  void Show(const std::string& text, const std::string& caption, ports::MessageIcon icon) override;

 private:
  HWND owner_;
  HWND main_window_;
};

// Disables `window` for as long as it lives, unless the modal loop of the box or
// dialog already does, and gives it back its activation afterwards.
class ModalScope {
 public:
  ModalScope(HWND owner, HWND window);
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  HWND window_;
  HWND active_;
  bool disabled_ = false;
};

}  // namespace platform
