// Threads for the work of one command: a page composed on several cores, its
// index order built on them. Cores are shared out through a budget, so that
// several tables converted at once never start more threads than there are
// cores between them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace base {

// The processor cores, at least one.
std::size_t ProcessorCores();

// Cores to be had, as tokens: whoever runs a thread of work holds one.
class CoreBudget {
 public:
  explicit CoreBudget(std::size_t tokens) : free_(tokens) {}
  CoreBudget(const CoreBudget&) = delete;
  CoreBudget& operator=(const CoreBudget&) = delete;

  // Takes as many of `count` tokens as are free; returns how many it took.
  std::size_t TryTake(std::size_t count);
  void Give(std::size_t count) { free_.fetch_add(count, std::memory_order_acq_rel); }
  std::size_t free() const { return free_.load(std::memory_order_acquire); }

 private:
  std::atomic<std::size_t> free_;
};

// Worker threads started on demand, each holding a token of the budget while
// it lives; tasks run in the order they were posted. Destroying the pool runs
// the tasks still posted, then joins the workers and gives their tokens back.
class WorkerPool {
 public:
  // At most `most` workers; without a budget no token is asked for.
  WorkerPool(CoreBudget* budget, std::size_t most);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Starts workers until `count` run (at most `most`) or no token or thread
  // can be had; returns how many run. A process whose address space is
  // limited starts none: each thread reserves stack and heap room in it.
  std::size_t Grow(std::size_t count);
  std::size_t workers() const { return threads_.size(); }
  std::size_t most() const { return most_; }

  // A task must not throw.
  void Post(std::function<void()> task);

  // Runs task(i) for every i below `count`, on the workers and the calling
  // thread at once, and returns when all have run; rethrows the first
  // exception a task let out (the tasks not yet begun are then skipped).
  void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& task);

 private:
  void Work();

  CoreBudget* budget_;
  std::size_t most_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
  bool ending_ = false;
};

}  // namespace base
