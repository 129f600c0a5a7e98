#include "platform/win32/win32_file_dialog.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/win32_message_box.h"

namespace platform {
namespace {

constexpr std::size_t kPathBuffer = 260;

}  // namespace

Win32FileDialog::Win32FileDialog(Kind kind, std::string filter, std::string default_extension, HWND owner,
                                 HWND main_window)
    : kind_(kind),
      filter_(std::move(filter)),
      default_extension_(std::move(default_extension)),
      owner_(owner),
      main_window_(main_window) {}

DWORD Win32FileDialog::Flags() { return OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER; }

std::string Win32FileDialog::ApiFilter(const std::string& filter) {
  std::string out = filter;
  std::replace(out.begin(), out.end(), '|', '\0');
  out.push_back('\0');
  out.push_back('\0');
  return out;
}

bool Win32FileDialog::Execute() {
  // The file-name box opens with the name last confirmed, cut to the buffer.
  char file[kPathBuffer] = {};
  std::memcpy(file, FileName.data(), std::min(FileName.size(), kPathBuffer - 1));
  const std::string filter = ApiFilter(filter_);

  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner_;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(FilterIndex);
  ofn.lpstrFile = file;
  ofn.nMaxFile = kPathBuffer;
  ofn.lpstrDefExt = default_extension_.empty() ? nullptr : default_extension_.c_str();
  ofn.Flags = Flags();

  BOOL confirmed = FALSE;
  {
    const ModalScope modal(owner_, main_window_);
    confirmed = kind_ == Kind::kOpen ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn);
  }
  // Cancelled, or the dialog could not be shown: both keep their values.
  if (!confirmed) return false;
  FileName = file;
  // A typed name without an extension gets the default one, whether or not
  // the system's dialog added it (Wine's open dialog does not).
  const auto name = FileName.find_last_of("\\/:");
  const auto dot = FileName.rfind('.');
  const bool has_extension = dot != std::string::npos && (name == std::string::npos || dot > name);
  if (!default_extension_.empty() && !has_extension &&
      FileName.size() + 1 + default_extension_.size() < kPathBuffer) {
    FileName += "." + default_extension_;
  }
  FilterIndex = static_cast<int>(ofn.nFilterIndex);
  return true;
}

}  // namespace platform
