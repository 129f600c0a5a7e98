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

}  // namespace page
