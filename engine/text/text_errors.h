// The reports of the text-table reader. Schema problems name the schema file and
// its line; data problems name the table file and its line, so a user can open
// the file in an editor and go straight there.
#pragma once

#include <string>

#include "engine/engine_error.h"

namespace engine::text {

// "Corrupt table/index header." + reason + "File: <schema>" (+ "Line: <n>" when n > 0).
EngineError SchemaError(const std::string& schema_path, int line, const std::string& reason);

// "Corrupt file - other than header." + reason + "File: <table>" + "Line: <n>".
EngineError DataError(const std::string& table_path, int line, const std::string& reason);

// "File does not exist." + "File: <schema>" + "Table: <table>".
EngineError MissingSchema(const std::string& schema_path, const std::string& table_path);

}  // namespace engine::text
