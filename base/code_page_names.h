// Code pages by the names people and programs give them: a number ("866",
// "1252"), a Windows or IBM spelling ("CP852", "WINDOWS-1251", "IBM866",
// "ANSI 1250"), or a name ("UTF-8", "KOI8-R", "ISO-8859-2", "latin1", "Big-5",
// "EUC-KR", "Shift_JIS"), as GIS tools write them into a .cpg file and as a
// user types them after --code-page.
#pragma once

#include <string_view>

namespace base {

// The code page of UTF-8.
inline constexpr int kUtf8CodePage = 65001;

// The code page `name` stands for, letter case, blanks around it and a
// separator after a prefix ignored; 0 for a name of none. Whether the
// converter knows the page is CodePageConverter::Converts's to say.
int CodePageNamed(std::string_view name);

}  // namespace base
