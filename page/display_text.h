// The display texts of fields: pure functions of a value, its field and the
// regional settings of the moment.
#pragma once

#include <string>

#include "page/display_settings.h"
#include "platform/ports/regional_settings.h"
#include "table/ttable.h"

namespace page {

// Appends the display text of `value` (a value of `field`) to `out`; a null
// appends nothing, except for the bytes and blob classes.
void AppendDisplayText(const table::TField& field, const table::Value& value,
                       const ports::RegionalSettings& regional, std::string& out);

std::string DisplayText(const table::TField& field, const table::Value& value,
                        const ports::RegionalSettings& regional);

// The same text, with the regional settings prepared once for many cells.
void AppendDisplayText(const table::TField& field, const table::Value& value, const DisplaySettings& settings,
                       std::string& out);

}  // namespace page
