// A mapped file that another program cuts short must not kill the process:
// the first read of a page past its new end raises SIGBUS. A handler, set up
// once for the process, finds the mapping the fault lies in, maps zero pages
// over the rest of it so that the read goes on harmlessly, and marks the
// mapping changed. Readers ask that mark at record and block boundaries and at
// the end of a walk, and then report the file. Faults outside the watched
// mappings go on to the handler that was there before, or end the process as
// they would have.
#pragma once

#include <atomic>
#include <cstddef>

namespace engine::io {

struct WatchedMapping {
  int slot = -1;                               // -1: not watched
  const std::atomic<bool>* changed = nullptr;  // set once a fault hit the mapping
};

// Starts watching [data, data + size), before the mapping is read. Gives an
// unwatched result when every slot is taken (more mappings than the system
// allows a process).
WatchedMapping WatchMapping(const void* data, std::size_t size);

// Stops watching, before the mapping goes.
void ForgetMapping(const WatchedMapping& mapping);

}  // namespace engine::io
