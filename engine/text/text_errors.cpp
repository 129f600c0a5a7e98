#include "engine/text/text_errors.h"

#include <utility>
#include <vector>

#include "base/cp1251.h"

namespace engine::text {
namespace {

std::string PathLine(const std::string& label, const std::string& path) {
  return label + ": " + base::Utf8ToCp1251(path);
}

}  // namespace

EngineError SchemaError(const std::string& schema_path, int line, const std::string& reason) {
  std::vector<std::string> texts{"Corrupt table/index header.", reason, PathLine("File", schema_path)};
  if (line > 0) texts.push_back("Line: " + std::to_string(line));
  return EngineError(status::kCorruptHeader, std::move(texts));
}

EngineError DataError(const std::string& table_path, int line, const std::string& reason) {
  return EngineError(status::kCorruptFile, {"Corrupt file - other than header.", reason,
                                            PathLine("File", table_path), "Line: " + std::to_string(line)});
}

EngineError MissingSchema(const std::string& schema_path, const std::string& table_path) {
  return EngineError(status::kNoSuchFile,
                     {"File does not exist.", PathLine("File", schema_path), PathLine("Table", table_path)});
}

}  // namespace engine::text
