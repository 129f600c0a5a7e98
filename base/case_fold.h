// Letter case folding, for the comparisons that ignore case: field names
// against each other and sort field lists against index field lists.
#pragma once

#include <string>
#include <string_view>

#include "base/text_encoding.h"

namespace base {

// In Windows-1251 every capital letter (Latin, Cyrillic with Ё and the
// Ukrainian, Belarusian, Serbian and Macedonian letters) becomes its small
// letter. In UTF-8 each character takes Unicode's simple case folding, so
// Cyrillic, Greek and Latin letters fold one for one and "ß" stays itself
// ("Straße" and "STRASSE" stay apart); bytes that are not UTF-8 stay as they are.
std::string FoldCase(std::string_view text, TextEncoding encoding);

// The simple case folding of one code point.
char32_t FoldCodePoint(char32_t code_point);

}  // namespace base
