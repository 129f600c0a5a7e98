#include "cli/table_info.h"

#include "cli/terminal_message.h"

namespace cli {
namespace {

std::string OptionsText(const table::IndexOptions& o) {
  std::string text;
  const auto add = [&text](bool on, const char* name) {
    if (!on) return;
    if (!text.empty()) text += ",";
    text += name;
  };
  add(o.primary, "primary");
  add(o.unique, "unique");
  add(o.descending, "descending");
  add(o.case_insensitive, "case-insensitive");
  add(o.expression, "expression");
  return text.empty() ? "-" : text;
}

}  // namespace

std::string TableInfo(table::TTable& table, bool terminal) {
  const auto shown = [terminal](const std::string& cp1251) { return ShownCp1251(cp1251, terminal); };
  std::string text = "fields:\n";
  for (int i = 0; i < table.FieldCount(); ++i) {
    const table::TField& f = table.Fields(i);
    text += "  " + shown(f.FieldName()) + "\t" + table::FieldClassName(f.field_class()) + "\n";
  }
  text += "indexes:\n";
  for (const auto& index : table.IndexDefs()) {
    const std::string name = index.name.empty() ? "(primary)" : shown(index.name);
    const std::string key =
        index.options.expression && index.fields.empty() ? index.expression : index.fields;
    text += "  " + name + "\t" + shown(key) + "\t" + OptionsText(index.options) + "\n";
  }
  text += "records: " + std::to_string(table.RecordCount()) + "\n";
  return text;
}

}  // namespace cli
