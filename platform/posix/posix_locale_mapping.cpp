#include "platform/posix/posix_locale_mapping.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <vector>

#include "base/utf8.h"
#include "platform/ports/regional_settings.h"

namespace platform {
namespace {

// The POSIX layouts of a negative amount, by [cs_precedes][sign_posn][sep_by_space]:
// sign_posn 0 parenthesises, 1 puts the sign first, 2 last, 3 just before the
// symbol, 4 just after it; sep_by_space 1 puts a blank between the number and the
// symbol (or the sign-and-symbol pair), 2 between the sign and its neighbour.
constexpr std::string_view kPosixNegative[2][5][3] = {
    {{"(NS)", "(N S)", "(NS)"},
     {"-NS", "-N S", "- NS"},
     {"NS-", "N S-", "NS -"},
     {"N-S", "N -S", "N- S"},
     {"NS-", "N S-", "NS -"}},
    {{"(SN)", "(S N)", "(SN)"},
     {"-SN", "-S N", "- SN"},
     {"SN-", "S N-", "SN -"},
     {"-SN", "-S N", "- SN"},
     {"S-N", "S- N", "S -N"}},
};

std::string WithoutBlanks(std::string_view layout) {
  std::string s;
  std::copy_if(layout.begin(), layout.end(), std::back_inserter(s), [](char c) { return c != ' '; });
  return s;
}

bool HasBlank(std::string_view layout) { return layout.find(' ') != std::string_view::npos; }

// One conversion of a strftime format: flags, width and E/O modifiers skipped.
struct Conversion {
  char letter = 0;
  bool no_padding = false;    // "-" or "_"
  bool zero_padding = false;  // "0"
};

// Reads the conversion after the '%' at format[i]; returns the index past it.
std::size_t ReadConversion(std::string_view format, std::size_t i, Conversion& c) {
  ++i;
  while (i < format.size() && std::string_view("_-0^#").find(format[i]) != std::string_view::npos) {
    if (format[i] == '-' || format[i] == '_') c.no_padding = true;
    if (format[i] == '0') c.zero_padding = true;
    ++i;
  }
  while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
  while (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;
  if (i < format.size()) c.letter = format[i++];
  return i;
}

// Replaces the composite conversions by what they stand for.
std::string Expand(std::string_view format, std::string_view r_format) {
  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    if (format[i] != '%') {
      out += format[i++];
      continue;
    }
    Conversion c;
    const std::size_t next = ReadConversion(format, i, c);
    switch (c.letter) {
      case 'D': out += "%m/%d/%y"; break;
      case 'F': out += "%Y-%m-%d"; break;
      case 'T': out += "%H:%M:%S"; break;
      case 'R': out += "%H:%M"; break;
      case 'r': out += r_format; break;
      default: out.append(format.substr(i, next - i)); break;
    }
    i = next;
  }
  return out;
}

constexpr std::string_view kDefaultAmPm = "%I:%M:%S %p";

// Literal text of a date pattern: the letters and marks the pattern reads are quoted.
// A "/" may stand unquoted when the separator it writes is "/" itself.
void AppendDateLiteral(std::string_view text, bool slash_is_separator, std::string& pattern) {
  for (char ch : text) {
    const char lower = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    if (ch == '\'') {
      pattern += "\"'\"";
    } else if (lower == 'd' || lower == 'm' || lower == 'y' || ch == '"' ||
               (ch == '/' && !slash_is_separator)) {
      pattern += '\'';
      pattern += ch;
      pattern += '\'';
    } else {
      pattern += ch;
    }
  }
}

}  // namespace

int CurrencyDecimals(int frac_digits) { return frac_digits == CHAR_MAX ? 2 : frac_digits; }

bool IsCLocale(std::string_view name) { return name == "C" || name == "POSIX" || name.starts_with("C."); }

std::string_view DateFormatOf(std::string_view locale_name, std::string_view d_fmt) {
  return IsCLocale(locale_name) && d_fmt == "%m/%d/%y" ? "%m/%d/%Y" : d_fmt;
}

std::string ThousandsSeparator(std::string_view numeric, std::string_view monetary) {
  return std::string(base::FirstUtf8Character(numeric.empty() ? monetary : numeric));
}

int PositiveCurrencyCode(int cs_precedes, int sep_by_space) {
  if (cs_precedes == CHAR_MAX || sep_by_space == CHAR_MAX) return 0;
  const bool blank = sep_by_space == 1;
  return (cs_precedes ? 0 : 1) + (blank ? 2 : 0);
}

int NegativeCurrencyCode(int cs_precedes, int sep_by_space, int sign_posn) {
  if (cs_precedes == CHAR_MAX || sep_by_space < 0 || sep_by_space > 2 || sign_posn < 0 || sign_posn > 4)
    return 0;
  const std::string_view posix = kPosixNegative[cs_precedes ? 1 : 0][sign_posn][sep_by_space];
  // Windows has one code for each order with a blank and one without, so the
  // order and the presence of a blank pick exactly one.
  const std::string order = WithoutBlanks(posix);
  for (int code = 0; code < static_cast<int>(std::size(ports::kNegativeCurrencyLayouts)); ++code) {
    const std::string_view windows = ports::kNegativeCurrencyLayouts[code];
    if (WithoutBlanks(windows) == order && HasBlank(windows) == HasBlank(posix)) return code;
  }
  return 0;
}

ShortDate ShortDateFromPosix(std::string_view d_fmt) {
  const std::string format = Expand(d_fmt, {});
  // Literal runs, fields and weekday names in turn.
  enum class Kind { kLiteral, kField, kWeekday };
  struct Piece {
    std::string text;
    Kind kind;
  };
  std::vector<Piece> pieces;
  bool has_field = false;
  auto literal = [&](char ch) {
    if (pieces.empty() || pieces.back().kind != Kind::kLiteral) pieces.push_back({{}, Kind::kLiteral});
    pieces.back().text += ch;
  };
  auto field = [&](const char* letters) {
    pieces.push_back({letters, Kind::kField});
    has_field = true;
  };
  for (std::size_t i = 0; i < format.size();) {
    if (format[i] != '%') {
      literal(format[i++]);
      continue;
    }
    Conversion c;
    i = ReadConversion(format, i, c);
    switch (c.letter) {
      case 'd': field(c.no_padding ? "d" : "dd"); break;
      case 'e': field(c.zero_padding ? "dd" : "d"); break;
      case 'm': field(c.no_padding ? "m" : "mm"); break;
      // A month's name has no pattern letter; left out, the date would lose
      // its month ("%d. %b %Y" of nb_NO), so its number stands in.
      case 'b':
      case 'B':
      case 'h': field("mm"); break;
      case 'y': field("yy"); break;
      case 'Y': field("yyyy"); break;
      case 'a':
      case 'A': pieces.push_back({{}, Kind::kWeekday}); break;
      case '%': literal('%'); break;
      default: break;  // centuries, eras and the rest have no pattern letter
    }
  }
  if (!has_field) return {};

  // A weekday is left out with the blanks and commas that join it to the date.
  auto joins = [](const Piece& p) {
    return p.kind == Kind::kLiteral && p.text.find_first_not_of(" ,") == std::string::npos;
  };
  bool dropped_weekday = false;
  for (std::size_t k = 0; k < pieces.size();) {
    if (pieces[k].kind != Kind::kWeekday) {
      ++k;
      continue;
    }
    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(k));
    dropped_weekday = true;
    if (k < pieces.size() && joins(pieces[k])) {
      pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(k));
    } else if (k > 0 && joins(pieces[k - 1])) {
      pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(k - 1));
      --k;
    }
  }
  std::vector<Piece> merged;
  for (Piece& p : pieces) {
    if (p.kind == Kind::kLiteral && !merged.empty() && merged.back().kind == Kind::kLiteral) {
      merged.back().text += p.text;
    } else {
      merged.push_back(std::move(p));
    }
  }
  if (dropped_weekday) {
    // What stood beside a weekday at either end joins nothing any more.
    if (merged.front().kind == Kind::kLiteral)
      merged.front().text.erase(0, merged.front().text.find_first_not_of(' '));
    if (merged.back().kind == Kind::kLiteral) {
      const std::size_t last = merged.back().text.find_last_not_of(' ');
      merged.back().text.erase(last == std::string::npos ? 0 : last + 1);
    }
  }

  // The separator is the first character of the first literal between two fields.
  ShortDate out;
  for (std::size_t k = 1; k + 1 < merged.size() && out.separator.empty(); ++k) {
    if (merged[k].kind == Kind::kLiteral && !merged[k].text.empty() && merged[k - 1].kind == Kind::kField &&
        merged[k + 1].kind == Kind::kField) {
      out.separator = base::FirstUtf8Character(merged[k].text);
    }
  }
  for (const Piece& p : merged) {
    if (p.kind == Kind::kLiteral) {
      // Without a separator the reader keeps the fall-back "/".
      AppendDateLiteral(p.text, out.separator.empty() || out.separator == "/", out.pattern);
    } else {
      out.pattern += p.text;
    }
  }
  return out;
}

