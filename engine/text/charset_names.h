// The CHARSET of a schema file names a language driver of the old engine by its
// short name (docs/formats/text-tables.md, "CHARSET"); this maps it to a code page.
#pragma once

#include <string_view>

namespace engine::text {

// The code page of a language-driver short name or code-page name, letter case
// ignored; 0 (bytes pass unchanged) for a name we do not know.
int CodePageOfCharset(std::string_view name);

// The code page when the schema names no CHARSET: the engine's default driver.
inline constexpr int kDefaultCharsetCodePage = 437;

}  // namespace engine::text
