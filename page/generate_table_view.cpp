#include "page/generate_table_view.h"

#include "page/display_text.h"

namespace page {

std::vector<std::string> OpenTableView::FieldNames() {
  std::vector<std::string> names;
  for (int i = 0; i < table_.FieldCount(); ++i) names.push_back(table_.Fields(i).FieldName());
  return names;
}

bool OpenTableView::NextRecord() {
  if (!started_) {
    started_ = true;
    table_.First();
  } else {
    table_.Next();
  }
  return !table_.Eof();
}

void OpenTableView::AppendText(std::size_t field, std::string& out) {
  const table::TField& f = table_.Fields(static_cast<int>(field));
  table::Value value;
  try {
    value = f.value();
  } catch (const table::EDBEngineError&) {
    if (f.field_class() != table::FieldClass::TBCDField) throw;
    out += "BCD overflow";
    return;
  }
  AppendDisplayText(f, value, regional_, out);
}

}  // namespace page
