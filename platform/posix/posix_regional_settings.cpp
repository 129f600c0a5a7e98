#include "platform/posix/posix_regional_settings.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <string>
#include <string_view>

#include "base/cp1251.h"
#include "base/utf8.h"
#include "platform/posix/posix_locale_mapping.h"
#include "platform/process_regional_settings.h"

namespace platform {
namespace {

// Turns the locale's texts into UTF-8, and from there into the target encoding.
class LocaleText {
 public:
  explicit LocaleText(base::TextEncoding target) : target_(target), codeset_(nl_langinfo(CODESET)) {
    utf8_ = codeset_ == "UTF-8" || codeset_ == "utf8";
    if (!utf8_) cd_ = iconv_open("UTF-8", codeset_.c_str());
  }
  ~LocaleText() {
    if (cd_ != kNoIconv) iconv_close(cd_);
  }
  LocaleText(const LocaleText&) = delete;
  LocaleText& operator=(const LocaleText&) = delete;

  std::string Utf8(const char* text) const { return ToUtf8(text ? text : ""); }

  // A text of the mapping (UTF-8) in the target encoding.
  std::string ToTarget(const std::string& utf8) const {
    return target_ == base::TextEncoding::kUtf8 ? utf8 : base::Utf8ToCp1251(utf8);
  }

  // The rouble sign has no Windows-1251 code; the settings of Russian Windows
  // wrote it "р." before the sign existed, and a "?" would help no one. In
  // UTF-8 it stays itself.
  std::string Currency(const char* text) const {
    std::string utf8 = Utf8(text);
    if (target_ == base::TextEncoding::kUtf8) return utf8;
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

  base::TextEncoding target_;
  std::string codeset_;
  bool utf8_ = false;
  iconv_t cd_ = kNoIconv;
};

// Reads the values of the calling thread's locale.
ports::RegionalSettings ReadCurrent(base::TextEncoding target) {
  ports::RegionalSettings s;
  s.utf8 = target == base::TextEncoding::kUtf8;
  const LocaleText text(target);
  const lconv* lc = localeconv();

  const std::string decimal(base::FirstUtf8Character(text.Utf8(lc->decimal_point)));
  if (!decimal.empty()) s.decimal_separator = text.ToTarget(decimal);
  const std::string thousands =
      ThousandsSeparator(text.Utf8(lc->thousands_sep), text.Utf8(lc->mon_thousands_sep));
  if (!thousands.empty()) s.thousands_separator = text.ToTarget(thousands);

  s.currency_symbol = text.Currency(lc->currency_symbol);
  s.currency_decimals = CurrencyDecimals(lc->frac_digits);
  s.positive_currency_format = PositiveCurrencyCode(lc->p_cs_precedes, lc->p_sep_by_space);
  s.negative_currency_format = NegativeCurrencyCode(lc->n_cs_precedes, lc->n_sep_by_space, lc->n_sign_posn);

  // The C locale is told by the name of the LC_TIME in force (under
  // uselocale() the thread's own).
  const std::string d_fmt = text.Utf8(nl_langinfo(D_FMT));
  const ShortDate date = ShortDateFromPosix(DateFormatOf(nl_langinfo(_NL_LOCALE_NAME(LC_TIME)), d_fmt));
  if (!date.pattern.empty()) s.short_date_format = text.ToTarget(date.pattern);
  if (!date.separator.empty()) s.date_separator = text.ToTarget(date.separator);

  const LongTime time = LongTimeFromPosix(text.Utf8(nl_langinfo(T_FMT)), text.Utf8(nl_langinfo(T_FMT_AMPM)));
  if (time.found_hour) {
    s.clock_24_hour = time.clock_24_hour;
    s.hours_leading_zero = time.hours_leading_zero;
  }
  if (!time.separator.empty()) s.time_separator = text.ToTarget(time.separator);
  s.marker_in_front = time.marker_in_front;

  const std::string am = text.ToTarget(text.Utf8(nl_langinfo(AM_STR)));
  const std::string pm = text.ToTarget(text.Utf8(nl_langinfo(PM_STR)));
  if (!am.empty()) s.am_string = am;
  if (!pm.empty()) s.pm_string = pm;
  return s;
}

}  // namespace

ports::RegionalSettings ProcessRegionalSettings::Read() const { return ReadCurrent(encoding_); }

std::optional<ports::RegionalSettings> ReadPosixLocale(const char* name, base::TextEncoding encoding) {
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
  return ReadCurrent(encoding);
}

}  // namespace platform
