#include "page/display_text.h"

#include <charconv>
#include <cstdint>

#include "page/display_bcd.h"
#include "page/display_currency.h"
#include "page/display_date_time.h"
#include "page/display_html.h"
#include "page/display_kind_name.h"
#include "page/display_number.h"
#include "page/display_regional.h"
#include "page/display_settings.h"

namespace page {
namespace {

using table::FieldClass;
using ValueType = table::ValueType;

// Inlined: it is most of an integer cell, and one call per cell costs more than its digits.
[[gnu::always_inline]] inline void AppendInteger(int64_t n, std::string& out) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

// The integer classes differ only in the width they read, so a word column shows
// 0..65535 and a small integer column -32768..32767 from the same bits.
int64_t OfWidth(FieldClass c, int64_t n) {
  switch (c) {
    case FieldClass::TSmallintField: return static_cast<int16_t>(n);
    case FieldClass::TWordField: return static_cast<uint16_t>(n);
    case FieldClass::TIntegerField:
    case FieldClass::TAutoIncField: return static_cast<int32_t>(n);
    default: return n;
  }
}

double RealOf(const table::Value& v) {
  return v.type == ValueType::kInteger ? static_cast<double>(v.integer) : v.real;
}

// The rule of each class. Escaped, a cell is written first and escaped in
// place (a cell rarely holds what needs it); a memo's text escapes itself,
// around the line breaks it makes. Made twice, so the page that is not
// escaped pays nothing for the one that is.
template <bool kEscape>
void AppendRule(const table::TField& field, const table::Value& value, const DisplaySettings& settings,
                std::string& out) {
  const ports::RegionalSettings& regional = settings.regional();
  const FieldClass c = field.field_class();
  if (display::ShowsKind(c)) {
    // A memo read with its text (memo texts) shows the text, its lines the page's.
    if (value.type == ValueType::kText) {
      display::AppendMemoText(value.text, kEscape, out);
    } else {
      out += display::KindText(field, !value.is_null());
    }
    return;
  }
  if (value.is_null()) return;
  [[maybe_unused]] const std::size_t start = out.size();
  switch (c) {
    case FieldClass::TStringField: {
      const std::string_view text = value.text;
      out += text.substr(0, text.find('\0'));
      break;
    }
    case FieldClass::TSmallintField:
    case FieldClass::TWordField:
    case FieldClass::TIntegerField:
    case FieldClass::TAutoIncField:
    case FieldClass::TLargeintField: AppendInteger(OfWidth(c, value.integer), out); break;
    case FieldClass::TFloatField:
      display::AppendGeneralNumber(RealOf(value), display::OneChar(regional, regional.decimal_separator),
                                   out);
      break;
    case FieldClass::TCurrencyField: display::AppendCurrency(RealOf(value), regional, out); break;
    case FieldClass::TBCDField:
      display::AppendBcd(value.decimal, display::OneChar(regional, regional.decimal_separator), out);
      break;
    case FieldClass::TBooleanField:
      // A logical arrives as such; a 16-bit number standing for one is true when not zero.
      out += (value.type == ValueType::kInteger ? value.integer != 0 : value.logical) ? "True" : "False";
      break;
    case FieldClass::TDateField: display::AppendDate(value.date, settings.date_pattern(), out); break;
    case FieldClass::TTimeField: display::AppendTime(value.milliseconds, regional, out); break;
    case FieldClass::TDateTimeField:
      display::AppendTimestamp(value.date, value.milliseconds, settings.date_pattern(), regional, out);
      break;
    default: return;
  }
  if constexpr (kEscape) display::EscapeFrom(out, start);
}

}  // namespace

void AppendDisplayText(const table::TField& field, const table::Value& value, const DisplaySettings& settings,
                       std::string& out) {
  if (settings.escape()) {
    AppendRule<true>(field, value, settings, out);
  } else {
    AppendRule<false>(field, value, settings, out);
  }
}

void AppendBcdOverflowText(std::string& out) { display::AppendBcdOverflow(out); }

void AppendFieldText(const table::TField& field, const DisplaySettings& settings, std::string& out) {
  AppendFieldText(
      field, [&] { return field.value(); }, settings, out);
}

}  // namespace page
