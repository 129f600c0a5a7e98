#include "cli/batch_view.h"

namespace cli {

BatchView::BatchView(page::TableView& inner, WalkProgress* progress) : inner_(inner), progress_(progress) {
  const std::optional<std::size_t> total = inner_.RecordCountHint();
  progress_->total.store(total.value_or(0), std::memory_order_relaxed);
}

bool BatchView::NextRecord() {
  const bool more = inner_.NextRecord();
  if (more) progress_->done.store(++done_, std::memory_order_relaxed);
  return more;
}

}  // namespace cli
