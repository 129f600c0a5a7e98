// A page's records composed in runs of places on several threads and handed
// over in the order of the walk, as the composer's one walk would append them.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

#include "page/page_composer.h"

namespace page {

// The records at the start of a run whose ends are noted for the receiver.
inline constexpr std::size_t kNotedRecords = 256;

// Receives a run's lines, which end at a line end; `record_ends` are the
// offsets in them after each of their first records (kNotedRecords at most).
using RunLines = std::function<void(std::string_view lines, std::span<const std::size_t> record_ends)>;

// Composes the records at `places` places of `runs`, `fields` cells each, in
// runs on `options.workers`, and hands each run's lines to `take` in order.
// Returns false, having composed nothing, when the records would give too
// few runs or no worker can be had. The first record in order that cannot be
// read ends the page: the lines before it are handed over, then its error is
// raised. Whatever ends it, it returns only once no worker reads a run, and
// after telling `runs` how the walk ended.
bool ComposeInRuns(RecordRuns& runs, std::size_t places, std::size_t fields, const ComposeOptions& options,
                   const RunLines& take);

}  // namespace page
