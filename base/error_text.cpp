/*
 * Turns a caught exception into the text shown for it, or into nothing when the command was ended
 * silently.
 */
#include "base/error_text.h"

#include "base/cp1251.h"
#include "base/exception.h"

namespace base {

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  // Compared as signed values, Cyrillic letters (0xC0 and up) could be negative and would miss
  // their full stop.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
    text.push_back('.');
  }
  return text;
}

std::optional<std::string> ErrorDisplayText(std::exception_ptr error) {
  // The handlers run from the most derived class to the base: EAbort is an Exception, which is a
  // std::exception.
  try {
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    return std::nullopt;
  } catch (const Exception& e) {
    return ErrorBoxText(e.message());
  } catch (const std::exception& e) {
    return ErrorBoxText(Utf8ToCp1251(e.what()));
  } catch (...) {
    return ErrorBoxText("Unknown exception");
  }
}

}  // namespace base
