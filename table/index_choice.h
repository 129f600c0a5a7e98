// Which index a sort field list names: the list is matched against each index's
// field list as one text, letter case ignored (folded as base::FoldCase folds
// the texts' encoding), never field by field.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "engine/table_source.h"

namespace table {

// Descending and expression indexes never qualify. The first index whose field
// list equals `list` wins; failing that, the first whose field list begins with
// it and goes on with ";" (NAME finds NAME;CITY, NAME;CI finds nothing).
std::optional<std::size_t> ChooseIndex(const std::vector<engine::IndexDescription>& indexes,
                                       const std::string& list,
                                       base::TextEncoding encoding = base::TextEncoding::kWindows1251);

// The name an index goes by: its own, or "(primary)" for a Paradox primary
// index, which has none.
std::string IndexName(const engine::IndexDescription& index);

// The index called `name`, letter case ignored (folded as `encoding` folds);
// every kind qualifies, descending, expression and filtered ones included.
std::optional<std::size_t> IndexNamed(const std::vector<engine::IndexDescription>& indexes,
                                      const std::string& name,
                                      base::TextEncoding encoding = base::TextEncoding::kWindows1251);

}  // namespace table
