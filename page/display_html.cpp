/*
 * Replaces HTML's special characters in table text, copying the plain runs between them whole; the
 * in-place and memo forms reuse the same loop.
 */
#include "page/display_html.h"

namespace page::display {
namespace {

// Must match the cases in AppendEscaped: a character missing here could make EscapeFrom return
// early and leave it unescaped.
constexpr std::string_view kSpecial = "<>&\"";

}  // namespace

void AppendEscaped(std::string_view text, std::string& out) {
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '&': entity = "&amp;"; break;
      case '"': entity = "&quot;"; break;
      default: continue;
    }
    out.append(text.substr(plain, i - plain));
    out.append(entity);
    plain = i + 1;
  }
  out.append(text.substr(plain));
}

void EscapeFrom(std::string& out, std::size_t start) {
  if (std::string_view(out).substr(start).find_first_of(kSpecial) == std::string_view::npos) return;
  // Copied out first, because AppendEscaped writes over the place it would be reading.
  const std::string text = out.substr(start);
  out.resize(start);
  AppendEscaped(text, out);
}

void AppendMemoText(std::string_view text, bool escape, std::string& out) {
  while (true) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    if (escape) {
      AppendEscaped(line, out);
    } else {
      out.append(line);
    }
    if (end == std::string_view::npos) return;
    out.append("<br>");
    // CR LF counts as one break, so "a\r\n\nb" gets two, not three.
    text.remove_prefix(end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1));
  }
}

}  // namespace page::display
