#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>

#include "engine/io/shrink_guard.h"

namespace engine::io {
namespace {

// The kernel's default limit of mappings per process is 65530, so the slots
// never run out before the mappings do. Static storage: the handler may read
// it at any moment and never allocates.
constexpr std::size_t kSlots = 65536;

struct Slot {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};  // 0 while free or being filled
  std::atomic<std::size_t> length{0};
  std::atomic<bool> changed{false};
};

Slot g_slots[kSlots];
std::atomic<std::size_t> g_in_use{0};  // no slot at or above this is taken
std::uintptr_t g_page = 4096;
struct sigaction g_previous {};
std::once_flag g_installed;

// Passes a fault that is not ours on as if this handler had never been set.
void PassOn(int signal, siginfo_t* info, void* context) {
  if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction != nullptr) {
    g_previous.sa_sigaction(signal, info, context);
    return;
  }
  if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
    g_previous.sa_handler(signal);
    return;
  }
  // A signal sent (si_code <= 0) that was ignored stays ignored.
  const bool sent = info->si_code <= 0;
  if (sent && g_previous.sa_handler == SIG_IGN) return;
  // Else the default ends the process (as it does for a fault, ignored or
  // not): a fault's instruction runs again and faults once more, a signal
  // sent is sent again, to arrive once this handler returns.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(SIGBUS, &fallback, nullptr);
  if (sent) raise(signal);
}

void OnBusError(int signal, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  const std::size_t in_use = g_in_use.load(std::memory_order_acquire);
  for (std::size_t i = 0; i < in_use; ++i) {
    Slot& slot = g_slots[i];
    const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
    if (begin == 0 || address < begin) continue;
    const std::size_t length = slot.length.load(std::memory_order_relaxed);
    // A slot refilled between the two reads is not trusted.
    if (address - begin >= length || slot.begin.load(std::memory_order_acquire) != begin) continue;
    // The file ends before `address`, and so before every later page of the
    // mapping: zeros from here on, in one step.
    const std::uintptr_t from = address & ~(g_page - 1);
    const std::uintptr_t to = (begin + length + g_page - 1) & ~(g_page - 1);
    void* zeros = mmap(reinterpret_cast<void*>(from), to - from, PROT_READ,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) break;
    slot.changed.store(true, std::memory_order_relaxed);
    errno = saved_errno;
    return;
  }
  errno = saved_errno;
  PassOn(signal, info, context);
}

void Install() {
  g_page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &g_previous);
}

}  // namespace

WatchedMapping WatchMapping(const void* data, std::size_t size) {
  std::call_once(g_installed, Install);
  for (std::size_t i = 0; i < kSlots; ++i) {
    Slot& slot = g_slots[i];
    bool expected = false;
    if (slot.taken.load(std::memory_order_relaxed) ||
        !slot.taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
      continue;
    }
    std::size_t in_use = g_in_use.load(std::memory_order_relaxed);
    while (in_use < i + 1 && !g_in_use.compare_exchange_weak(in_use, i + 1, std::memory_order_acq_rel)) {
    }
    slot.changed.store(false, std::memory_order_relaxed);
    slot.length.store(size, std::memory_order_relaxed);
    slot.begin.store(reinterpret_cast<std::uintptr_t>(data), std::memory_order_release);
    return {static_cast<int>(i), &slot.changed};
  }
  return {};
}

void ForgetMapping(const WatchedMapping& mapping) {
  if (mapping.slot < 0) return;
  Slot& slot = g_slots[mapping.slot];
  slot.begin.store(0, std::memory_order_release);
  slot.taken.store(false, std::memory_order_release);
}

}  // namespace engine::io
