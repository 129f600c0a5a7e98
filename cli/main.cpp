#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_run.h"

int main(int argc, char* argv[]) {
  // Regional settings, argument texts and messages all follow the user's locale.
  std::setlocale(LC_ALL, "");
  std::vector<std::string> args(argv + 1, argv + argc);
  return cli::Run(args, stdout, stderr);
}
