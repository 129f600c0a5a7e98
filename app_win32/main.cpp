// Start-up: the application object with its title, the one window, the loop.
#include <windows.h>

#include "app_win32/application.h"
#include "app_win32/tlumtabra.h"
#include "platform/win32/win32_message_box.h"
#include "window/window_design.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show_command) {
  app::Application application(instance);
  application.SetTitle(window::kApplicationTitle);
  TLumtabra window(application);
  application.SetMainWindow(window.Handle());
  ShowWindow(application.Handle(), show_command == SW_SHOWMINNOACTIVE ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
  window.Show(show_command);
  // Closing the window, from its button, its close box or Alt+F4, ends the loop
  // with 0.
  return application.Run();
}
