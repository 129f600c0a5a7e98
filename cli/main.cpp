#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "base/standard_descriptors.h"
#include "cli/cli_run.h"
#include "cli/open_files.h"
#include "platform/page_file/page_temporaries.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char* argv[]) {
  // Before anything opens a file, which would take a closed standard number.
  base::OpenClosedStandardDescriptors();
  // Ctrl-C, a hang-up or a kill leaves no temporary page behind.
  platform::temporaries::RemoveOnFatalSignals();
  // As many tables at once as -j asks, where the hard limit has room for them.
  cli::RaiseOpenFileLimit();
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
