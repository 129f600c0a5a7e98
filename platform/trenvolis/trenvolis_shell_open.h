// The shell-open port over the Trenvolis library, for both windows.
#pragma once

#include "platform/ports/shell_open.h"

namespace platform {

class TrenvolisShellOpen : public ports::ShellOpen {
 public:
  void Open(const std::string& path) override;
};

}  // namespace platform
