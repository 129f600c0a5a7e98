// The cores a run shares out and the threads one command takes from them.
#include "base/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Exercises a shared count of free cores and the worker pools that draw threads from it. The first
// two tests drive the count directly, in sequence and then from eight threads; the rest go through
// pools, whose workers are taken by Grow and handed back when the pool is destroyed. Tasks reach a
// pool through ParallelFor, which reports a failure to its caller, or through Post, whose tasks
// finish by the pool's destruction.
TEST(CoreBudget, TakesNoMoreThanIsFree) {
  base::CoreBudget budget(3);
  const struct {
    int give;  // before taking
    std::size_t take;
    std::size_t taken;
  } steps[] = {{0, 2, 2}, {0, 2, 1}, {0, 1, 0}, {2, 5, 2}, {3, 1, 1}, {0, 0, 0}, {0, 9, 2}};
  // Starting from 3 free, the steps leave 1, 0, 0, 0, 2, 2 and 0: a request larger than what is
  // free gets the remainder, not a refusal.
  for (const auto& s : steps) {
    budget.Give(static_cast<std::size_t>(s.give));
    EXPECT_EQ(budget.TryTake(s.take), s.taken);
  }
  EXPECT_EQ(budget.free(), 0u);
}

TEST(CoreBudget, ThreadsTakingAtOnceNeverShareOutMoreThanThereIs) {
  base::CoreBudget budget(4);
  std::atomic<int> held{0};
  std::atomic<int> most{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        const std::size_t taken = budget.TryTake(2);
        const int now = held.fetch_add(static_cast<int>(taken)) + static_cast<int>(taken);
        // A failed exchange reloads seen, so the loop ends once this total is stored or another
        // thread has recorded one at least as high.
        for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        // Lowered before Give; the other way round, another thread could take the same cores while
        // they still counted here, and most could pass 4 with a correct budget.
        held.fetch_sub(static_cast<int>(taken));
        budget.Give(taken);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_LE(most.load(), 4);
  EXPECT_EQ(budget.free(), 4u);
}

TEST(WorkerPool, WorkersComeFromTheBudgetAndGoBackToIt) {
  base::CoreBudget budget(4);
  {
    base::WorkerPool first(&budget, 3);
    // The pool's own limit cuts 10 to 3, which leaves 1 core for second and none for third.
    EXPECT_EQ(first.Grow(10), 3u);
    base::WorkerPool second(&budget, 8);
    EXPECT_EQ(second.Grow(8), 1u);
    EXPECT_EQ(budget.free(), 0u);
    base::WorkerPool third(&budget, 8);
    EXPECT_EQ(third.Grow(8), 0u);
  }
  EXPECT_EQ(budget.free(), 4u);
  // With no budget, only the pool's limit of 2 holds Grow back.
  base::WorkerPool unbudgeted(nullptr, 2);
  EXPECT_EQ(unbudgeted.Grow(5), 2u);
}

TEST(WorkerPool, ParallelForRunsEveryTaskOnceAndPassesTheFirstFailureOn) {
  for (const std::size_t workers : {0, 1, 5}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    base::WorkerPool pool(nullptr, workers);
    pool.Grow(workers);
    std::vector<std::atomic<int>> runs(1000);
    pool.ParallelFor(runs.size(), [&](std::size_t i) { runs[i].fetch_add(1); });
    for (const auto& r : runs) ASSERT_EQ(r.load(), 1);

    std::atomic<int> ran{0};
    EXPECT_THROW(pool.ParallelFor(1000,
                                  [&](std::size_t i) {
                                    ran.fetch_add(1);
                                    if (i == 10) throw std::runtime_error("task 10");
                                  }),
                 std::runtime_error);
    // Alone, the caller begins no task after the failing one.
    if (workers == 0) {
      // Tasks 0 to 10 make 11. With workers the count depends on timing, so it is not checked.
      EXPECT_EQ(ran.load(), 11);
    }
    // The same pool must still accept work after a failed run.
    pool.ParallelFor(0, [](std::size_t) { FAIL() << "no task"; });
  }
}

TEST(WorkerPool, PostedTasksAllRunBeforeThePoolIsGone) {
  std::atomic<int> ran{0};
  {
    base::WorkerPool pool(nullptr, 3);
    pool.Grow(3);
    // The tasks hold a reference to ran, which is declared outside the block so that it outlives
    // the pool.
    for (int i = 0; i < 500; ++i) pool.Post([&] { ran.fetch_add(1); });
  }
  EXPECT_EQ(ran.load(), 500);
  {
    // Without a worker, at the end.
    base::WorkerPool pool(nullptr, 0);
    pool.Post([&] { ran.fetch_add(1); });
  }
  EXPECT_EQ(ran.load(), 501);
}

}  // namespace
