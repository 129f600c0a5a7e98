// The shell-open library as the program loads it: the shared library built by the
// project, with a stand-in xdg-open first on PATH that records its arguments.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/scratch_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using ShellExecFn = void (*)(const char*);
using testing_support::ReadFile;
using testing_support::ScratchDir;

class ShellExecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = dlopen(LUMTABRA_TRENVOLIS, RTLD_NOW);
    ASSERT_NE(library_, nullptr) << dlerror();
    shell_exec_ = reinterpret_cast<ShellExecFn>(dlsym(library_, "ShellExec"));
    ASSERT_NE(shell_exec_, nullptr) << "ShellExec is not exported";

    // Each call appends its argument count and arguments; a path with "slow" in
    // it keeps the stand-in running a while, as a viewer would.
    record_ = dir_.Path("record");
    dir_.Write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" + record_ +
                               "'\ncase \"$1\" in *slow*) sleep 2;; esac\n");
    std::filesystem::permissions(dir_.Path("xdg-open"), std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    old_path_ = path != nullptr ? path : "";
    setenv("PATH", (dir_.path().string() + ":" + old_path_).c_str(), 1);
  }

  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    WaitUntilNoChildren();
    if (library_ != nullptr) dlclose(library_);
  }

  // True once every child has ended and been reaped (no zombie either); checked
  // without reaping anything ourselves.
  static bool WaitUntilNoChildren() {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      siginfo_t info{};
      if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  ScratchDir dir_;
  std::string record_;
  std::string old_path_;
  void* library_ = nullptr;
  ShellExecFn shell_exec_ = nullptr;
};

TEST_F(ShellExecTest, PassesThePathAsOneArgumentWithoutAShell) {
  const std::string path = dir_.Path("a page; $(touch pwned) 'q' \"d\" *.html");
  shell_exec_(path.c_str());
  ASSERT_TRUE(WaitUntilNoChildren()) << "the opener was left unreaped";
  EXPECT_EQ(ReadFile(record_), "1\n" + path + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("pwned")));
}

TEST_F(ShellExecTest, AnEmptyOrNullPathOpensNothing) {
  shell_exec_("");
  shell_exec_(nullptr);
  shell_exec_("/marker.html");
  ASSERT_TRUE(WaitUntilNoChildren());
  EXPECT_EQ(ReadFile(record_), "1\n/marker.html\n");
}

TEST_F(ShellExecTest, ReturnsBeforeTheViewerEndsAndReapsItLater) {
  const auto start = Clock::now();
  shell_exec_("/slow.html");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << "ShellExec waited for the viewer";
  EXPECT_TRUE(WaitUntilNoChildren()) << "a zombie was left";
  EXPECT_EQ(ReadFile(record_), "1\n/slow.html\n");
}

// A descriptor the program holds without close-on-exec (an open table, say)
// does not reach the viewer.
TEST_F(ShellExecTest, TheViewerGetsOnlyTheStandardDescriptors) {
  dir_.Write("xdg-open", "#!/bin/sh\nls /proc/$$/fd > '" + record_ + "'\n");
  std::filesystem::permissions(dir_.Path("xdg-open"), std::filesystem::perms::owner_all);
  const int held = open(dir_.Path("record").c_str(), O_RDONLY | O_CREAT, 0600);
  ASSERT_GE(held, 3);
  shell_exec_("/page.html");
  EXPECT_TRUE(WaitUntilNoChildren());
  close(held);
  // The shell's own descriptors are 0..2, and the one ls reads its folder with.
  std::string fds = ReadFile(record_);
  EXPECT_EQ(fds.find("\n" + std::to_string(held) + "\n"), std::string::npos) << fds;
  EXPECT_EQ(fds.rfind(std::to_string(held) + "\n", 0), std::string::npos) << fds;
}

TEST_F(ShellExecTest, NoOpenerOnPathIsNoFailure) {
  setenv("PATH", dir_.Path("nowhere").c_str(), 1);
  shell_exec_("/page.html");
  EXPECT_TRUE(WaitUntilNoChildren());
  EXPECT_EQ(ReadFile(record_), "");
}

}  // namespace
