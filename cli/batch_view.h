// The table view as the command line hands it to the composer: its records
// counted for the progress line.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>

#include "page/page_composer.h"

namespace cli {

// How far one table's walk has come; written by the converting thread, read by
// the one that draws the progress line.
struct WalkProgress {
  std::atomic<std::size_t> done{0};
  // The header's record count; 0 while unknown.
  std::atomic<std::size_t> total{0};
};

class BatchView : public page::TableView {
 public:
  BatchView(page::TableView& inner, WalkProgress* progress);

  std::vector<std::string> FieldNames() override { return inner_.FieldNames(); }
  bool NextRecord() override;
  void AppendText(std::size_t field, std::string& out) override { inner_.AppendText(field, out); }
  std::optional<std::size_t> RecordCountHint() override { return inner_.RecordCountHint(); }

 private:
  page::TableView& inner_;
  WalkProgress* progress_;
  std::size_t done_ = 0;
};

}  // namespace cli
