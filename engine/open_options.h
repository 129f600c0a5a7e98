// What an opening may be told beyond the table's path and kind. The defaults
// are the window's road: a table opened as it is, nothing asked of the user.
// The command line's options that need the readers' help land here, so every
// reader is handed the same one value.
#pragma once

namespace engine {

struct OpenOptions {};

}  // namespace engine
