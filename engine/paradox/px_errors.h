// The engine reports of the Paradox reader, each naming the file it concerns:
// "Table: <path>" for the .db itself, "File: <path>" for a companion.
#pragma once

#include <string>

#include "engine/engine_error.h"

namespace engine::paradox {

// Which context label a report about `path` carries.
enum class FileRole { kTable, kCompanion };

EngineError CorruptHeader(const std::string& path, FileRole role);
EngineError CorruptBody(const std::string& path, FileRole role);
EngineError CorruptIndex(const std::string& path);
EngineError IndexOutOfDate(const std::string& path);

}  // namespace engine::paradox
