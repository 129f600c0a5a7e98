#include "engine/dbase/dbase_table.h"

#include "engine/engine_error.h"

namespace engine::dbase {

std::unique_ptr<TableSource> OpenDbaseTable(std::unique_ptr<io::ByteSource> data,
                                            std::unique_ptr<io::SiblingFiles>, bool) {
  throw MakeError(status::kUnknownTableType, "Unknown table type.", "Table", data->path());
}

}  // namespace engine::dbase