LongTime LongTimeFromPosix(std::string_view t_fmt, std::string_view t_fmt_ampm) {
  const std::string_view ampm = t_fmt_ampm.empty() ? kDefaultAmPm : t_fmt_ampm;
  const std::string format = Expand(t_fmt, ampm);
  LongTime out;
  for (std::size_t i = 0; i < format.size() && !out.found_hour;) {
    if (format[i] != '%') {
      ++i;
      continue;
    }
    Conversion c;
    i = ReadConversion(format, i, c);
    if (c.letter != 'H' && c.letter != 'I' && c.letter != 'k' && c.letter != 'l') continue;
    out.found_hour = true;
    out.clock_24_hour = c.letter == 'H' || c.letter == 'k';
    const bool padded_by_default = c.letter == 'H' || c.letter == 'I';
    out.hours_leading_zero = padded_by_default ? !c.no_padding : c.zero_padding;
    const std::size_t next = format.find('%', i);
    const std::string_view between =
        std::string_view(format).substr(i, next == std::string::npos ? next : next - i);
    Conversion after;
    if (next != std::string::npos) ReadConversion(format, next, after);
    if (after.letter == 'M' && !between.empty())
      out.separator = std::string(base::FirstUtf8Character(between));
  }
  // Where the marker stands in the 12-hour form.
  if (!t_fmt_ampm.empty()) {
    for (std::size_t i = 0; i < t_fmt_ampm.size();) {
      if (t_fmt_ampm[i] != '%') {
        ++i;
        continue;
      }
      Conversion c;
      i = ReadConversion(t_fmt_ampm, i, c);
      if (c.letter == 'p' || c.letter == 'P') {
        out.marker_in_front = true;
        break;
      }
      if (c.letter == 'H' || c.letter == 'I' || c.letter == 'k' || c.letter == 'l') break;
    }
  }
  return out;
}

}  // namespace platform
