// The largest single allocation while a piece of work runs: a reader that
// trusts a count or a length from the file shows here before it shows as a
// crash. It replaces the global operator new, so exactly one file of a test
// program includes it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace testing_support {
namespace allocation_watch {

inline std::atomic<bool> watching{false};
inline std::atomic<std::size_t> largest{0};

}  // namespace allocation_watch

// Runs `work` and gives back the size of its largest single allocation.
template <class Work>
std::size_t LargestAllocation(Work&& work) {
  allocation_watch::largest = 0;
  allocation_watch::watching = true;
  try {
    work();
  } catch (...) {
    allocation_watch::watching = false;
    throw;
  }
  allocation_watch::watching = false;
  return allocation_watch::largest.load();
}

}  // namespace testing_support

// The replacements pair malloc with free themselves; GCC cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  using testing_support::allocation_watch::largest;
  if (testing_support::allocation_watch::watching.load(std::memory_order_relaxed)) {
    std::size_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
