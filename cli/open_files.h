// Open files bound a run: each table converted at once holds some for a while.
#pragma once

#include <cstddef>

namespace cli {

// At start: the soft limit on open files raised as far as the hard one allows.
void RaiseOpenFileLimit();

// How many tables may be converted at once under the limit now in force.
std::size_t JobsTheOpenFileLimitAllows();

}  // namespace cli
