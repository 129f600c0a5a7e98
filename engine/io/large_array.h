// An array of many megabytes that is read at random, its elements left unset.
// On Linux its pages are asked to be huge ones: a random read of a large array
// in small pages misses the TLB as well as the cache, and on a virtual machine
// each such miss walks two page tables. Elsewhere, or where the system keeps
// to small pages, it is an ordinary array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace engine::io {

template <class T>
class LargeArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  LargeArray() = default;
  explicit LargeArray(std::size_t size) : size_(size) {
#if defined(__linux__)
    const std::size_t bytes = size * sizeof(T);
    if (bytes >= kHugePage) {
      // Room to start at a huge page's boundary; the slack is given back.
      const std::size_t mapped = bytes + kHugePage;
      void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) throw std::bad_alloc();
      auto* raw = static_cast<unsigned char*>(p);
      auto* start = reinterpret_cast<unsigned char*>((reinterpret_cast<std::uintptr_t>(raw) + kHugePage - 1) &
                                                     ~std::uintptr_t{kHugePage - 1});
      if (start > raw) munmap(raw, static_cast<std::size_t>(start - raw));
      const std::size_t tail = static_cast<std::size_t>(raw + mapped - (start + bytes));
      if (tail > 0) munmap(start + bytes, tail);
      // A refusal only leaves the pages small.
      (void)madvise(start, bytes, MADV_HUGEPAGE);
      mapped_ = {reinterpret_cast<T*>(start), Unmap{bytes}};
      return;
    }
#endif
    plain_ = std::make_unique_for_overwrite<T[]>(size);
  }

  T* data() const { return mapped_ ? mapped_.get() : plain_.get(); }
  T& operator[](std::size_t i) const { return data()[i]; }
  std::size_t size() const { return size_; }

 private:
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;

  struct Unmap {
    std::size_t bytes = 0;
    void operator()(T* p) const {
#if defined(__linux__)
      munmap(p, bytes);
#else
      (void)p;
#endif
    }
  };

  std::size_t size_ = 0;
  std::unique_ptr<T[]> plain_;
  std::unique_ptr<T, Unmap> mapped_;
};

}  // namespace engine::io
