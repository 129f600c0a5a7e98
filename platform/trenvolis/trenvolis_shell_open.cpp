/*
 * Passes the path to the library's ShellExec as a C string.
 */
#include "platform/trenvolis/trenvolis_shell_open.h"

#include "trenvolis/trenvolis.h"

namespace platform {

void TrenvolisShellOpen::Open(const std::string& path) { ShellExec(path.c_str()); }

}  // namespace platform
