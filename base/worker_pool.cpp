/*
 * Runs posted tasks on a bounded set of threads and spreads index loops over them. Grow starts the
 * threads, Work takes tasks from the queue under mutex_ and runs them with the lock released, and
 * the destructor sets ending_ and lets the workers empty the queue. The mutex does not cover
 * threads_, so Grow must not overlap with other calls that read it.
 */
#include "base/worker_pool.h"

#include <algorithm>
#include <exception>
#include <system_error>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

namespace base {
namespace {

bool AddressSpaceLimited() {
#if defined(_WIN32)
  return false;
#else
  rlimit limit{};
  return ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
#endif
}

}  // namespace

// hardware_concurrency may return 0 when the number is not known.
std::size_t ProcessorCores() { return std::max(1u, std::thread::hardware_concurrency()); }

std::size_t CoreBudget::TryTake(std::size_t count) {
  std::size_t free = free_.load(std::memory_order_acquire);
  for (;;) {
    const std::size_t taken = std::min(free, count);
    if (taken == 0) return 0;
    // A failed exchange reloads free with the current count, so the next turn works out taken
    // afresh. With 3 tokens free and 5 asked for, 3 are taken.
    if (free_.compare_exchange_weak(free, free - taken, std::memory_order_acq_rel)) return taken;
  }
}

WorkerPool::WorkerPool(CoreBudget* budget, std::size_t most) : budget_(budget), most_(most) {}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock so that a worker cannot test the condition, miss the change and then
    // sleep through the notification.
    ending_ = true;
  }
  posted_.notify_all();
  for (std::thread& t : threads_) t.join();
  // Tasks posted without a worker to run them.
  for (auto& task : tasks_) task();
  if (budget_ != nullptr) budget_->Give(threads_.size());
}

std::size_t WorkerPool::Grow(std::size_t count) {
  count = std::min(count, most_);
  if (threads_.size() >= count || AddressSpaceLimited()) return threads_.size();
  while (threads_.size() < count) {
    // The token comes before the thread, so no worker ever runs without one; if the start fails,
    // the token goes back.
    if (budget_ != nullptr && budget_->TryTake(1) == 0) break;
    try {
      threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // No thread to be had: the work goes on with fewer.
      if (budget_ != nullptr) budget_->Give(1);
      break;
    }
  }
  return threads_.size();
}

void WorkerPool::Post(std::function<void()> task) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  posted_.notify_one();
}

void WorkerPool::Work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      posted_.wait(lock, [this] { return ending_ || !tasks_.empty(); });
      // Woken with an empty queue means ending_ is set. Testing the queue and not the flag makes
      // workers finish what was posted first.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void WorkerPool::ParallelFor(std::size_t count, const std::function<void(std::size_t)>& task) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex mutex;
  std::condition_variable ended;
  std::size_t running = 0;
  auto run = [&] {
    while (!failed.load(std::memory_order_relaxed)) {
      // Each index goes to one runner only. The counter may run past count, once for each runner
      // that finds nothing left.
      const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) return;
      try {
        task(i);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!failure) failure = std::current_exception();
        failed.store(true, std::memory_order_relaxed);
      }
    }
  };
  // The calling thread takes a share too, so three indexes need at most two helpers, however many
  // workers there are.
  const std::size_t helpers = count > 1 ? std::min(threads_.size(), count - 1) : 0;
  running = helpers;
  for (std::size_t h = 0; h < helpers; ++h) {
    Post([&] {
      run();
      const std::lock_guard<std::mutex> lock(mutex);
      // Notifying under the lock keeps the caller from returning and destroying ended while it is
      // still in use.
      if (--running == 0) ended.notify_all();
    });
  }
  run();
  std::unique_lock<std::mutex> lock(mutex);
  // The helpers refer to locals of this call, so it cannot return before the last one is done,
  // even after a failure. It must not be called from a task of the same pool: with every worker
  // waiting here, none would be left to run the helpers.
  ended.wait(lock, [&] { return running == 0; });
  if (failure) std::rethrow_exception(failure);
}

}  // namespace base
