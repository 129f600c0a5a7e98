#include "base/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace base {

void OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number, so this one: those below it are open by now.
    const int null = ::open("/dev/null", O_RDWR);
    if (null > fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

}  // namespace base
