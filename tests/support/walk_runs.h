// A table's walk read whole, and the same walk cut into runs read one after
// the other or all at once on threads of their own, for the tests that runs
// give the walk: the same records, values and errors, in the same order.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/table_source.h"

namespace testing_support {

// The records as ReadAll shows them and, when the walk fails, a last row
// "error: " and the error's texts.
using Rows = std::vector<std::vector<std::string>>;

Rows WalkWhole(engine::TableSource& table, std::optional<std::size_t> index = std::nullopt);

// Runs from the places `cuts` (ascending, inside the walk) to the next cut
// or the walk's end, their rows joined in order up to the first error.
// `at_once`: each run read on a thread of its own, all at the same time.
Rows WalkInRuns(engine::TableSource& table, std::optional<std::size_t> index,
                const std::vector<std::size_t>& cuts, bool at_once = false);

// The cuttings worth trying of a walk of `places` places: none, at every
// place, and in two and three.
std::vector<std::vector<std::size_t>> Cuttings(std::size_t places);

// That the runs of every cutting in `cuttings` and Cuttings(), read one after
// the other and at once, give the walk.
void ExpectRunsGiveTheWalk(engine::TableSource& table, std::optional<std::size_t> index,
                           std::vector<std::vector<std::size_t>> cuttings = {});

}  // namespace testing_support
