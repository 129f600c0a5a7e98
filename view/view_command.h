// The view command: tells how many records the open table holds, then opens the
// last saved page in the viewer the desktop associates with it.
#pragma once

#include "platform/ports/file_dialog.h"
#include "platform/ports/message_box.h"
#include "platform/ports/shell_open.h"
#include "table/ttable.h"

namespace view {

struct ViewComponents {
  table::TTable& Table1;
  const ports::FileDialog& SaveDialog1;
  ports::MessageBox& Box;
  ports::ShellOpen& Shell;
};

void Button2Click(ViewComponents& components);

}  // namespace view
