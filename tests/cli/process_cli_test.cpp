// lumtabra-cli as a process among others: ended by a signal part way through a
// page, started with standard error closed, writing to a full disk or a full
// device, and converting many tables at once under a low open-file limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli/open_files.h"
#include "tests/cli/run_cli.h"
#include "tests/support/blank_table.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using cli_testing::Quote;
using cli_testing::Result;
using cli_testing::RunCli;
using testing_support::DbfBuilder;
using testing_support::ScratchDir;

// Exit status of a shell command run in `dir`, -1 when a signal ended it.
int Shell(const ScratchDir& dir, const std::string& command) {
  const int status = std::system(("cd " + Quote(dir.path().string()) + " && " + command).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Cli() { return Quote(LUMTABRA_CLI); }

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void WriteBlankTable(const ScratchDir& dir, const std::string& name, int fields, uint32_t records) {
  testing_support::WriteBlankDbf(dir.Path(name), fields, records);
}

// The temporary page in `folder`, once it is there; empty after `patience`.
std::string AwaitTemporary(const fs::path& folder, std::chrono::seconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < until) {
    for (const std::string& name : Entries(folder)) {
      if (name.find(".lumtabra-") != std::string::npos) return name;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return "";
}

// Starts lumtabra-cli on `args` in `dir`, its output thrown away and standard
// error closed when `close_stderr`. Should nobody stop it, it ends at 64 MB
// of page.
pid_t StartCli(const ScratchDir& dir, const std::vector<std::string>& args, bool close_stderr = false) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  const rlimit limit{64 << 20, 64 << 20};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, 1);
  ::dup2(null, 2);
  ::close(null);
  if (close_stderr) ::close(2);
  if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
  std::vector<char*> argv{const_cast<char*>("lumtabra-cli")};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(LUMTABRA_CLI, argv.data());
  ::_exit(127);
}

// How `child` ended: the signal's number, or -1 when it exited.
int EndingSignal(pid_t child) {
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFSIGNALED(status)) return -1;
  return WTERMSIG(status);
}

// Each signal ends the run part way through a page it would take minutes to
// write: the temporary goes, the former page stays, and the status names the
// signal. It is sent once the temporary is there, so no timing decides.
TEST(ProcessCli, AFatalSignalRemovesThePageBeingWritten) {
  ScratchDir dir;
  WriteBlankTable(dir, "big.dbf", 10, 20'000'000);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    dir.Write("big.html", "former page");
    const pid_t child = StartCli(dir, {"big.dbf"});
    ASSERT_GT(child, 0);
    const std::string temporary = AwaitTemporary(dir.path(), std::chrono::seconds(20));
    EXPECT_EQ(temporary.rfind(".big.html.lumtabra-" + std::to_string(child) + "-", 0), 0u) << temporary;
    ::kill(child, temporary.empty() ? SIGKILL : signal_number);
    EXPECT_EQ(EndingSignal(child), signal_number);
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"big.dbf", "big.html"}));
    EXPECT_EQ(dir.Read("big.html"), "former page");
  }
}

// With standard error closed, a page must not take its number, or another
// table's message would land in the page: while the page is written, the
// program's standard error is the null device, and the page holds no message.
TEST(ProcessCli, WithStandardErrorClosedNoMessageLandsInAPage) {
  ScratchDir dir;
  WriteBlankTable(dir, "big.dbf", 10, 20'000'000);
  const pid_t child = StartCli(dir, {"-j", "2", "missing.dbf", "big.dbf"}, true);
  ASSERT_GT(child, 0);
  const std::string temporary = AwaitTemporary(dir.path(), std::chrono::seconds(20));
  EXPECT_NE(temporary, "");
  std::error_code ec;
  const fs::path fd2 = fs::read_symlink("/proc/" + std::to_string(child) + "/fd/2", ec);
  EXPECT_EQ(fd2, "/dev/null") << ec.message();
  ::kill(child, temporary.empty() ? SIGKILL : SIGTERM);
  EndingSignal(child);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"big.dbf"});

  // The same run on a page it finishes.
  WriteBlankTable(dir, "wide.dbf", 200, 2000);
  EXPECT_EQ(Shell(dir, Cli() + " -j 2 missing.dbf wide.dbf 2>&-"), 1);
  const std::string page = dir.Read("wide.html");
  EXPECT_EQ(page.find("missing.dbf"), std::string::npos);
  EXPECT_TRUE(page.ends_with("</table>\r\n</BODY>\r\n</HTML>\r\n"));
}

