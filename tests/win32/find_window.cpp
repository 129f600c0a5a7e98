// Used by the smoke test: waits for a top-level window by its caption and
// prints its outer place and size ("left top width height"); exit status 1 when
// none shows up within the given seconds. With --close it then asks the
// window to close.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: find_window CAPTION SECONDS [--close]\n");
    return 2;
  }
  const int tenths = std::atoi(argv[2]) * 10;
  HWND window = nullptr;
  // The window exists hidden for a moment before it is shown.
  for (int i = 0; i < tenths && window == nullptr; ++i) {
    window = FindWindowA(nullptr, argv[1]);
    if (window != nullptr && !IsWindowVisible(window)) window = nullptr;
    if (window == nullptr) Sleep(100);
  }
  if (window == nullptr) return 1;
  RECT r;
  GetWindowRect(window, &r);
  std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
  std::fflush(stdout);
  if (argc > 3 && std::strcmp(argv[3], "--close") == 0) PostMessageA(window, WM_CLOSE, 0, 0);
  return 0;
}
