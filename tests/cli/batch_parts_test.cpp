// The parts of a parallel run on their own: reporting in the tables' order,
// and the text and drawing of the progress line.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>

#include "cli/ordered_jobs.h"
#include "cli/progress_line.h"

namespace {

using namespace std::chrono_literals;

TEST(RunInOrder, ReportsInOrderWhicheverEndsFirst) {
  for (const std::size_t threads : {1u, 3u, 16u}) {
    std::vector<std::size_t> ended;
    std::vector<std::atomic<int>> ran(8);
    std::atomic<int> ticks{0};
    cli::RunInOrder(
        8, threads,
        [&](std::size_t i) {
          // The first jobs take longest: the first until the report has ticked,
          // however busy the machine (a few seconds at most).
          if (i == 0) {
            for (int waited = 0; ticks.load() == 0 && waited < 5000; ++waited) {
              std::this_thread::sleep_for(1ms);
            }
          } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(8 - i));
          }
          ++ran[i];
        },
        [&](std::size_t i) {
          EXPECT_EQ(ran[i].load(), 1);
          ended.push_back(i);
        },
        [&] { ++ticks; }, 10ms);
    EXPECT_EQ(ended, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7})) << threads;
    EXPECT_GT(ticks.load(), 0) << "a job that runs long lets the report tick";
  }
}

TEST(RunInOrder, AJobsExceptionComesOutOnceEveryThreadHasStopped) {
  std::atomic<int> started{0};
  std::vector<std::size_t> ended;
  EXPECT_THROW(cli::RunInOrder(
                   100, 4,
                   [&](std::size_t i) {
                     ++started;
                     if (i == 2) throw std::runtime_error("job 2");
                     std::this_thread::sleep_for(1ms);
                   },
                   [&](std::size_t i) { ended.push_back(i); }, [] {}),
               std::runtime_error);
  // No job after the failure is begun once the threads have seen it.
  EXPECT_LT(started.load(), 100);
  for (std::size_t i : ended) EXPECT_LT(i, 2u);
}

std::string Drawn(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[512];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fseek(file, 0, SEEK_END);
  return text;
}

TEST(ProgressLine, SaysWhatIsRunningAndHowFar) {
  cli::ProgressLine one(nullptr, false, {"a.dbf"});
  EXPECT_EQ(one.Text(), "");
  one.Started(0);
  one.Walk(0).total = 500;
  one.Walk(0).done = 20;
  EXPECT_EQ(one.Text(), "a.dbf: 20 / 500 records");
  one.Ended(0);
  EXPECT_EQ(one.Text(), "");

  cli::ProgressLine many(nullptr, false, {"a.dbf", "b.db", "c.dbf", "d.db"});
  many.Started(0);
  many.Ended(0);
  many.Started(1);
  many.Walk(1).total = 100;
  many.Walk(1).done = 7;
  EXPECT_EQ(many.Text(), "[1/4 done] b.db: 7 / 100 records");
  many.Started(2);
  many.Walk(2).total = 50;
  many.Walk(2).done = 5;
  EXPECT_EQ(many.Text(), "[1/4 done] 2 tables: 12 / 150 records");
  // A table that cannot tell its count leaves the sum without one.
  many.Started(3);
  many.Walk(3).done = 1;
  EXPECT_EQ(many.Text(), "[1/4 done] 3 tables: 13 records");
}

TEST(ProgressLine, DrawsOnceTheRunHasLastedAndWipesItself) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
  ASSERT_TRUE(file);
  const std::string long_name(200, 'x');
  cli::ProgressLine line(file.get(), true, {long_name});
  line.Started(0);
  line.Walk(0).total = 9;
  line.Draw();
  line.Wipe();
  EXPECT_EQ(Drawn(file.get()), "") << "a young run draws nothing, so there is nothing to wipe";

  std::this_thread::sleep_for(350ms);
  line.Draw();
  line.Draw();  // the same text is not drawn again
  // Not a terminal: 80 columns, and the line keeps one free.
  EXPECT_EQ(Drawn(file.get()), "\r" + std::string(79, 'x') + "\033[K");
  line.Wipe();
  line.Wipe();
  EXPECT_EQ(Drawn(file.get()), "\r" + std::string(79, 'x') + "\033[K\r\033[K");

  cli::ProgressLine off(file.get(), false, {"a.dbf"});
  off.Started(0);
  std::this_thread::sleep_for(350ms);
  off.Draw();
  EXPECT_EQ(Drawn(file.get()), "\r" + std::string(79, 'x') + "\033[K\r\033[K");
}

}  // namespace
