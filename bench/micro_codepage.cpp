// Code-page conversion of one cell's text: the single-byte table, the pass
// through, and iconv for a double-byte page.
#include <benchmark/benchmark.h>

#include <string>

#include "base/codepage.h"

namespace {

// "Нижний Новгород, ул. Центральная, 138" in code page 866, padded like a C40 field.
const std::string kCp866 =
    "\x8D\xA8\xA6\xAD\xA8\xA9 \x8D\xAE\xA2\xA3\xAE\xE0\xAE\xA4, \xE3\xAB. "
    "\x96\xA5\xAD\xE2\xE0\xA0\xAB\xEC\xAD\xA0\xEF, 138   ";

void Convert(benchmark::State& state, int code_page, const std::string& text) {
  const base::CodePageConverter converter(code_page);
  std::string out;
  for (auto _ : state) {
    out.clear();
    converter.Append(text, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(Convert, cp866_table, 866, kCp866);
BENCHMARK_CAPTURE(Convert, cp1251_identity, 1251, kCp866);
BENCHMARK_CAPTURE(Convert, cp936_iconv, 936, std::string("\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7 abc 123"));

// Building the converter happens once per table; it should stay cheap enough
// for a batch of many small tables.
void Build(benchmark::State& state) {
  for (auto _ : state) {
    base::CodePageConverter converter(866);
    benchmark::DoNotOptimize(&converter);
  }
}
BENCHMARK(Build);

}  // namespace
