#include "engine/text/charset_names.h"

#include <array>
#include <string>

#include "base/code_page_names.h"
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

}  // namespace

int CodePageOfCharset(std::string_view name) {
  const std::string upper = io::UpperAscii(std::string(name));
  for (const Driver& d : kDrivers) {
    if (d.name == upper) return d.code_page;
  }
  // Past the driver names, any spelling of a code page: "1251", "CP1251", "UTF-8".
  return base::CodePageNamed(upper);
}

}  // namespace engine::text
