/*
 * Holds a ModalScope around the blocking MessageBoxA call, so its destructor restores input and
 * activation afterwards.
 */
#include "platform/win32/win32_message_box.h"

namespace platform {

ModalScope::ModalScope(HWND owner, HWND window) : window_(window), active_(GetActiveWindow()) {
  // A window found disabled stays so; with nested scopes only the one that disabled it enables it.
  if (window_ != nullptr && window_ != owner && IsWindowEnabled(window_)) {
    EnableWindow(window_, FALSE);
    disabled_ = true;
  }
}

ModalScope::~ModalScope() {
  if (disabled_) EnableWindow(window_, TRUE);
  if (active_ != nullptr && IsWindow(active_)) SetActiveWindow(active_);
}

void Win32MessageBox::Show(const std::string& text, const std::string& caption, ports::MessageIcon icon) {
  const ModalScope modal(owner_, main_window_);
  // MB_OK is 0, so MB_ICONERROR alone still gives the OK button.
  const UINT type = icon == ports::MessageIcon::kError ? MB_ICONERROR : MB_OK;
  MessageBoxA(owner_, text.c_str(), caption.c_str(), type);
}

}  // namespace platform
