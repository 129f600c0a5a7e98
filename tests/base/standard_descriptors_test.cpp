#include "base/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In a child, whichever of 0, 1 and 2 was closed is the null device after the
// call, and no file opened then takes their numbers.
TEST(StandardDescriptors, ClosedOnesBecomeTheNullDevice) {
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  for (const int closed : {0, 1, 2, 7 /* all three */}) {
    SCOPED_TRACE(closed);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int fd = 0; fd <= 2; ++fd) {
        if (closed == 7 || fd == closed) ::close(fd);
      }
      base::OpenClosedStandardDescriptors();
      int code = 0;
      for (int fd = 0; fd <= 2; ++fd) {
        struct stat st {};
        const bool is_null = ::fstat(fd, &st) == 0 && st.st_rdev == null.st_rdev && S_ISCHR(st.st_mode);
        const bool wanted = closed == 7 || fd == closed;
        if (wanted && !is_null) code = 10 + fd;
      }
      const int next = ::open("/dev/null", O_RDONLY);
      ::_exit(code != 0 ? code : next > 2 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 + n: descriptor n left closed; 1: a file took a standard number";
  }
}

}  // namespace
