#include "cli/open_files.h"

#include <sys/resource.h>

#include <limits>

namespace cli {
namespace {

// What one table holds open at the worst moment: the table or one of its
// memo, index and blob files being mapped, the folder read for them, the
// former page, the new page and a file made to learn a new page's bits, and
// room to spare.
constexpr std::size_t kPerTable = 8;
// The standard streams, pages waiting for standard output, the locale's files.
constexpr std::size_t kReserved = 16;

}  // namespace

void RaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  (void)setrlimit(RLIMIT_NOFILE, &limit);  // the old limit stands, and bounds the jobs
}

std::size_t JobsTheOpenFileLimitAllows() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::numeric_limits<std::size_t>::max();
  }
  const auto files = static_cast<std::size_t>(limit.rlim_cur);
  return files >= kReserved + 2 * kPerTable ? (files - kReserved) / kPerTable : 1;
}

}  // namespace cli
