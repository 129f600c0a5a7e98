// A ceiling on a child process's memory, so that an allocation too large for
// it fails as std::bad_alloc, where the system would otherwise promise the
// memory and end the process later.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

namespace testing_support {

// AddressSanitizer reserves terabytes of address space up front and ends the
// process on a failed allocation: a limit tests nothing there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

// Lets the calling process map `more` bytes beyond what it maps now. Only for
// a child process: the limit stays until it ends.
inline bool LimitMemoryTo(std::size_t more) {
  std::size_t pages = 0;
  if (!(std::ifstream("/proc/self/statm") >> pages)) return false;
  const auto mapped = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
  const rlimit limit{mapped + more, mapped + more};
  return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace testing_support
