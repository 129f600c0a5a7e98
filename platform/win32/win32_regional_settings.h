// The regional settings from the Windows locale items of the user's locale, read
// through the ANSI API (GetLocaleInfoA). They are read once when the source is
// made and again on Refresh, which the window calls when the system announces a
// change (WM_SETTINGCHANGE).
#pragma once

#include "base/text_encoding.h"
#include "platform/ports/regional_settings.h"

namespace platform {

class Win32RegionalSettings : public ports::RegionalSettingsSource {
 public:
  Win32RegionalSettings();
  ports::RegionalSettings Read() const override { return settings_; }
  void Refresh();

  // The settings of one locale (an LCID) as they are now, in `encoding`: the
  // ANSI API's answers for Windows-1251, the Unicode API's for UTF-8.
  static ports::RegionalSettings ReadLocale(unsigned long lcid,
                                            base::TextEncoding encoding = base::TextEncoding::kWindows1251);

 private:
  ports::RegionalSettings settings_;
};

}  // namespace platform
