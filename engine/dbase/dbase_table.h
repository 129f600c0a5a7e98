#pragma once

#include <memory>

#include "engine/io/byte_source.h"
#include "engine/io/sibling_files.h"
#include "engine/open_options.h"
#include "engine/table_source.h"

namespace engine::dbase {

// Opens a dBASE-family table (dBASE III..7, FoxPro, Visual FoxPro) with its memo
// and production index files found through `siblings`. `foxpro` is true when a
// FoxPro memo or index file lies beside the table.
std::unique_ptr<TableSource> OpenDbaseTable(std::unique_ptr<io::ByteSource> data,
                                            std::unique_ptr<io::SiblingFiles> siblings, bool foxpro,
                                            const OpenOptions& options = {});

}  // namespace engine::dbase
