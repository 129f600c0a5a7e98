#include "engine/paradox/paradox_table.h"

#include "engine/engine_error.h"

namespace engine::paradox {

std::unique_ptr<TableSource> OpenParadoxTable(std::unique_ptr<io::ByteSource> data,
                                            std::unique_ptr<io::SiblingFiles>) {
  throw MakeError(status::kUnknownTableType, "Unknown table type.", "Table", data->path());
}

}  // namespace engine::paradox
