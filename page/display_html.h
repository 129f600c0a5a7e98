// Table texts made safe for the page when the user does not trust them
// (lumtabra-cli --escape), and memo texts, whose line breaks become the page's.
#pragma once

#include <string>
#include <string_view>

namespace page::display {

// Appends `text` to `out` with <, >, & and " as character references.
void AppendEscaped(std::string_view text, std::string& out);

// The same for the text appended to `out` from `start` on, in place; costs
// nothing for a text without those four characters.
void EscapeFrom(std::string& out, std::size_t start);

// Appends a memo's text with each line break (CR LF, CR or LF) as "<br>", the
// text between them escaped when `escape` is set.
void AppendMemoText(std::string_view text, bool escape, std::string& out);

}  // namespace page::display
