// The display texts of fields: pure functions of a value, its field and the
// regional settings of the moment, prepared for a page.
#pragma once

#include <string>

#include "page/display_settings.h"
#include "table/ttable.h"

namespace page {

// Appends the display text of `value` (a value of `field`) to `out`; a null
// appends nothing, except for the bytes and blob classes. A blob value that is
// a text (a memo read with memo texts) shows that text, each line break as
// "<br>". The text is escaped when the settings say so.
void AppendDisplayText(const table::TField& field, const table::Value& value, const DisplaySettings& settings,
                       std::string& out);

// The same for the value of `field` in its table's current record. A BCD value
// the engine cannot deliver shows as an overflow; any other read error passes
// through.
void AppendFieldText(const table::TField& field, const DisplaySettings& settings, std::string& out);

// The same for the value `value_of()` reads of `field` (in a run's record).
template <class ValueOf>
void AppendFieldText(const table::TField& field, const ValueOf& value_of, const DisplaySettings& settings,
                     std::string& out);

// The overflow text of a BCD value that could not be read.
void AppendBcdOverflowText(std::string& out);

template <class ValueOf>
void AppendFieldText(const table::TField& field, const ValueOf& value_of, const DisplaySettings& settings,
                     std::string& out) {
  bool overflow = false;
  // The value is made in place, not made empty and then assigned: a value is
  // large and this runs once per cell.
  const table::Value value = [&] {
    try {
      return value_of();
    } catch (const table::EDBEngineError&) {
      if (field.field_class() != table::FieldClass::TBCDField) throw;
      overflow = true;
      return table::Value::Null();
    }
  }();
  if (overflow) {
    AppendBcdOverflowText(out);
    return;
  }
  AppendDisplayText(field, value, settings, out);
}

}  // namespace page
