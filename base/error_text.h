#pragma once

#include <string>
#include <string_view>

namespace base {

// The text the error box shows for an exception's message: a full stop is added
// when the message is not empty and its last byte, unsigned, is above '.'.
std::string ErrorBoxText(std::string_view message);

}  // namespace base
