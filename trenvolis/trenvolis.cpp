#include "trenvolis/trenvolis.h"

void ShellExec(const char*) {}
