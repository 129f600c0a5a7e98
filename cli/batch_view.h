// The table view as the command line hands it to the composer: its records
// counted for the progress line.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>

#include "page/page_composer.h"

namespace cli {

// How far one table's walk has come; added to by the threads that compose its
// page, read by the one that draws the progress line.
struct WalkProgress {
  std::atomic<std::size_t> done{0};
  // The header's record count; 0 while unknown.
  std::atomic<std::size_t> total{0};
};

class BatchView : public page::TableView {
 public:
  // `progress` may be null. A view over one run of the page's records adds
  // its records to the page's count.
  BatchView(page::TableView& inner, WalkProgress* progress);
  ~BatchView() override;
  BatchView(const BatchView&) = delete;
  BatchView& operator=(const BatchView&) = delete;

  std::vector<std::string> FieldNames() override { return inner_.FieldNames(); }
  bool NextRecord() override;
  void AppendText(std::size_t field, std::string& out) override { inner_.AppendText(field, out); }
  std::optional<std::size_t> RecordCountHint() override { return inner_.RecordCountHint(); }
  std::size_t Position() const override { return inner_.Position(); }

 private:
  page::TableView& inner_;
  WalkProgress* progress_;
  std::size_t unreported_ = 0;  // records not yet added to the count
};

}  // namespace cli
