#pragma once

#include <string>

namespace ports {

// A modal file dialog with its remembered state. Execute shows it and waits:
// true when the user confirms a file (FileName then holds its full path, in the
// file system's encoding, and FilterIndex the entry selected then); false when
// the user cancels or the dialog cannot be shown, leaving both unchanged.
class FileDialog {
 public:
  virtual ~FileDialog() = default;
  virtual bool Execute() = 0;

  std::string FileName;
  int FilterIndex = 1;
};

}  // namespace ports
