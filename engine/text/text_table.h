#pragma once

#include <memory>

#include "engine/io/byte_source.h"
#include "engine/io/sibling_files.h"
#include "engine/open_options.h"
#include "engine/table_source.h"

namespace engine::text {

// Opens a text table (.txt) through the schema file (.sch) beside it.
std::unique_ptr<TableSource> OpenTextTable(std::unique_ptr<io::ByteSource> data,
                                           std::unique_ptr<io::SiblingFiles> siblings,
                                           const OpenOptions& options = {});

}  // namespace engine::text
