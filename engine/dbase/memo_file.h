// The memo file beside a table (.dbt in the dBASE III or IV layout, .fpt). A
// walk reads it only far enough to tell whether a memo holds data, unless the
// opening asks for memo texts. See docs/formats/dbase.md, "Memo files".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/dbase/dbf_values.h"
#include "engine/engine_error.h"
#include "engine/io/byte_source.h"
#include "engine/io/sibling_files.h"

namespace engine::dbase {

enum class MemoLayout : uint8_t { kDbt3, kDbt4, kFpt };

// What a memo field's block holds, as stored.
struct MemoBytes {
  enum class Kind : uint8_t {
    kNone,    // no data: no block, a pointer past the file's end, a length of 0
    kText,    // the memo's text, in the table's code page, as stored
    kOther,   // a FoxPro picture or object block: no text to show
    kUnread,  // the memo file is missing, or the block runs past its end
  } kind = Kind::kNone;
  std::string_view bytes;
};

class MemoFile {
 public:
  // `file` may be null: the table's memo file is missing.
  MemoFile(MemoLayout layout, std::unique_ptr<io::ByteSource> file);

  bool present() const { return file_ != nullptr; }
  // The memo file's bytes; null when it is missing.
  const io::ByteSource* source() const { return file_.get(); }
  // Whether the memo a field points at holds data. With the memo file missing
  // any block number counts as data; a pointer past the end of the file, or one
  // that is not a number, holds none.
  bool HoldsData(const MemoPointer& pointer) const;
  // The bytes of the memo a field points at: a dBASE III block up to its end
  // mark (0x1A) or the file's end; a dBASE IV or FoxPro block by its stored
  // length (a dBASE IV block without its signature as a dBASE III one). They
  // stay valid while the file is open.
  MemoBytes Read(const MemoPointer& pointer) const;
  const std::string& path() const;

 private:
  MemoLayout layout_;
  std::unique_ptr<io::ByteSource> file_;
  uint32_t block_size_ = 512;
};

// Finds and opens the memo file of a table with version byte `version`. A
// memo file that is missing or cannot be read leaves the table readable, and
// `trouble` saying so; one that is not a regular file is refused
// (NotRegularFile).
MemoFile OpenMemoFile(uint8_t version, const io::SiblingFiles& siblings, std::string& trouble);

}  // namespace engine::dbase
