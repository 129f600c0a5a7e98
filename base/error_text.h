// The error display's text: what the window's error box, and the command line
// after the table's name, say about a failure.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// The text the error box shows for an exception's message: a full stop is added
// when the message is not empty and its last byte, unsigned, is above '.'.
std::string ErrorBoxText(std::string_view message);

// The text shown for an exception that ended a command, in Windows-1251 with
// the full stop rule: the message of an Exception; the what() of another
// standard exception, which the libraries write in UTF-8; "Unknown exception"
// for anything else. Nothing for EAbort, which ends its command in silence.
std::optional<std::string> ErrorDisplayText(std::exception_ptr error);

}  // namespace base
