// Prints the OPTIONS entries of lumtabra-cli's man page; the build puts them
// into packaging/lumtabra-cli.1. Not installed.
#include <cstdio>

#include "cli/man_page.h"

int main() {
  const std::string options = cli::ManOptions();
  return std::fwrite(options.data(), 1, options.size(), stdout) == options.size() && std::fflush(stdout) == 0
             ? 0
             : 1;
}
