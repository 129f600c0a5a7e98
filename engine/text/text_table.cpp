#include "engine/text/text_table.h"

#include "engine/engine_error.h"

namespace engine::text {

std::unique_ptr<TableSource> OpenTextTable(std::unique_ptr<io::ByteSource> data,
                                            std::unique_ptr<io::SiblingFiles>) {
  throw MakeError(status::kUnknownTableType, "Unknown table type.", "Table", data->path());
}

}  // namespace engine::text
