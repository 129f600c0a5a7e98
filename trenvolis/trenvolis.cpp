#include "trenvolis/trenvolis.h"

#if defined(_WIN32)

#include <windows.h>
// After windows.h, whose types it uses without including it.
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
  // The viewer may run for long after we are gone: it gets none of our open
  // files (a table, the X connection), only the standard three.
  posix_spawn_file_actions_t* use_actions = nullptr;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) == 0) {
    if (posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0) {
      use_actions = &actions;
    } else {
      posix_spawn_file_actions_destroy(&actions);
    }
  }
#endif
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, opener, use_actions, nullptr, argv, environ);
  if (use_actions != nullptr) posix_spawn_file_actions_destroy(use_actions);
  if (spawned == 0) ReapLater(pid);
}

#endif
