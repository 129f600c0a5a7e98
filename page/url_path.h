// Links to files: the one escaping of a path for an href or a src.
#pragma once

#include <string>
#include <string_view>

namespace page {

// `bytes` with every byte but letters, digits, "-", ".", "_", "~" and "/" as %XX.
std::string UrlEscaped(std::string_view bytes);

// A relative path in the file system's encoding as a link: its UTF-8 form
// (what browsers match file names by; on Windows the ANSI name converted),
// "/" between folders, escaped.
std::string UrlOfPath(const std::string& path);

// A path in the file system's encoding in UTF-8 ("/" between folders).
std::string Utf8OfPath(const std::string& path);

}  // namespace page
