#include <limits>

#include "cli/open_files.h"

namespace cli {

// Windows sets no limit to raise, and the C runtime's 2048 descriptors leave
// room for more pages at once than a run writes.
void RaiseOpenFileLimit() {}

std::size_t JobsTheOpenFileLimitAllows() { return std::numeric_limits<std::size_t>::max(); }

}  // namespace cli
