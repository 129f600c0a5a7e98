// What an opening may be told beyond the table's path and kind. The defaults
// are the window's road: a table opened as it is, nothing asked of the user.
// The command line's options that need the readers' help land here, so every
// reader is handed the same one value.
#pragma once

#include <memory>
#include <string>

#include "base/password.h"
#include "base/text_encoding.h"
#include "engine/table_source.h"

namespace engine {

struct OpenOptions {
  // What every text of the table (values, field and index names) is
  // delivered in, converted once from the table's own code page.
  base::TextEncoding text_encoding = base::TextEncoding::kWindows1251;
  // A code page the user names for the table's texts, instead of the one its
  // files give; 0 for the table's own.
  int code_page = 0;
  // Memo fields (dBASE M, Paradox memo and formatted memo, a text table's
  // MEMO) deliver their text instead of only whether they hold data: an empty
  // one when they hold none, "holds data" when their text cannot be read.
  // Nothing of a memo file's texts is read without it.
  bool memo_texts = false;
  // The blob fields that may hold a picture (Paradox graphic, binary and OLE
  // blobs; dBASE and FoxPro general, picture and binary memos) deliver their
  // bytes as stored, in the text of their kData value; empty when they cannot
  // be read. Nothing is read for them without it.
  bool blob_bytes = false;
  // The password of an encrypted Paradox table; null when none was given.
  // Shared, never copied: the one buffer is wiped when its last holder goes.
  std::shared_ptr<const base::Password> password;
  // A stand-alone dBASE index file (.ndx, .ntx, .idx) that the table is read
  // in the order of, file system encoding; empty for none.
  std::string index_file;
};

// The code page a table's texts are read with: the user's, else the table's own.
inline TextCodePage ChosenCodePage(const OpenOptions& options, TextCodePage own) {
  return options.code_page != 0 ? TextCodePage{options.code_page, CodePageSource::kOption} : own;
}

}  // namespace engine
