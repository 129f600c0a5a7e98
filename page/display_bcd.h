// The fixed-point format of binary-coded decimals: a signed 64-bit count of
// ten-thousandths, a tie going to the even count, or "BCD overflow".
#pragma once

#include <string>
#include <string_view>

#include "table/value.h"

namespace page::display {

void AppendBcd(const table::Decimal& value, std::string_view decimal_separator, std::string& out);

// The text of a value that does not fit, or that the engine could not read.
void AppendBcdOverflow(std::string& out);

}  // namespace page::display
