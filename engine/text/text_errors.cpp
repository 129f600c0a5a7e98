/*
 * Builds the reader's error objects, each with its general message first, then the details as
 * separate texts, and the paths again as a list of their own. The functions only return the error;
 * throwing it is left to the caller.
 */
#include "engine/text/text_errors.h"

#include <utility>
#include <vector>

namespace engine::text {

EngineError SchemaError(const std::string& schema_path, int line, const std::string& reason) {
  std::vector<std::string> texts{"Corrupt table/index header.", reason, PathLine("File", schema_path)};
  // A line of 0 or less means the problem has no single place in the schema, so the report stops
  // at the file.
  if (line > 0) texts.push_back("Line: " + std::to_string(line));
  return EngineError(status::kCorruptHeader, std::move(texts), {schema_path});
}

EngineError DataError(const std::string& table_path, int line, const std::string& reason) {
  return EngineError(status::kCorruptFile,
                     {"Corrupt file - other than header.", reason, PathLine("File", table_path),
                      "Line: " + std::to_string(line)},
                     {table_path});
}

EngineError MissingSchema(const std::string& schema_path, const std::string& table_path) {
  return EngineError(status::kNoSuchFile,
                     {"File does not exist.", PathLine("File", schema_path), PathLine("Table", table_path)},
                     {schema_path, table_path});
}

}  // namespace engine::text
