// Several tables converted at once, their results reported in the order the
// tables were given, whichever ends first.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

namespace cli {

// Runs job(i) for every i below `count` on up to `threads` threads of its own.
// On the calling thread, ended(i) is called in the order of i, each as soon as
// job i and every job before it have ended, and tick() about every `tick_every`
// while it waits. An exception that a job lets out is thrown here once every
// thread has stopped; the jobs not yet begun are then left undone.
void RunInOrder(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& job,
                const std::function<void(std::size_t)>& ended, const std::function<void()>& tick,
                std::chrono::milliseconds tick_every = std::chrono::milliseconds(100));

}  // namespace cli
