/*
 * Turns a code page's name into its number. CodePageNamed drops separators and raises letters to
 * upper case, then tries the fixed names, the ISO 8859 forms and finally a number after an
 * optional prefix. "windows-1251" becomes "WINDOWS1251", loses its prefix and yields 1251.
 */
#include "base/code_page_names.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>

namespace base {
namespace {

struct Named {
  std::string_view name;  // upper case, without separators
  int code_page;
};

constexpr std::array kNames{
    Named{"UTF8", kUtf8CodePage}, Named{"KOI8R", 20866},    Named{"KOI8U", 21866},
    Named{"BIG5", 950},           Named{"EUCKR", 949},      Named{"UHC", 949},
    Named{"KSC56011987", 949},    Named{"SHIFTJIS", 932},   Named{"SJIS", 932},
    Named{"MSKANJI", 932},        Named{"GBK", 936},        Named{"GB2312", 936},
    Named{"EUCCN", 936},          Named{"TIS620", 874},     Named{"LATIN1", 28591},
    Named{"LATIN2", 28592},       Named{"LATIN3", 28593},   Named{"LATIN4", 28594},
    Named{"LATIN5", 28599},       Named{"LATIN7", 28603},   Named{"LATIN9", 28605},
    Named{"MACINTOSH", 10000},    Named{"MACROMAN", 10000},
};

// The prefixes a code page number comes after: "CP1251", "WINDOWS-1251",
// "IBM866", "ANSI 1250" (what ESRI writes), "OEM 866".
constexpr std::array<std::string_view, 8> kPrefixes{"WINDOWS", "WIN", "CP", "IBM",
                                                    "ANSI",    "OEM", "MS", "DOS"};

// The ISO 8859 parts that both platforms' converters have, as Windows numbers
// them (28590 + part).
bool IsIsoPart(int part) { return (part >= 1 && part <= 9) || part == 13 || part == 15; }

// Accepts the text only if all of it is a number that fits an int; "1251A", an empty text and an
// overflow give nothing.
std::optional<int> Number(std::string_view digits) {
  int value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

int CodePageNamed(std::string_view name) {
  std::string compact;
  for (const char c : name) {
    if (c == '-' || c == '_' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0') continue;
    compact.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  for (const Named& n : kNames) {
    if (compact == n.name) return n.code_page;
  }
  std::string_view rest = compact;
  // "ISO-8859-2", and the bare "88592" some GIS tools write.
  for (const std::string_view iso : {"ISO8859", "8859"}) {
    if (rest.starts_with(iso) && rest.size() > iso.size()) {
      const auto part = Number(rest.substr(iso.size()));
      // "ISO88592" leaves part 2 and gives 28592. An unlisted part such as 12 ends here with 0 and
      // is not tried as a plain number.
      return part && IsIsoPart(*part) ? 28590 + *part : 0;
    }
  }
  // At most one prefix is removed, and the longer "WINDOWS" must be tried before "WIN", which
  // would leave "DOWS1251".
  for (const std::string_view prefix : kPrefixes) {
    if (rest.starts_with(prefix)) {
      rest.remove_prefix(prefix.size());
      break;
    }
  }
  const auto number = Number(rest);
  // Numbers outside 1 to 65535 count as no code page.
  return number && *number > 0 && *number < 65536 ? *number : 0;
}

}  // namespace base
