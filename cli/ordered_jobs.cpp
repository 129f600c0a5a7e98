/*
 * Worker threads claim job numbers from a shared counter and mark each finished job under a mutex.
 * The calling thread walks the numbers in order and reports each once its mark is set. The first
 * exception recorded from a job is kept and rethrown after the workers are joined.
 */
#include "cli/ordered_jobs.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace cli {

void RunInOrder(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& job,
                const std::function<void(std::size_t)>& ended, const std::function<void()>& tick,
                std::chrono::milliseconds tick_every) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<char> finished(count, 0);
  std::exception_ptr failure;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};

  auto work = [&] {
    for (;;) {
      if (stop.load()) return;
      const std::size_t i = next.fetch_add(1);
      if (i >= count) return;
      std::exception_ptr thrown;
      try {
        job(i);
      } catch (...) {
        thrown = std::current_exception();
        stop.store(true);
      }
      const std::lock_guard<std::mutex> lock(mutex);
      finished[i] = 1;
      if (thrown && !failure) failure = thrown;
      changed.notify_all();
    }
  };

  std::vector<std::thread> pool;
  // At least one worker even when `threads` is 0, and no more than there are jobs: 8 threads for 3
  // jobs start 3.
  const std::size_t n = std::max<std::size_t>(1, std::min(threads, count));
  for (std::size_t t = 0; t < n && count > 0; ++t) pool.emplace_back(work);

  auto join = [&] {
    // Without the stop, an exception from ended() or tick() would wait here until the workers had
    // run all the remaining jobs.
    stop.store(true);
    for (auto& thread : pool) thread.join();
  };
  try {
    for (std::size_t reported = 0; reported < count;) {
      std::unique_lock<std::mutex> lock(mutex);
      // A failure ends the wait even while the job due next is still running.
      if (!changed.wait_for(lock, tick_every, [&] { return finished[reported] != 0 || failure; })) {
        lock.unlock();
        tick();
        continue;
      }
      if (failure) break;
      lock.unlock();
      ended(reported++);
    }
  } catch (...) {
    join();
    throw;
  }
  join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace cli
