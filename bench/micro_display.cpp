// The display texts on the page's hot road: one call per cell, into a reused
// buffer, as the composer makes them.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "page/display_currency.h"
#include "page/display_date_time.h"
#include "page/display_number.h"
#include "page/display_settings.h"
#include "page/display_text.h"

namespace {

// Values like those of the generated tables: whole numbers, two decimals,
// fractions that need all 15 digits, and the exponent form.
constexpr std::array kNumbers = {1793741.0, 64929.5,   11496.32, -999999.0,
                                 0.1 + 0.2, 1.0 / 3.0, 1e20,     0.000012345};

void GeneralNumber(benchmark::State& state) {
  std::string out;
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    page::display::AppendGeneralNumber(kNumbers[i++ % kNumbers.size()], ".", out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(GeneralNumber);

// The pattern read into steps once, as a page does.
void PreparedDatePattern(benchmark::State& state, const char* pattern) {
  ports::RegionalSettings regional;
  regional.short_date_format = pattern;
  regional.date_separator = ".";
  const page::display::DatePattern prepared(regional);
  const engine::Date date{1983, 12, 16};
  std::string out;
  for (auto _ : state) {
    out.clear();
    page::display::AppendDate(date, prepared, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK_CAPTURE(PreparedDatePattern, fallback, "m/d/yy");
BENCHMARK_CAPTURE(PreparedDatePattern, russian, "dd/MM/yyyy");
BENCHMARK_CAPTURE(PreparedDatePattern, quoted, "yyyy'\xE3.' d mmmm");
// Past the room a date is written in on the stack.
BENCHMARK_CAPTURE(PreparedDatePattern, long,
                  "'the day of the year, as the pattern spells it out:' dd/MM/yyyy");

void Timestamp(benchmark::State& state) {
  const ports::RegionalSettings regional;
  const page::display::DatePattern prepared(regional);
  std::string out;
  for (auto _ : state) {
    out.clear();
    page::display::AppendTimestamp({2001, 2, 3}, 14 * 3600000 + 5 * 60000 + 6000 + 789, prepared, regional,
                                   out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(Timestamp);

// Currency cells in a positive and a negative layout, the symbol short as
// most are.
void Currency(benchmark::State& state) {
  ports::RegionalSettings regional;
  regional.currency_symbol = "\xF0.";  // р.
  regional.currency_decimals = 2;
  regional.thousands_separator = " ";
  regional.positive_currency_format = 3;
  regional.negative_currency_format = 8;
  std::string out;
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    page::display::AppendCurrency((i++ & 1) ? 1793741.25 : -64929.5, regional, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(Currency);

// The eight cells of one record of the generated dBASE table.
void RecordCells(benchmark::State& state) {
  using table::FieldClass;
  const ports::RegionalSettings regional;
  const std::array<table::TField, 8> fields = {
      table::TField("NAME", FieldClass::TStringField, engine::BlobSubtype::kOther, 20),
      table::TField("CITY", FieldClass::TStringField, engine::BlobSubtype::kOther, 40),
      table::TField("QTY", FieldClass::TFloatField, engine::BlobSubtype::kOther, 0),
      table::TField("PRICE", FieldClass::TFloatField, engine::BlobSubtype::kOther, 0),
      table::TField("DAY", FieldClass::TDateField, engine::BlobSubtype::kOther, 0),
      table::TField("FLAG", FieldClass::TBooleanField, engine::BlobSubtype::kOther, 0),
      table::TField("CODE", FieldClass::TStringField, engine::BlobSubtype::kOther, 10),
      table::TField("NUM", FieldClass::TFloatField, engine::BlobSubtype::kOther, 0),
  };
  const std::array<table::Value, 8> values = {
      table::Value::Text("\xD1\xE5\xEC\xB8\xED\xEE\xE2\xE0 \xD4.\xD2."),  // Семёнова Ф.Т.
      table::Value::Text("\xCE\xEC\xF1\xEA, \xF3\xEB. \xCB\xE5\xED\xE8\xED\xE0, 169"),
      table::Value::Float(1793741),
      table::Value::Float(64929.5),
      table::Value::OfDate({1955, 9, 25}),
      table::Value::Logical(true),
      table::Value::Text("RM-909805"),
      table::Value::Null(),
  };
  const page::DisplaySettings prepared(regional);
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      out += "<td>";
      page::AppendDisplayText(fields[i], values[i], prepared, out);
      out += "</td>\r\n";
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RecordCells);

}  // namespace
