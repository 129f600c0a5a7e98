// The "(Name)" texts of bytes and blob fields, upper-cased when the field
// holds data: (Memo) / (MEMO), (Bytes) / (BYTES) and so on.
#pragma once

#include <string_view>

#include "table/ttable.h"

namespace page::display {

// The classes that show a "(Name)" text instead of their value. Inline: it is
// asked for every cell, and nearly every cell is of another class.
inline bool ShowsKind(table::FieldClass c) {
  using table::FieldClass;
  return c == FieldClass::TBytesField || c == FieldClass::TVarBytesField || c == FieldClass::TMemoField ||
         c == FieldClass::TGraphicField || c == FieldClass::TBlobField;
}

// Empty for a class that is not a bytes or blob class.
std::string_view KindText(const table::TField& field, bool holds_data);

}  // namespace page::display
