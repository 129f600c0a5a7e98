// Letter case folding of Windows-1251 text, for the comparisons that ignore
// case: field names against each other and sort field lists against index
// field lists.
#pragma once

#include <string>
#include <string_view>

namespace table {

// Every capital letter of Windows-1251 (Latin, Cyrillic with Ё and the Ukrainian,
// Belarusian, Serbian and Macedonian letters) becomes its small letter.
std::string FoldCase(std::string_view text);

}  // namespace table
