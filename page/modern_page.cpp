/*
 * Builds the fixed text around the record rows of an HTML5 page, plus the style sheet that shapes
 * those rows. AppendModernHead writes the document head, then the built-in sheet, then rules
 * derived from the settings and the column alignments, and leaves the table body open. The caller
 * appends its rows there and closes the page with AppendModernTableEnd and AppendModernPageEnd, in
 * that order. Setting values pass through CssValue or CssUrl before they enter the sheet, and one
 * that CssValue turns down adds no declaration, so the built-in look stays.
 */
#include "page/modern_page.h"

#include <string_view>

namespace page {
namespace {

// Readable type, a header that stays in view, alternating rows, and on a
// phone cells that wrap anywhere rather than push the page wider than the
// screen (elsewhere a word breaks only when it alone is wider than its
// column, so short numbers and dates stay whole).
constexpr std::string_view kSheet[] = {
    ":root{color-scheme:light}",
    "body{margin:0;padding:1rem 1.25rem;font:16px/1.5 system-ui,-apple-system,\"Segoe UI\",Roboto,"
    "\"Noto Sans\",\"DejaVu Sans\",sans-serif;color:#1f2328;background:#fff}",
    "h1{font-size:1.5rem;font-weight:600;margin:0 0 .75rem}",
    "table{border-collapse:collapse;max-width:100%}",
    "caption{caption-side:top;text-align:left;font-weight:600;color:#57606a;padding:0 0 .4rem}",
    "th,td{padding:.35rem .6rem;border:1px solid #d0d7de;text-align:left;vertical-align:top}",
    "td{overflow-wrap:break-word}",
    "thead th{position:sticky;top:0;z-index:1;background:#24425c;color:#fff;font-weight:600}",
    "tbody tr:nth-child(even){background:#f3f6f9}",
    "tbody tr:hover{background:#e3ecf5}",
    "nav{margin:1rem 0;color:#57606a;word-spacing:.3rem}",
    "@media (max-width:700px){body{padding:.5rem;font-size:14px}th,td{padding:.25rem .35rem;"
    "overflow-wrap:anywhere}}",
};

// Semicolons, braces, quotes, colons, slashes and bytes beyond ASCII all fail this test, so an
// accepted value stays within its own declaration.
bool CssChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view(" #%.,()-+").find(c) != std::string_view::npos;
}

std::string_view CharsetName(PageEncoding encoding) {
  return encoding == PageEncoding::kUtf8 ? "utf-8" : "windows-1251";
}

// A declaration when its value is usable; nothing otherwise.
std::string Declaration(std::string_view property, const std::string& value) {
  return value.empty() ? std::string() : std::string(property) + ":" + value + ";";
}

// One rule, or no line when it declares nothing.
void Rule(std::string_view selector, const std::string& declarations, PageLines& lines) {
  // An empty rule is dropped here, so callers can join declarations without checking whether any
  // setting was usable.
  if (declarations.empty()) return;
  lines.Append(std::string(selector) + "{" + declarations + "}");
}

void SettingsRules(const PageSettings& s, PageLines& lines) {
  std::string body = Declaration("background-color", CssValue(s.PageColor, false)) +
                     Declaration("color", CssValue(s.TextColor, false));
  // Emptiness is tested on the setting itself, because CssUrl returns url("") even for an empty
  // string.
  if (!s.PageBackground.empty()) body += Declaration("background-image", CssUrl(s.PageBackground));
  Rule("body", body, lines);

  std::string table = Declaration("width", CssValue(s.TableWidth, true));
  if (!s.TableBackground.empty()) table += Declaration("background-image", CssUrl(s.TableBackground));
  const std::string spacing = CssValue(s.CellSpacing, true);
  // The built-in sheet collapses borders, and border-spacing has no effect in that mode, so a
  // spacing must also switch the table to separate borders.
  if (!spacing.empty()) table += "border-collapse:separate;border-spacing:" + spacing + ";";
  // The comparison is exact, lower case included; any other alignment adds nothing and the table
  // keeps its default place.
  if (s.TableAlign == "center" || s.TableAlign == "middle") table += "margin-left:auto;margin-right:auto;";
  if (s.TableAlign == "right") table += "margin-left:auto;margin-right:0;";
  Rule("table", table, lines);

  std::string cells = Declaration("padding", CssValue(s.CellPadding, true)) +
                      Declaration("border-color", CssValue(s.BorderColor, false));
  const std::string border = CssValue(s.BorderSize, true);
  // CssValue has already added the unit, so a setting of "0" arrives as "0px" and removes the
  // border style instead of setting a width.
  if (border == "0px" || border == "0") {
    cells += "border-style:none;";
  } else {
    cells += Declaration("border-width", border);
  }
  Rule("th,td", cells, lines);
}

// Numbers, money and dates read best aligned on their last digit.
void AlignmentRule(const std::vector<bool>& right_aligned, PageLines& lines) {
  // Collects one selector list for all flagged columns: {false, true, true} gives td and th
  // selectors for children 2 and 3. Since nth-child makes them more specific than the plain
  // "th,td" rule, they override its left alignment.
  std::string selectors;
  for (std::size_t i = 0; i < right_aligned.size(); ++i) {
    if (!right_aligned[i]) continue;
    // Fields count from 0, nth-child from 1.
    const std::string n = std::to_string(i + 1);
    if (!selectors.empty()) selectors += ",";
    selectors += "td:nth-child(" + n + "),th:nth-child(" + n + ")";
  }
  if (!selectors.empty()) Rule(selectors, "text-align:right;font-variant-numeric:tabular-nums", lines);
}

}  // namespace

