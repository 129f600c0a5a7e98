// The HTML5 page of `--style modern`: the same record rows as the HTML 4.0
// page, inside a head with a small built-in style sheet onto which the
// fourteen settings are mapped. The columns are aligned by the sheet, so a
// record's lines do not depend on the style.
#pragma once

#include <string>
#include <vector>

#include "page/page_composer.h"

namespace page {

// Up to and with the header row and the opening of the table's body.
void AppendModernHead(const PageSettings& settings, const std::vector<std::string>& names,
                      PageEncoding encoding, const ModernStyle& style, PageLines& lines);
void AppendModernTableEnd(PageLines& lines);
void AppendModernPageEnd(PageLines& lines);

// `value` as a CSS value, or empty when it holds anything beyond what
// colours, lengths and keywords are made of: a setting must not end the
// sheet or open another rule. A bare number is a length in pixels, as in
// the HTML 4.0 page's attributes.
std::string CssValue(const std::string& value, bool length);

// `url` as a quoted CSS url(), its quotes, backslashes, line breaks and
// "<" escaped.
std::string CssUrl(const std::string& url);

}  // namespace page
