/*
 * Gives the program a zero-size top-level window, runs the message loop and shows command
 * failures. SetMainWindow stores the main window's handle in this window's user data, where
 * ApplicationProc finds it to pass WM_CLOSE on. HandleException takes its caption from the
 * window's own text, so an error shown before SetTitle has an empty caption.
 */
#include "app_win32/application.h"

#include <optional>

#include "base/error_text.h"
#include "platform/win32/win32_message_box.h"

namespace app {
namespace {

constexpr const char* kWindowClass = "LumtabraApplication";

LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Closing the task-bar button's window closes the program's main window.
  if (message == WM_CLOSE) {
    // The user data is zero until SetMainWindow, and a close before that is swallowed. Posting
    // lets this procedure return before the main window starts to go.
    if (auto* main = reinterpret_cast<HWND>(GetWindowLongPtrA(window, GWLP_USERDATA)))
      PostMessageA(main, WM_CLOSE, 0, 0);
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

Application::Application(HINSTANCE instance) : instance_(instance) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = ApplicationProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, "MAINICON");
  wc.lpszClassName = kWindowClass;
  RegisterClassA(&wc);
  const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
  const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
  window_ = CreateWindowExA(0, kWindowClass, "",
                            WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 0, 0,
                            nullptr, nullptr, instance, nullptr);
}

Application::~Application() {
  if (window_ != nullptr) DestroyWindow(window_);
}

void Application::SetTitle(const std::string& cp1251) { SetWindowTextA(window_, cp1251.c_str()); }

std::string Application::Title() const {
  char buffer[256];
  // At most 255 characters come back, since the terminating null takes a place in the buffer.
  const int n = GetWindowTextA(window_, buffer, sizeof buffer);
  return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

int Application::Run() {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // A message the dialog handling has used, such as Tab, must not be dispatched a second time.
    if (main_ != nullptr && IsDialogMessageA(main_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}

void Application::HandleException(std::exception_ptr error) {
  // Whoever holds the mouse gives it up first.
  if (HWND capture = GetCapture()) SendMessageA(capture, WM_CANCELMODE, 0, 0);
  const std::optional<std::string> text = base::ErrorDisplayText(error);
  if (!text) return;
  platform::Win32MessageBox system_box(window_, main_);
  ports::MessageBox& box = error_box_ != nullptr ? *error_box_ : system_box;
  box.Show(*text, Title(), ports::MessageIcon::kError);
}

}  // namespace app
