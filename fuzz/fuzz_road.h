// The road every fuzz target walks, the generate command's own: open the table
// through the table component, describe its indexes, compose the page in the
// default order and in every index order (forming every display text under a
// few regional settings), and walk the orders no sort list can name straight
// through the engine. Errors the user would read are answers, not faults; any
// other exception, crash, leak or hang is a finding.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/exception.h"
#include "engine/engine_error.h"
#include "engine/table_source.h"
#include "page/generate_table_view.h"
#include "page/page_composer.h"
#include "platform/ports/regional_settings.h"
#include "table/index_choice.h"
#include "table/ttable.h"

namespace fuzz_road {

// Makes a fresh engine table over the fuzzer's bytes at each call.
using SourceMaker = std::function<std::unique_ptr<engine::TableSource>()>;

inline std::vector<ports::RegionalSettings> RegionalVariants() {
  std::vector<ports::RegionalSettings> variants(3);
  // A Russian-like locale: comma decimals, a no-break space grouping, a
  // trailing currency, day-first dates and a 24-hour clock.
  ports::RegionalSettings& ru = variants[1];
  ru.decimal_separator = ",";
  ru.thousands_separator = "\xA0";
  ru.currency_symbol = "\xF0.";
  ru.positive_currency_format = 3;
  ru.negative_currency_format = 8;
  ru.currency_decimals = 2;
  ru.date_separator = ".";
  ru.short_date_format = "dd.MM.yyyy";
  ru.am_string = "";
  ru.pm_string = "";
  ru.hours_leading_zero = true;
  ru.clock_24_hour = true;
  // The corners: empty separators, a wide currency, a pattern with literals
  // and names, the marker in front.
  ports::RegionalSettings& odd = variants[2];
  odd.decimal_separator = "";
  odd.thousands_separator = "";
  odd.currency_symbol = "EUR ";
  odd.positive_currency_format = 9;
  odd.negative_currency_format = 99;
  odd.currency_decimals = 9;
  odd.date_separator = "";
  odd.short_date_format = "dddd, d MMMM yyyy 'y' /gg";
  odd.time_separator = "";
  odd.am_string = "AM";
  odd.pm_string = "PM";
  odd.marker_in_front = true;
  return variants;
}

inline page::PageSettings SomePageSettings() {
  page::PageSettings s;
  s.Keywords = "k";
  s.PageTitle = "t";
  s.TableHeading = "h";
  s.BorderSize = "1";
  s.TableWidth = "100%";
  return s;
}

// Composes one page from the table's current order into a sink that discards it.
inline void ComposeDiscarded(table::TTable& table, const ports::RegionalSettings& regional) {
  page::OpenTableView view(table, regional);
  page::PageLines lines([](std::string_view) {}, std::size_t{1} << 16);
  page::ComposePage(SomePageSettings(), view, lines);
}

// Walks order `index` of a bare engine table, reading every value.
inline void WalkRaw(const SourceMaker& make, std::optional<std::size_t> index) {
  auto source = make();
  auto cursor = source->OpenCursor(index);
  const std::size_t columns = source->columns().size();
  volatile unsigned sink = 0;
  while (cursor->Next()) {
    for (std::size_t c = 0; c < columns; ++c) {
      const engine::Value v = cursor->Get(c);
      for (char ch : v.text) sink = sink + static_cast<unsigned char>(ch);
    }
  }
}

// Runs `step`; an error a user would read ends that step only.
template <typename Step>
bool Answered(Step&& step) {
  try {
    step();
    return true;
  } catch (const base::Exception&) {
    return false;
  }
}

inline void Walk(const SourceMaker& make, const std::string& path) {
  table::TTable table("Table1", [&](const std::string&, engine::TableKind) {
    return engine::OpenedTable{make(), {}};
  });
  table.SetTableName(path);
  if (!Answered([&] { table.Open(); })) return;
  Answered([&] { (void)table.RecordCount(); });
  Answered([&] { (void)table.HeaderRecordCount(); });

  const std::vector<engine::IndexDescription> indexes = table.IndexDefs();
  volatile std::size_t described = 0;
  for (const auto& index : indexes)
    described = described + index.name.size() + index.fields.size() + index.expression.size();

  const auto reopen = [&] {
    table.Close();
    return Answered([&] { table.Open(); });
  };
  const std::vector<ports::RegionalSettings> regional = RegionalVariants();
  for (std::size_t r = 0; r < regional.size(); ++r) {
    if (r > 0 && !reopen()) return;
    Answered([&] { ComposeDiscarded(table, regional[r]); });
  }
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    const std::optional<std::size_t> chosen = table::ChooseIndex(indexes, indexes[i].fields);
    if (chosen != i) {
      // Descending, expression and shadowed indexes: no sort list names them.
      Answered([&] { WalkRaw(make, i); });
      continue;
    }
    if (!reopen()) return;
    if (!Answered([&] { table.SetIndexFieldNames(indexes[i].fields); })) continue;
    Answered([&] { ComposeDiscarded(table, regional[i % regional.size()]); });
  }
}

}  // namespace fuzz_road
