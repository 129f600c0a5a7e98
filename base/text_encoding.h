// The two encodings the program's texts travel in. Windows-1251 is the window's
// and the default page's: every text a table gives is converted to it once, as it
// is read, and a letter it lacks becomes "?". UTF-8 is the lossless road of
// `lumtabra-cli --encoding utf-8`: texts go from their own encoding straight to it.
// A table is opened for one of them; nothing converts between the two later.
#pragma once

#include <cstdint>

namespace base {

enum class TextEncoding : uint8_t { kWindows1251, kUtf8 };

}  // namespace base
