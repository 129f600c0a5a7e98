#include "base/standard_descriptors.h"

namespace base {

// The C runtime marks descriptors 0, 1 and 2 open at start, with or without
// standard handles behind them, so no file opened later takes one of them.
void OpenClosedStandardDescriptors() {}

}  // namespace base
