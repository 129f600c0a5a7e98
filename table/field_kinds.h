// Which field a column gets, and under which name.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "base/text_encoding.h"
#include "engine/table_source.h"
#include "table/ttable.h"

namespace table {

// The class of the column's field, or none: a kind the component does not
// present, a text or bytes column of size 0, a 16-bit integer not stored in two
// bytes.
std::optional<FieldClass> FieldClassOf(const engine::Column& column);

// Gives each field a name no earlier field has, letter case ignored (as
// base::FoldCase folds the names' encoding): the second "Name" becomes
// "Name_1", then "Name_2" and so on. Each name costs about the
// same however many fields share it, since a damaged header may repeat one name
// thousands of times.
class UniqueNames {
 public:
  explicit UniqueNames(base::TextEncoding encoding = base::TextEncoding::kWindows1251)
      : encoding_(encoding) {}
  std::string Take(const std::string& name);

 private:
  base::TextEncoding encoding_;
  // The case-folded names given so far.
  std::unordered_set<std::string> taken_;
  // Per case-folded name, the last suffix tried: every lower one is taken.
  std::unordered_map<std::string, int> last_suffix_;
};

}  // namespace table