std::string CssValue(const std::string& value, bool length) {
  if (value.empty()) return "";
  for (char c : value) {
    // One unacceptable character rejects the whole value; nothing is cut out or repaired.
    if (!CssChar(c)) return "";
  }
  // Only a value made wholly of digits gets the unit: "10" becomes "10px", while "50%" and "1.5"
  // are returned unchanged.
  if (length && value.find_first_not_of("0123456789") == std::string::npos) return value + "px";
  return value;
}

std::string CssUrl(const std::string& url) {
  std::string out = "url(\"";
  for (char c : url) {
    switch (c) {
      // The space ends the hexadecimal escape. Without it a following hex digit would be read as
      // part of the code: a quote before "b" must give "\22 b", not "\22b".
      case '"': out += "\\22 "; break;
      case '\\': out += "\\5c "; break;
      case '<': out += "\\3c "; break;
      case '\r': out += "\\d "; break;
      case '\n': out += "\\a "; break;
      default: out.push_back(c);
    }
  }
  return out + "\")";
}

void AppendModernHead(const PageSettings& s, const std::vector<std::string>& names, PageEncoding encoding,
                      const ModernStyle& style, PageLines& lines) {
  lines.Append("<!DOCTYPE html>");
  lines.Append("<html lang=\"ru\">");
  lines.Append("<head>");
  // The charset comes before any line that carries setting text, since browsers look for it only
  // near the start of the document.
  lines.Append("<meta charset=\"" + std::string(CharsetName(encoding)) + "\">");
  lines.Append("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
  lines.Append("<meta name=\"keywords\" content=\"" + s.Keywords + "\">");
  lines.Append("<meta name=\"author\" content=\"" + s.Author + "\">");
  lines.Append("<meta name=\"generator\" content=\"Lumtabra 2.0\">");
  lines.Append("<title>" + s.PageTitle + "</title>");
  lines.Append("<style>");
  for (std::string_view rule : kSheet) lines.Append(rule);
  // These rules must follow the built-in ones: between selectors of equal weight the later rule
  // wins, which also holds against the narrow-screen block.
  SettingsRules(s, lines);
  AlignmentRule(style.right_aligned, lines);
  lines.Append("</style>");
  lines.Append("</head>");
  lines.Append("<body>");
  lines.Append("<main>");
  if (!s.TableHeading.empty()) lines.Append("<h1>" + s.TableHeading + "</h1>");
  lines.Append("<table>");
  // HTML requires the caption to be the table's first child, so it precedes the header section.
  lines.Append("<caption>" + style.caption + "</caption>");
  lines.Append("<thead>");
  lines.Append("<tr>");
  for (const std::string& name : names) lines.Append("<th scope=\"col\">" + name + "</th>");
  lines.Append("</tr>");
  lines.Append("</thead>");
  lines.Append("<tbody>");
}

// The main element stays open, so a line appended before AppendModernPageEnd still falls inside
// it.
void AppendModernTableEnd(PageLines& lines) {
  lines.Append("</tbody>");
  lines.Append("</table>");
}

void AppendModernPageEnd(PageLines& lines) {
  lines.Append("</main>");
  lines.Append("</body>");
  lines.Append("</html>");
}

}  // namespace page
