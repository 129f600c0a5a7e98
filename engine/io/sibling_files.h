// The companion files of a table (memo and index files) beside it, found by the
// table's stem and an extension, letter case ignored: tables copied from Windows
// carry CUSTOMER.DBF with customer.mdx.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/byte_source.h"

namespace engine::io {

class SiblingFiles {
 public:
  virtual ~SiblingFiles() = default;
  // The upper-cased extensions (with the dot, ".MDX") of every file that shares the
  // table's stem, table itself included.
  virtual std::vector<std::string> Extensions() const = 0;
  // The full path of the sibling with `extension` (any case, with the dot), if any.
  virtual std::optional<std::string> PathOf(const std::string& extension) const = 0;
  // Its bytes, or nullptr when there is no such file. Throws EngineError when the
  // file is there but cannot be read.
  virtual std::unique_ptr<ByteSource> Open(const std::string& extension) const = 0;
};

// Looks in the folder of `table_path`.
std::unique_ptr<SiblingFiles> DirectorySiblings(const std::string& table_path);

// For tests and fuzzers: extension (upper case, with the dot) -> bytes.
std::unique_ptr<SiblingFiles> MemorySiblings(std::string table_path,
                                             std::map<std::string, std::vector<unsigned char>> files);

// Upper-cases ASCII letters.
std::string UpperAscii(std::string text);

// The last part of `path`: the file's own name.
std::string FileNameOf(const std::string& path);

}  // namespace engine::io
