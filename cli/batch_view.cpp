#include "cli/batch_view.h"

namespace cli {

void AppendEscaped(std::string_view text, std::string& out) {
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '&': entity = "&amp;"; break;
      case '"': entity = "&quot;"; break;
      default: continue;
    }
    out.append(text.substr(plain, i - plain));
    out.append(entity);
    plain = i + 1;
  }
  out.append(text.substr(plain));
}

namespace {

// Records counted before they are added to the shared count, so that threads
// composing one page do not all write it at every record.
constexpr std::size_t kCountEvery = 256;

}  // namespace

BatchView::BatchView(page::TableView& inner, bool escape, WalkProgress* progress)
    : inner_(inner), escape_(escape), progress_(progress) {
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

std::vector<std::string> BatchView::FieldNames() {
  std::vector<std::string> names = inner_.FieldNames();
  if (escape_) {
    for (std::string& name : names) {
      std::string escaped;
      AppendEscaped(name, escaped);
      name = std::move(escaped);
    }
  }
  return names;
}

bool BatchView::NextRecord() {
  const bool more = inner_.NextRecord();
  if (progress_ != nullptr && ((more && ++unreported_ == kCountEvery) || (!more && unreported_ > 0))) {
    progress_->done.fetch_add(unreported_, std::memory_order_relaxed);
    unreported_ = 0;
  }
  return more;
}

void BatchView::AppendText(std::size_t field, std::string& out) {
  if (!escape_) {
    inner_.AppendText(field, out);
    return;
  }
  text_.clear();
  inner_.AppendText(field, text_);
  AppendEscaped(text_, out);
}

}  // namespace cli
