// An index file of a table: a production index beside it (.mdx or .cdx) with
// its tags in the file's own order, or a stand-alone one the user names
// (.ndx, .ntx, .idx) with its one tag; each tag's leaf level walked in key
// order.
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
// The stand-alone kinds, one tag each (its name left empty).
std::unique_ptr<IndexFile> OpenNdx(std::unique_ptr<io::ByteSource> file);
std::unique_ptr<IndexFile> OpenNtx(std::unique_ptr<io::ByteSource> file);
std::unique_ptr<IndexFile> OpenIdx(std::unique_ptr<io::ByteSource> file);         // FoxBASE+ layout
std::unique_ptr<IndexFile> OpenCompactIdx(std::unique_ptr<io::ByteSource> file);  // FoxPro 2 layout

// A stand-alone index file by its extension (any case): .ndx, .ntx, or .idx
// of either layout (byte 14's bit 0x20 marks the compact one). nullptr for
// another extension or a header that cannot be read, with `known` telling
// the two apart; FileChanged as the openings above.
std::unique_ptr<IndexFile> OpenStandaloneIndex(std::unique_ptr<io::ByteSource> file, bool& known);

}  // namespace engine::dbase
