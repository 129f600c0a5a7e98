// The password of --password-file: the first line of a file, or of standard
// input, read byte by byte into the one buffer that holds it, so that no
// other copy of it is left behind (stdio's own buffer included).
#pragma once

#include <memory>
#include <string>

#include "base/password.h"

namespace cli {

// The first line of `path` ("-" for standard input) without its line end
// (LF or CR LF), as bytes. Throws UsageError naming the file, never the
// password, when the file cannot be read, its first line is empty, or the
// line is longer than a table's password can be.
std::shared_ptr<const base::Password> ReadPasswordFile(const std::string& path);

// Whether two files named on the command line ("-" for standard input) are
// one and the same, so that one of them would find the other's bytes gone.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace cli
