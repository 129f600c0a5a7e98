// Which field a column gets, and under which name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/table_source.h"
#include "table/ttable.h"

namespace table {

// The class of the column's field, or none: a kind the component does not
// present, a text or bytes column of size 0, a 16-bit integer not stored in two
// bytes.
std::optional<FieldClass> FieldClassOf(const engine::Column& column);

// Gives each field a name no earlier field has, letter case ignored: the second
// "Name" becomes "Name_1", then "Name_2" and so on. Keeps the case-folded names
// taken so far in `taken`.
std::string UniqueFieldName(const std::string& name, std::vector<std::string>& taken);

}  // namespace table
