// Unicode's simple case folding as a table made at build time from the
// system's Unicode data (cmake/case_folding.cmake): each code point that folds,
// in ascending order, with the one it folds to.
#pragma once

#include <cstddef>

namespace base {

struct CaseFolding {
  char32_t from;
  char32_t to;
};

extern const CaseFolding kCaseFoldings[];
extern const std::size_t kCaseFoldingCount;

}  // namespace base
