// The message of an engine error as the component reports it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "table/ttable.h"

namespace table {

// Each distinct non-empty text of the report once, trimmed of blanks, in order,
// joined by CR LF; texts differing only in letter case count as one. A report
// without text gives "BDE error $XXXX" (four or more upper-case hex digits).
std::string EngineMessage(uint16_t status, const std::vector<std::string>& texts);

EDBEngineError ToDBEngineError(const engine::EngineError& error);

}  // namespace table
