// The progress line: on a terminal's standard error, while a run lasts, how
// many records of the tables being converted are done. It is redrawn in place
// and wiped before any message and at the end, so neither a message nor a page
// ever holds it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/batch_view.h"

namespace cli {

class ProgressLine {
 public:
  // Draws nothing unless `enabled`.
  ProgressLine(std::FILE* err, bool enabled, std::vector<std::string> tables);

  bool enabled() const { return enabled_; }
  // For the converting threads.
  WalkProgress& Walk(std::size_t table) { return slots_[table].walk; }
  void Started(std::size_t table) { slots_[table].state.store(kRunning, std::memory_order_release); }
  void Ended(std::size_t table) { slots_[table].state.store(kEnded, std::memory_order_release); }

  // For the one thread that writes standard error. Draw does nothing while
  // the run is young: a short run should leave the terminal as it was.
  void Draw();
  void Wipe();

  // The text of the line for the state now, uncut.
  std::string Text() const;

 private:
  enum State { kWaiting, kRunning, kEnded };
  struct Slot {
    WalkProgress walk;
    std::atomic<int> state{kWaiting};
  };

  std::FILE* err_;
  bool enabled_;
  std::vector<std::string> tables_;
  std::unique_ptr<Slot[]> slots_;
  std::chrono::steady_clock::time_point start_;
  std::string shown_;  // what the terminal shows now; empty when wiped
};

}  // namespace cli
