#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_run.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char* argv[]) {
  // Regional settings, argument texts and messages all follow the user's locale.
  std::setlocale(LC_ALL, "");
#ifdef _WIN32
  // A page on standard output keeps its CR LF: in text mode each LF would gain
  // one more CR.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  return cli::Run(args, stdout, stderr);
}
