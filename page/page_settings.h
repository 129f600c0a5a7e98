// The fourteen texts that shape a page besides its table.
#pragma once

#include <string>

namespace page {

// Fourteen Windows-1251 texts, used verbatim, each possibly empty.
struct PageSettings {
  std::string Keywords;
  std::string Author;
  std::string PageTitle;
  std::string PageColor;
  std::string TextColor;
  std::string PageBackground;
  std::string TableHeading;
  std::string BorderSize;
  std::string BorderColor;
  std::string TableWidth;
  std::string CellPadding;
  std::string CellSpacing;
  std::string TableAlign;
  std::string TableBackground;
};

}  // namespace page
