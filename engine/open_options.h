// What an opening may be told beyond the table's path and kind. The defaults
// are the window's road: a table opened as it is, nothing asked of the user.
// The command line's options that need the readers' help land here, so every
// reader is handed the same one value.
#pragma once

#include <memory>
#include <string>

#include "base/password.h"

namespace engine {

struct OpenOptions {
  // The password of an encrypted Paradox table; null when none was given.
  // Shared, never copied: the one buffer is wiped when its last holder goes.
  std::shared_ptr<const base::Password> password;
  // A stand-alone dBASE index file (.ndx, .ntx, .idx) that the table is read
  // in the order of, file system encoding; empty for none.
  std::string index_file;
};

}  // namespace engine
