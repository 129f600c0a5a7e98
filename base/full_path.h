// The full path of a file as reports and messages name it: in the file
// system's own encoding, with "." and ".." resolved by their text alone
// (links are not followed).
#pragma once

#include <string>

namespace base {

// `path` made absolute against the current folder. On Windows a path with a
// drive or a server (C:\..., \\server\...) stays as it was given. Empty stays
// empty; a path the system cannot complete is returned as given.
std::string FullPath(const std::string& path);

}  // namespace base
