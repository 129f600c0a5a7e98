// The regional currency format: the number rounded to the currency decimals,
// grouped by threes, and laid out with the symbol as the Windows positive
// (0-3) and negative (0-15) currency codes lay it out.
#pragma once

#include <string>

#include "platform/ports/regional_settings.h"

namespace page::display {

void AppendCurrency(double value, const ports::RegionalSettings& regional, std::string& out);

}  // namespace page::display
