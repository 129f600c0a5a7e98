/*
 * Builds the about box's text from two build-time macros.
 */
#include "window/about.h"

#if !defined(LUMTABRA_BUILD_DATE) || !defined(LUMTABRA_VERSION)
#error "LUMTABRA_BUILD_DATE (day.month.year) and LUMTABRA_VERSION are set by window/CMakeLists.txt"
#endif

namespace window {

// Both macros must expand to string literals for this concatenation to compile.
std::string AboutText() {
  return "Автор: команда Lumtabra, версия " LUMTABRA_VERSION ", " LUMTABRA_BUILD_DATE;
}

}  // namespace window
