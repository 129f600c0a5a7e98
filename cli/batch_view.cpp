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

BatchView::BatchView(page::TableView& inner, bool escape, WalkProgress* progress)
    : inner_(inner), escape_(escape), progress_(progress) {
  if (progress_ != nullptr) {
    const std::optional<std::size_t> total = inner_.RecordCountHint();
    progress_->total.store(total.value_or(0), std::memory_order_relaxed);
  }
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
  if (more && progress_ != nullptr) progress_->done.store(++done_, std::memory_order_relaxed);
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
