#include "engine/text/charset_names.h"

#include <array>
#include <charconv>
#include <string>

#include "engine/io/sibling_files.h"

namespace engine::text {
namespace {

struct Driver {
  std::string_view name;  // upper case
  int code_page;
};

// Short names of the language drivers; the same names that Paradox headers carry
// (docs/formats/text-tables.md lists where each comes from).
constexpr std::array kDrivers{
    Driver{"ASCII", 437},
    Driver{"INTL", 437},
    Driver{"INTL850", 850},
    Driver{"NORDAN", 865},
    Driver{"NORDAN40", 865},
    Driver{"SWEDFIN", 437},
    Driver{"CYRR", 866},
    Driver{"ANCYRR", 1251},
    Driver{"CHINA", 936},
    Driver{"TAIWAN", 950},
    Driver{"HANGUL", 949},
    Driver{"JAPAN", 932},
    Driver{"ANSII850", 1252},
    Driver{"ANSIINTL", 1252},
    Driver{"ANSISWFN", 1252},
    Driver{"ANSINOR4", 1252},
    Driver{"DBWINUS0", 1252},
    Driver{"DBWINWE0", 1252},
    Driver{"DB437US0", 437},
    Driver{"DB850US0", 850},
    Driver{"DB866RU0", 866},
    // Not driver names, but what people write: the Windows code page of the
    // machines these tables come from (Russian Windows) and the DOS one.
    Driver{"ANSI", 1251},
    Driver{"OEM", 866},
};

// "1251", "CP1251", "WINDOWS-1251", "IBM866".
int NumberedCodePage(const std::string& upper) {
  std::string_view digits = upper;
  for (std::string_view prefix : {"WINDOWS-", "CP", "IBM"}) {
    if (digits.substr(0, prefix.size()) == prefix) {
      digits.remove_prefix(prefix.size());
      break;
    }
  }
  int value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return 0;
  return value > 0 && value < 65536 ? value : 0;
}

}  // namespace

int CodePageOfCharset(std::string_view name) {
  const std::string upper = io::UpperAscii(std::string(name));
  for (const Driver& d : kDrivers) {
    if (d.name == upper) return d.code_page;
  }
  return NumberedCodePage(upper);
}

}  // namespace engine::text
