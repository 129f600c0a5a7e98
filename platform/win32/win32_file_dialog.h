// The common file dialogs (GetOpenFileNameA, GetSaveFileNameA), explorer style,
// with the read-only box hidden and the dialog resizable; neither checks that a
// typed file or folder exists nor asks before replacing one. Paths are in the
// ANSI code page and at most 260 characters, the terminating zero included.
#pragma once

#include <windows.h>

#include <string>

#include "platform/ports/file_dialog.h"

namespace platform {

class Win32FileDialog : public ports::FileDialog {
 public:
  enum class Kind { kOpen, kSave };

  // `filter` is in the "name|pattern|name|pattern" form; `default_extension`
  // comes without its dot. The dialog belongs to `owner`; `main_window` is kept
  // disabled while it is open.
  Win32FileDialog(Kind kind, std::string filter, std::string default_extension, HWND owner, HWND main_window);
  bool Execute() override;

  // The flags the dialog is shown with.
  static DWORD Flags();
  // "a|b|c|d" as the API wants it: "a\0b\0c\0d\0\0".
  static std::string ApiFilter(const std::string& filter);

 private:
  Kind kind_;
  std::string filter_;
  std::string default_extension_;
  HWND owner_;
  HWND main_window_;
};

// The table and page dialogs of the generate command.
inline constexpr const char* kOpenFilter = "*.db|*.db|*.dbf|*.dbf|*.dbf & *.db|*.dbf;*.db";
inline constexpr const char* kSaveFilter = "*.html|*.html";

}  // namespace platform
