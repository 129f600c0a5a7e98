#include "page/display_text.h"

namespace page {

void AppendDisplayText(const table::TField&, const table::Value&, const ports::RegionalSettings&, std::string&) {}

std::string DisplayText(const table::TField& field, const table::Value& value,
                        const ports::RegionalSettings& regional) {
  std::string out;
  AppendDisplayText(field, value, regional, out);
  return out;
}

}  // namespace page
