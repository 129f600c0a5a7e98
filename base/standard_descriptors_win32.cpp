#include "base/standard_descriptors.h"

#include <fcntl.h>
#include <io.h>

namespace base {

void OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) != -1) continue;
    const int null = _open("NUL", _O_RDWR | _O_BINARY);
    if (null < 0) continue;
    if (null != fd) {
      _dup2(null, fd);
      _close(null);
    }
  }
}

}  // namespace base
