#include "trenvolis/trenvolis.h"

#if defined(_WIN32)

#include <windows.h>
#include <shellapi.h>

void ShellExec(const char* path) {
  if (path == nullptr || *path == '\0') return;
  ShellExecuteA(nullptr, "open", path, nullptr, nullptr, SW_SHOWNORMAL);
}

#else

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace {

// The viewer may stay up for as long as the user reads the page, so nobody waits
// for it here; a detached thread collects its exit status so no zombie is left.
void ReapLater(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
      }
    }).detach();
  } catch (...) {
    // No thread to spare: the child is left for the process's end to collect.
  }
}

}  // namespace

void ShellExec(const char* path) {
  // An empty path names no file: there is nothing to open.
  if (path == nullptr || *path == '\0') return;
  // The path is the opener's one argument, never seen by a shell, so no character
  // in it can be taken for a command.
  char opener[] = "xdg-open";
  char* argv[] = {opener, const_cast<char*>(path), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) == 0) ReapLater(pid);
}

#endif
