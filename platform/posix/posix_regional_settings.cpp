#include "platform/posix/posix_regional_settings.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <string>
#include <string_view>

#include "base/cp1251.h"
#include "platform/posix/posix_locale_mapping.h"
#include "platform/process_regional_settings.h"

namespace platform {
namespace {

// Turns the locale's texts into Windows-1251 through UTF-8.
class LocaleText {
 public:
  LocaleText() : codeset_(nl_langinfo(CODESET)) {
    utf8_ = codeset_ == "UTF-8" || codeset_ == "utf8";
    if (!utf8_) cd_ = iconv_open("UTF-8", codeset_.c_str());
  }
  ~LocaleText() {
    if (cd_ != kNoIconv) iconv_close(cd_);
  }
  LocaleText(const LocaleText&) = delete;
  LocaleText& operator=(const LocaleText&) = delete;

  std::string ToCp1251(const char* text) const { return base::Utf8ToCp1251(ToUtf8(text ? text : "")); }

  // The rouble sign has no Windows-1251 code; the settings of Russian Windows
  // wrote it "р." before the sign existed, and a "?" would help no one.
  std::string CurrencyToCp1251(const char* text) const {
    std::string utf8 = ToUtf8(text ? text : "");
    static constexpr std::string_view kRoubleSign = "\u20BD";
    for (std::size_t at; (at = utf8.find(kRoubleSign)) != std::string::npos;) {
      utf8.replace(at, kRoubleSign.size(), "\u0440.");
    }
    return base::Utf8ToCp1251(utf8);
  }

 private:
  static inline const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

  std::string ToUtf8(std::string_view text) const {
    if (utf8_ || cd_ == kNoIconv) return std::string(text);  // ASCII or unknown: as it stands
    std::string in(text), out(text.size() * 4 + 4, '\0');
    char* src = in.data();
    std::size_t src_left = in.size();
    char* dst = out.data();
    std::size_t dst_left = out.size();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (src_left > 0) {
      if (iconv(cd_, &src, &src_left, &dst, &dst_left) != static_cast<std::size_t>(-1)) break;
      if (dst_left == 0) break;
      // A byte the codeset lacks becomes '?', as everywhere else.
      *dst++ = '?';
      --dst_left;
      ++src;
      --src_left;
    }
    out.resize(out.size() - dst_left);
    return out;
  }

  std::string codeset_;
  bool utf8_ = false;
  iconv_t cd_ = kNoIconv;
};

std::string FirstChar(const std::string& text) { return text.substr(0, 1); }

// Reads the values of the calling thread's locale.
ports::RegionalSettings ReadCurrent() {
  ports::RegionalSettings s;
  const LocaleText text;
  const lconv* lc = localeconv();

  const std::string decimal = text.ToCp1251(lc->decimal_point);
  if (!decimal.empty()) s.decimal_separator = FirstChar(decimal);
  const std::string thousands =
      ThousandsSeparator(text.ToCp1251(lc->thousands_sep), text.ToCp1251(lc->mon_thousands_sep));
  if (!thousands.empty()) s.thousands_separator = thousands;

  s.currency_symbol = text.CurrencyToCp1251(lc->currency_symbol);
  s.currency_decimals = CurrencyDecimals(lc->frac_digits);
  s.positive_currency_format = PositiveCurrencyCode(lc->p_cs_precedes, lc->p_sep_by_space);
  s.negative_currency_format = NegativeCurrencyCode(lc->n_cs_precedes, lc->n_sep_by_space, lc->n_sign_posn);

  // The C locale is told by the name of the LC_TIME in force (under
  // uselocale() the thread's own).
  const std::string d_fmt = text.ToCp1251(nl_langinfo(D_FMT));
  const ShortDate date = ShortDateFromPosix(DateFormatOf(nl_langinfo(_NL_LOCALE_NAME(LC_TIME)), d_fmt));
  if (!date.pattern.empty()) s.short_date_format = date.pattern;
  if (!date.separator.empty()) s.date_separator = date.separator;

  const LongTime time =
      LongTimeFromPosix(text.ToCp1251(nl_langinfo(T_FMT)), text.ToCp1251(nl_langinfo(T_FMT_AMPM)));
  if (time.found_hour) {
    s.clock_24_hour = time.clock_24_hour;
    s.hours_leading_zero = time.hours_leading_zero;
  }
  if (!time.separator.empty()) s.time_separator = time.separator;
  s.marker_in_front = time.marker_in_front;

  const std::string am = text.ToCp1251(nl_langinfo(AM_STR));
  const std::string pm = text.ToCp1251(nl_langinfo(PM_STR));
  if (!am.empty()) s.am_string = am;
  if (!pm.empty()) s.pm_string = pm;
  return s;
}

}  // namespace

ports::RegionalSettings ProcessRegionalSettings::Read() const { return ReadCurrent(); }

std::optional<ports::RegionalSettings> ReadPosixLocale(const char* name) {
  locale_t locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return std::nullopt;
  // localeconv() and nl_langinfo() follow the thread's locale.
  struct Switch {
    locale_t locale, previous;
    explicit Switch(locale_t l) : locale(l), previous(uselocale(l)) {}
    ~Switch() {
      uselocale(previous);
      freelocale(locale);
    }
  } in_locale(locale);
  return ReadCurrent();
}

}  // namespace platform
