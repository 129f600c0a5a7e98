// The table view as the command line hands it to the composer: its records
// counted for the progress line, and its texts escaped when asked.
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

// Appends `text` to `out` with <, >, & and " as character references.
void AppendEscaped(std::string_view text, std::string& out);

class BatchView : public page::TableView {
 public:
  // `progress` may be null.
  BatchView(page::TableView& inner, bool escape, WalkProgress* progress);

  std::vector<std::string> FieldNames() override;
  bool NextRecord() override;
  void AppendText(std::size_t field, std::string& out) override;
  std::optional<std::size_t> RecordCountHint() override { return inner_.RecordCountHint(); }

 private:
  page::TableView& inner_;
  bool escape_;
  WalkProgress* progress_;
  std::size_t done_ = 0;
  std::string text_;  // one cell before escaping, kept for its room
};

}  // namespace cli
