// The memo file beside a table (.dbt in the dBASE III or IV layout, .fpt), read
// only far enough to tell whether a memo holds data: the engine hands blob
// columns over as "holds data" or null. See docs/formats/dbase.md, "Memo files".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/dbase/dbf_values.h"
#include "engine/engine_error.h"
#include "engine/io/byte_source.h"
#include "engine/io/sibling_files.h"

namespace engine::dbase {

enum class MemoLayout : uint8_t { kDbt3, kDbt4, kFpt };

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

// Why a companion file could not be opened, from its report: the report's
// lines but the last, which names the file.
std::string OpenTrouble(const EngineError& error);

}  // namespace engine::dbase
