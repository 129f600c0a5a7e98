// A production index beside a table (.mdx or .cdx): its tags in the file's own
// order, and each tag's leaf level walked in key order.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/io/byte_source.h"

namespace engine::dbase {

struct TagInfo {
  std::string raw_name;  // in the table's code page
  std::string raw_key;   // the key expression as stored
  std::string raw_for;   // the FOR condition, empty when none
  bool unique = false;
  bool descending = false;
  bool filtered = false;  // has a FOR condition: holds only some records
};

// Thrown by a walk when the tag's tree is damaged; the table turns it into
// "Corrupt index." naming the file.
class DamagedIndex : public std::runtime_error {
 public:
  DamagedIndex() : std::runtime_error("damaged index tree") {}
};

class IndexFile {
 public:
  virtual ~IndexFile() = default;
  virtual const std::vector<TagInfo>& tags() const = 0;
  // The record numbers (from 1) of tag `tag`'s leaf entries, in key order, all
  // of them: deleted records and numbers outside the table included. Throws
  // FileChanged when the file was cut short during the walk.
  virtual std::vector<uint32_t> Walk(std::size_t tag) const = 0;
  virtual const std::string& path() const = 0;
};

// nullptr when the file's tag list cannot be read; FileChanged when the file
// was cut short while it was.
std::unique_ptr<IndexFile> OpenMdx(std::unique_ptr<io::ByteSource> file);
std::unique_ptr<IndexFile> OpenCdx(std::unique_ptr<io::ByteSource> file);

}  // namespace engine::dbase