TEST(ProcessCli, WhatCannotBeWrittenFailsTheRunWithTheReason) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScratchDir dir;
  dir.Write("t.dbf", DbfBuilder(0x03, {{"NAME", 'C', 8}}).Record({"tea"}).Build());
  struct Case {
    const char* command;
    const char* err;
  } cases[] = {
      {" --info t.dbf >/dev/full", "t.dbf: Cannot write standard output. No space left on device.\n"},
      {" --help >/dev/full", "lumtabra-cli: Cannot write standard output. No space left on device\n"},
      {" --version >/dev/full", "lumtabra-cli: Cannot write standard output. No space left on device\n"},
      {" -o /dev/full t.dbf", "t.dbf: Cannot write file \"/dev/full\". No space left on device.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(Shell(dir, Cli() + c.command + " 2>.err"), 1);
    EXPECT_EQ(dir.Read(".err"), c.err);
  }
}

// A disk that fills up part way through the page: the message names the page
// and the reason, the former page is whole and no temporary stays.
TEST(ProcessCli, AFullDiskKeepsTheFormerPage) {
  ScratchDir dir;
  fs::create_directory(dir.path() / "small");
  if (::geteuid() != 0 || ::mount("tmpfs", dir.Path("small").c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a small file system here; a file size limit stands in for it elsewhere";
  }
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{dir.Path("small")};
  WriteBlankTable(dir, "t.dbf", 10, 20000);
  dir.Write("small/t.html", "former page");
  const Result r = RunCli(dir, {"-o", "small/t.html", "t.dbf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "t.dbf: Cannot write file \"" + dir.Path("small/t.html") + "\". No space left on device.\n");
  EXPECT_EQ(dir.Read("small/t.html"), "former page");
  EXPECT_EQ(Entries(dir.path() / "small"), std::vector<std::string>{"t.html"});
}

// Many tables at once under a low limit: the soft limit rises to the hard
// one, and no more tables are converted at once than the limit has room for.
TEST(ProcessCli, ManyJobsUnderALowOpenFileLimitConvertEveryTable) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit low{12, 64};
    if (::setrlimit(RLIMIT_NOFILE, &low) != 0 || cli::JobsTheOpenFileLimitAllows() != 1) ::_exit(1);
    cli::RaiseOpenFileLimit();
    rlimit raised{};
    ::getrlimit(RLIMIT_NOFILE, &raised);
    ::_exit(raised.rlim_cur == 64 && cli::JobsTheOpenFileLimitAllows() == 6 ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the jobs not bounded at the low limit, 2: the limit not raised";

  ScratchDir dir;
  std::string tables;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "t" + std::to_string(i) + ".dbf";
    dir.Write(name, DbfBuilder(0x83, {{"NAME", 'C', 8}, {"NOTE", 'M', 10}}).Record({"tea", ""}).Build());
    dir.Write("t" + std::to_string(i) + ".dbt", std::string(512, '\0'));
    tables += " " + name;
  }
  for (const char* limits : {"ulimit -Sn 12 && ulimit -Hn 64", "ulimit -n 24"}) {
    SCOPED_TRACE(limits);
    const std::string run = std::string(limits) + " && exec " + Cli() + " -j 256" + tables;
    const std::string command = "bash -c " + Quote(run) + " 2>.err";
    EXPECT_EQ(Shell(dir, command), 0) << dir.Read(".err");
    EXPECT_EQ(dir.Read(".err"), "");
    for (int i = 0; i < 40; ++i) {
      const std::string page = "t" + std::to_string(i) + ".html";
      EXPECT_TRUE(fs::exists(dir.path() / page)) << page;
      fs::remove(dir.path() / page);
    }
  }
}

}  // namespace
