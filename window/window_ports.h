// What the window's commands talk to, in both windows. A null entry means the
// window's own (its file dialogs and message box, the Trenvolis opener, the
// system's regional settings); tests put scripted ones here.
#pragma once

#include "platform/ports/file_dialog.h"
#include "platform/ports/message_box.h"
#include "platform/ports/regional_settings.h"
#include "platform/ports/shell_open.h"

namespace window {

struct Ports {
  ports::FileDialog* open_dialog = nullptr;
  ports::FileDialog* save_dialog = nullptr;
  ports::MessageBox* box = nullptr;
  ports::ShellOpen* shell = nullptr;
  const ports::RegionalSettingsSource* regional = nullptr;
};

}  // namespace window
