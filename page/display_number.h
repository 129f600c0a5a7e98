// The general number format of real values: 15 significant digits, fixed
// notation for 0.0001 <= |value| < 10^15 after rounding, else "d.dddE-n".
#pragma once

#include <string>
#include <string_view>

namespace page::display {

// The separator is a one-character regional value: its first character, if any.
void AppendGeneralNumber(double value, std::string_view decimal_separator, std::string& out);

}  // namespace page::display
