#include "app/trenvolis_shell_open.h"

#include "trenvolis/trenvolis.h"

namespace app {

void TrenvolisShellOpen::Open(const std::string& path) { ShellExec(path.c_str()); }

}  // namespace app
