/*
 * Checks that a table's walk cut into runs yields the same rows as one unbroken walk.
 * ExpectRunsGiveTheWalk reads the whole walk as its reference, then compares each cutting with it,
 * first run by run and then on threads. Both ways read through ReadInto, which turns an engine
 * error into a final row, so failures are compared just like data.
 */
#include "tests/support/walk_runs.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/engine_error.h"
#include "tests/support/dbf_builder.h"

namespace testing_support {
namespace {

// Reads `cursor` to its end or its error into `rows`; false on an error.
bool ReadInto(engine::Cursor& cursor, std::size_t columns, Rows& rows) {
  try {
    while (cursor.Next()) {
      std::vector<std::string> row;
      for (std::size_t c = 0; c < columns; ++c) row.push_back(Show(cursor.Get(c)));
      rows.push_back(std::move(row));
    }
  } catch (const engine::EngineError& e) {
    // Rows read before the error stay in `rows`, so a comparison also shows where the walk broke
    // off.
    std::vector<std::string> row = {"error:"};
    row.insert(row.end(), e.texts().begin(), e.texts().end());
    rows.push_back(std::move(row));
    return false;
  }
  return true;
}

}  // namespace

Rows WalkWhole(engine::TableSource& table, std::optional<std::size_t> index) {
  Rows rows;
  const auto cursor = table.OpenCursor(index);
  ReadInto(*cursor, table.columns().size(), rows);
  return rows;
}

Rows WalkInRuns(engine::TableSource& table, std::optional<std::size_t> index,
                const std::vector<std::size_t>& cuts, bool at_once) {
  const auto walk = table.OpenCursor(index);
  const std::size_t places = walk->Positions();
  EXPECT_GT(places, 0u) << "a walk that cannot be cut";
  std::vector<std::size_t> starts = {0};
  for (std::size_t cut : cuts) {
    // Drops cuts at 0, repeats, backward steps and cuts at or past the end, so no run is empty:
    // with 10 places, cuts 0, 3, 3, 10 leave starts 0 and 3.
    if (cut > starts.back() && cut < places) starts.push_back(cut);
  }
  const std::size_t columns = table.columns().size();
  std::vector<Rows> parts(starts.size());
  // Not vector<bool>, whose packed bits would make threads race when they write neighbouring
  // elements.
  std::vector<char> sound(starts.size(), 1);
  auto read = [&](std::size_t k) {
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : places;
    const auto run = walk->Run(starts[k], end);
    sound[k] = ReadInto(*run, columns, parts[k]);
    // A run ends where the next begins.
    if (sound[k]) {
      EXPECT_EQ(run->Position(), end) << "run from " << starts[k];
    }
  };
  if (at_once) {
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < starts.size(); ++k) threads.emplace_back(read, k);
    for (std::thread& t : threads) t.join();
  } else {
    for (std::size_t k = 0; k < starts.size(); ++k) read(k);
  }
  Rows rows;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    rows.insert(rows.end(), parts[k].begin(), parts[k].end());
    // Later runs may hold rows from beyond the error, which the whole walk never reaches.
    if (!sound[k]) break;
  }
  return rows;
}

std::vector<std::vector<std::size_t>> Cuttings(std::size_t places) {
  std::vector<std::size_t> every;
  for (std::size_t p = 1; p < places; ++p) every.push_back(p);
  // With 10 places the last two cut at 5, and at 3 and 6. Tiny walks give zeros or repeats here,
  // which WalkInRuns drops.
  return {{}, every, {places / 2}, {places / 3, 2 * places / 3}};
}

void ExpectRunsGiveTheWalk(engine::TableSource& table, std::optional<std::size_t> index,
                           std::vector<std::vector<std::size_t>> cuttings) {
  const Rows whole = WalkWhole(table, index);
  const std::size_t places = table.OpenCursor(index)->Positions();
  ASSERT_GT(places, 0u);
  for (auto& cuts : Cuttings(places)) cuttings.push_back(std::move(cuts));
  for (const auto& cuts : cuttings) {
    std::string trace = "cut at";
    for (std::size_t c : cuts) trace += " " + std::to_string(c);
    SCOPED_TRACE(trace);
    EXPECT_EQ(WalkInRuns(table, index, cuts), whole);
    EXPECT_EQ(WalkInRuns(table, index, cuts, true), whole);
  }
}

}  // namespace testing_support
