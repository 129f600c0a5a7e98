#include "cli/batch_view.h"

namespace cli {

namespace {

// Records counted before they are added to the shared count, so that threads
// composing one page do not all write it at every record.
constexpr std::size_t kCountEvery = 256;

}  // namespace

BatchView::BatchView(page::TableView& inner, WalkProgress* progress) : inner_(inner), progress_(progress) {
  if (progress_ != nullptr) {
    // A run's view knows no total; the page's whole view does.
    const std::optional<std::size_t> total = inner_.RecordCountHint();
    if (total) progress_->total.store(*total, std::memory_order_relaxed);
  }
}

BatchView::~BatchView() {
  if (progress_ != nullptr && unreported_ > 0)
    progress_->done.fetch_add(unreported_, std::memory_order_relaxed);
}

bool BatchView::NextRecord() {
  const bool more = inner_.NextRecord();
  if (progress_ != nullptr && ((more && ++unreported_ == kCountEvery) || (!more && unreported_ > 0))) {
    progress_->done.fetch_add(unreported_, std::memory_order_relaxed);
    unreported_ = 0;
  }
  return more;
}

}  // namespace cli
