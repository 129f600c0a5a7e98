// What a dBASE key expression reads from the table: the names in it that
// stand for fields, so that an index file made for another table is told by
// the fields it names.
#pragma once

#include <string_view>
#include <vector>

namespace engine::dbase {

// The names of `expression` (letters, digits, '_' and any byte above 127,
// not starting with a digit) that are not functions (a name before "("),
// aliases (before "->") or logical words between dots (.AND., .T.), and are
// not inside a quoted text ('...', "..." or [...]), in their order.
std::vector<std::string_view> FieldNamesIn(std::string_view expression);

}  // namespace engine::dbase
