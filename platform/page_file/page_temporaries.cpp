#include "platform/page_file/page_temporaries.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <time.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform::temporaries {
namespace {

// More pages than the command line writes at once; one more is written
// unlisted.
constexpr int kSlots = 256;
// PATH_MAX: a longer path cannot be created anyway.
constexpr std::size_t kMaxPath = 4096;

// A slot goes free -> filling -> listed -> free; a handler takes a listed one
// to removing, for good, so no path it reads is ever overwritten.
enum SlotState : int { kFree, kFilling, kListed, kRemoving };

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

// The one process-wide state of the program: a signal handler can reach
// nothing else.
std::atomic<int> g_state[kSlots];
char g_path[kSlots][kMaxPath];
std::atomic<bool> g_ending{false};

void WaitAMoment() {
#if defined(_WIN32)
  Sleep(0);
#else
  const timespec pause{0, 100000};
  nanosleep(&pause, nullptr);
#endif
}

void Remove(const char* path) {
#if defined(_WIN32)
  // The file is open with FILE_SHARE_DELETE: it goes once the process's
  // handles close, as the process ends.
  DeleteFileA(path);
#else
  ::unlink(path);
#endif
}

// Async-signal-safe: atomics, unlink and a short sleep.
void RemoveListed() {
  g_ending.store(true);
  for (int i = 0; i < kSlots; ++i) {
    // Filling is another thread between creating its file and listing it, with
    // the signals held off: it is done in a moment.
    while (g_state[i].load() == kFilling) WaitAMoment();
    int listed = kListed;
    if (g_state[i].compare_exchange_strong(listed, kRemoving)) Remove(g_path[i]);
  }
}

#if !defined(_WIN32)
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnFatalSignal(int signal_number) {
  RemoveListed();
  // Ended by the signal itself, so whoever waits sees which one. It stays
  // blocked while its handler runs: raised now, it arrives once unblocked.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal_number, &plain, nullptr);
  raise(signal_number);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  _exit(128 + signal_number);
}

// Holds the fatal signals off in this thread while it lives.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};
#else
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) RemoveListed();
  // The system's own handler ends the program next.
  return FALSE;
}

// A console event runs its handler on a thread of its own, which waits for a
// slot being filled: nothing to hold off.
struct SignalsHeld {
  SignalsHeld() {}
};
#endif

}  // namespace

int CreateListed(const std::string& path, const std::function<int()>& create, int& slot) {
  slot = -1;
  const SignalsHeld held;
  if (path.size() < kMaxPath) {
    for (int i = 0; i < kSlots; ++i) {
      int free = kFree;
      if (g_state[i].compare_exchange_strong(free, kFilling)) {
        slot = i;
        break;
      }
    }
  }
  // Seen after the slot is taken: a handler that set it waits for this slot.
  if (g_ending.load()) {
    if (slot >= 0) g_state[slot].store(kFree);
    slot = -1;
    errno = EINTR;
    return -1;
  }
  if (slot >= 0) std::memcpy(g_path[slot], path.c_str(), path.size() + 1);
  const int fd = create();
  const int error = errno;
  if (slot >= 0) {
    g_state[slot].store(fd >= 0 ? kListed : kFree);
    if (fd < 0) slot = -1;
  }
  errno = error;
  return fd;
}

void Unlist(int slot) noexcept {
  if (slot < 0 || slot >= kSlots) return;
  // Fails only when a handler has taken the slot: the program is ending.
  int listed = kListed;
  g_state[slot].compare_exchange_strong(listed, kFree);
}

void RemoveOnFatalSignals() {
#if defined(_WIN32)
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  for (int s : kSignals) {
    struct sigaction old {};
    if (sigaction(s, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = OnFatalSignal;
    sigemptyset(&handler.sa_mask);
    // One handler at a time: a second signal waits until the first has ended
    // the program.
    for (int other : kSignals) sigaddset(&handler.sa_mask, other);
    sigaction(s, &handler, nullptr);
  }
#endif
}

}  // namespace platform::temporaries
