// The application object: its own top-level window of zero size at the centre
// of the screen, which carries the task-bar button and the title "Lumtabra";
// the message loop; and the error display through which every failure of a
// command reaches the user.
#pragma once

#include <windows.h>
#undef MessageBox

#include <exception>
#include <string>

namespace ports {
class MessageBox;
}

namespace app {

class Application {
 public:
  explicit Application(HINSTANCE instance);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  HINSTANCE instance() const { return instance_; }
  HWND Handle() const { return window_; }

  // The title as the text of the application window; the error box reads it
  // back from there.
  void SetTitle(const std::string& cp1251);
  std::string Title() const;

  // The main window, owned by the application window; Tab moves between its
  // controls while the loop runs.
  void SetMainWindow(HWND window) {
    main_ = window;
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }

  // Runs until WM_QUIT and returns its code.
  int Run();

  // Shows an exception that ended a command in an error box captioned with the
  // title, in the error display's text (nothing for EAbort).
  // Called from inside a window procedure, where it was caught: an exception
  // cannot pass through the system's frames back to the loop.
  void HandleException(std::exception_ptr error);
  // Tests show the error box here instead; null is the system's box.
  void SetErrorBox(ports::MessageBox* box) { error_box_ = box; }

 private:
  ports::MessageBox* error_box_ = nullptr;
  HINSTANCE instance_;
  HWND window_ = nullptr;
  HWND main_ = nullptr;
};

}  // namespace app
