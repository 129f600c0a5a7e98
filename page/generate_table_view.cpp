#include "page/generate_table_view.h"

#include "page/display_html.h"
#include "page/display_text.h"

namespace page {

std::vector<std::string> OpenTableView::FieldNames() {
  std::vector<std::string> names;
  fields_.clear();
  for (int i = 0; i < table_.FieldCount(); ++i) {
    fields_.push_back(&table_.Fields(i));
    names.push_back(fields_.back()->FieldName());
    if (settings_.escape()) display::EscapeFrom(names.back(), 0);
    may_hold_picture_.push_back(pictures_ != nullptr && PictureFiles::MayHoldPicture(*fields_.back()));
  }
  return names;
}

bool OpenTableView::NextRecord() {
  if (!started_) {
    started_ = true;
    // The command has just opened and ordered the table: fetching its order
    // once more would give the same records at the cost of a second sort.
    if (!table_.AtFetchedFirst()) table_.First();
  } else {
    table_.Next();
  }
  ++position_;
  return !table_.Eof();
}

void OpenTableView::AppendText(std::size_t field, std::string& out) {
  const table::TField& f = field < fields_.size() ? *fields_[field] : table_.Fields(static_cast<int>(field));
  if (field < may_hold_picture_.size() && may_hold_picture_[field]) {
    const table::Value value = f.value();
    if (value.type == table::ValueType::kData && !value.text.empty()) {
      const std::string img = pictures_->Write(field, position_, value.text);
      if (!img.empty()) {
        out += img;
        return;
      }
    }
    AppendDisplayText(f, value, settings_, out);
    return;
  }
  AppendFieldText(f, settings_, out);
}

std::optional<std::size_t> OpenTableView::RecordCountHint() {
  // The header's count reads no record, where an exact count may read them all
  // and make the whole table resident before the walk. A count the engine
  // cannot give is no reason to fail a page: the walk meets any real fault.
  try {
    const std::optional<int64_t> count = table_.HeaderRecordCount();
    if (count && *count >= 0) return static_cast<std::size_t>(*count);
  } catch (const base::Exception&) {
  }
  return std::nullopt;
}

}  // namespace page
