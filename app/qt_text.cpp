/*
 * Both directions pass through UTF-8, the form QString and the base converters share.
 */
#include "app/qt_text.h"

#include "base/cp1251.h"

namespace app {

QString FromCp1251(const std::string& text) { return QString::fromStdString(base::Cp1251ToUtf8(text)); }

std::string ToCp1251(const QString& text) { return base::Utf8ToCp1251(text.toStdString()); }

}  // namespace app
