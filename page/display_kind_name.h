// The "(Name)" texts of bytes and blob fields, upper-cased when the field
// holds data: (Memo) / (MEMO), (Bytes) / (BYTES) and so on.
#pragma once

#include <string_view>

#include "table/ttable.h"

namespace page::display {

// Empty for a class that is not a bytes or blob class.
std::string_view KindText(const table::TField& field, bool holds_data);

}  // namespace page::display
