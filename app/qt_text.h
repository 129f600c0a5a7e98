// Windows-1251 is the text of every command and message; Qt speaks Unicode.
// These convert at the window's edge.
#pragma once

#include <QString>
#include <string>

namespace app {

QString FromCp1251(const std::string& text);
// A character that Windows-1251 lacks becomes "?".
std::string ToCp1251(const QString& text);

}  // namespace app
