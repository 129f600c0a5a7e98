// The view command's shell-open port over Trenvolis.dll's ShellExec.
#pragma once

#include "platform/ports/shell_open.h"

namespace app {

class TrenvolisShellOpen : public ports::ShellOpen {
 public:
  void Open(const std::string& path) override;
};

}  // namespace app
