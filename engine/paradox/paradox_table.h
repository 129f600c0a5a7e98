#pragma once

#include <memory>

#include "engine/io/byte_source.h"
#include "engine/io/sibling_files.h"
#include "engine/open_options.h"
#include "engine/table_source.h"

namespace engine::paradox {

// Opens a Paradox table (.db) with its .px, .mb and secondary index files found
// through `siblings`.
std::unique_ptr<TableSource> OpenParadoxTable(std::unique_ptr<io::ByteSource> data,
                                              std::unique_ptr<io::SiblingFiles> siblings,
                                              const OpenOptions& options = {});

}  // namespace engine::paradox
