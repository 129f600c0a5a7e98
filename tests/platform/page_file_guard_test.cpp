// The page file among other users and signals: links that another user left in
// a shared folder, a new file nobody else may read while it is written, the
// ACL and extended attributes of the page it replaces, and Ctrl-C, SIGTERM or
// SIGHUP part way through.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/exception.h"
#include "page/page_composer.h"
#include "platform/page_file/page_file.h"
#include "platform/page_file/page_temporaries.h"
#include "tests/support/command_output.h"
#include "tests/support/scratch_dir.h"

namespace {
namespace fs = std::filesystem;
using testing_support::ScratchDir;

constexpr uid_t kNobody = 65534;
constexpr uid_t kDaemon = 1;

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Saves a small page at `path` as user `uid` (in a child process when that is
// not the caller); "(saved)" or the creation message.
std::string SaveAs(uid_t uid, const std::string& path) {
  const auto save = [&]() -> std::string {
    try {
      page::PageLines lines;
      lines.Append("new");
      page::SavePage(lines, path);
      return "(saved)";
    } catch (const base::Exception& e) {
      return e.message();
    }
  };
  if (uid == ::geteuid()) return save();
  int fds[2];
  if (::pipe(fds) != 0) return "(no pipe)";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    std::string message = "(cannot become the user)";
    if (::setgid(uid) == 0 && ::setuid(uid) == 0) message = save();
    const ssize_t n = ::write(fds[1], message.data(), message.size());
    ::_exit(n == static_cast<ssize_t>(message.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  std::string message;
  char buffer[512];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
    message.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  ::waitpid(child, nullptr, 0);
  return message;
}

std::string Acl(const std::string& path) {
  return testing_support::SucceededOutput("getfacl -cp '" + path + "' 2>/dev/null").value_or("(failed)");
}

TEST(PageFileLinks, InAStickySharedFolderOnlyTheCallersOrTheFolderOwnersLinkIsFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "links owned by another user take root to make";
  struct Case {
    const char* name;
    mode_t folder_mode;
    uid_t folder_owner;
    uid_t link_owner;
    uid_t caller;
    bool followed;
  } cases[] = {
      {"another user's link in a shared sticky folder", 01777, 0, kNobody, 0, false},
      {"the caller's own link there", 01777, 0, 0, 0, true},
      {"the folder owner's link there", 01777, kNobody, kNobody, 0, true},
      {"another caller and a third user's link", 01777, 0, kDaemon, kNobody, false},
      {"another caller and the folder owner's link", 01777, 0, 0, kNobody, true},
      {"a shared folder without the sticky bit", 0777, 0, kNobody, 0, true},
      {"a sticky folder that only its group may write", 01775, 0, kNobody, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    ::chmod(dir.path().c_str(), 0755);
    fs::create_directory(dir.path() / "real");
    ::chmod(dir.Path("real").c_str(), 0777);
    dir.Write("real/page.html", "former page");
    ::chmod(dir.Path("real/page.html").c_str(), 0666);
    fs::create_directory(dir.path() / "shared");
    ASSERT_EQ(::chown(dir.Path("shared").c_str(), c.folder_owner, c.folder_owner), 0);
    ASSERT_EQ(::chmod(dir.Path("shared").c_str(), c.folder_mode), 0);
    fs::create_symlink("../real/page.html", dir.path() / "shared" / "link.html");
    ASSERT_EQ(::lchown(dir.Path("shared/link.html").c_str(), c.link_owner, c.link_owner), 0);

    const std::string message = SaveAs(c.caller, dir.Path("shared/link.html"));
    if (c.followed) {
      EXPECT_EQ(message, "(saved)");
      EXPECT_EQ(dir.Read("real/page.html"), "new\r\n");
    } else {
      EXPECT_EQ(message, "Cannot create file \"" + dir.Path("shared/link.html") + "\". Permission denied");
      EXPECT_EQ(dir.Read("real/page.html"), "former page");
    }
    EXPECT_TRUE(fs::is_symlink(dir.path() / "shared" / "link.html"));
    EXPECT_EQ(Entries(dir.path() / "real"), std::vector<std::string>{"page.html"});
    EXPECT_EQ(Entries(dir.path() / "shared"), std::vector<std::string>{"link.html"});
  }
}

// Whatever the umask and the former page's bits, nobody else can open the new
// file while the page goes into it; its name says which page and which
// process it is for.
TEST(PageFileBits, TheNewFileIsPrivateWhileWrittenAndNamedForWhoWritesIt) {
  const mode_t umask_before = ::umask(0);
  for (const bool replaces : {true, false}) {
    SCOPED_TRACE(replaces ? "replacing a page" : "a new page");
    ScratchDir dir;
    if (replaces) {
      dir.Write("page.html", "former page");
      ::chmod(dir.Path("page.html").c_str(), 0644);
    }
    platform::PageFile file(dir.Path("page.html"));
    file.Write("half");
    std::vector<std::string> temps = Entries(dir.path());
    std::erase(temps, "page.html");
    ASSERT_EQ(temps.size(), 1u);
    const std::string start = ".page.html.lumtabra-" + std::to_string(::getpid()) + "-";
    EXPECT_EQ(temps[0].rfind(start, 0), 0u) << temps[0];
    EXPECT_TRUE(temps[0].ends_with(".tmp")) << temps[0];
    EXPECT_EQ(temps[0].size(), start.size() + 8 + 4) << temps[0];
    EXPECT_EQ(Mode(dir.Path(temps[0])), 0600u);
    file.Commit();
    EXPECT_EQ(Mode(dir.Path("page.html")), replaces ? 0644u : 0666u);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"page.html"});
  }
  ::umask(umask_before);
}

TEST(PageFileBits, TheReplacedPagesAclAndExtendedAttributesGoOn) {
  ScratchDir dir;
  dir.Write("page.html", "former page");
  const std::string page = dir.Path("page.html");
  if (::setxattr(page.c_str(), "user.origin", "report", 6, 0) != 0) GTEST_SKIP() << "no user xattrs here";
  if (std::system(("setfacl -m u:nobody:rw,g:daemon:r '" + page + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "no setfacl or no ACLs here";
  }
  const std::string acl = Acl(page);
  ASSERT_NE(acl.find("user:nobody:rw-"), std::string::npos) << acl;

  EXPECT_EQ(SaveAs(::geteuid(), page), "(saved)");
  EXPECT_EQ(dir.Read("page.html"), "new\r\n");
  EXPECT_EQ(Acl(page), acl);
  char value[16] = {};
  EXPECT_EQ(::getxattr(page.c_str(), "user.origin", value, sizeof value), 6);
  EXPECT_STREQ(value, "report");
}

// A folder's default ACL, not the umask, gives a new file its rights; the new
// page gets exactly those, although it was private while written.
TEST(PageFileBits, ANewPageGetsWhatAPlainNewFileGetsThere) {
  ScratchDir dir;
  const std::string inherit = "setfacl -d -m u:nobody:r,g::r,o::- '" + dir.path().string() + "' 2>/dev/null";
  if (std::system(inherit.c_str()) != 0) {
    GTEST_SKIP() << "no setfacl or no ACLs here";
  }
  const mode_t umask_before = ::umask(077);
  const int plain = ::open(dir.Path("plain").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  ASSERT_GE(plain, 0);
  ::close(plain);
  EXPECT_EQ(SaveAs(::geteuid(), dir.Path("page.html")), "(saved)");
  ::umask(umask_before);
  const std::string acl = Acl(dir.Path("plain"));
  ASSERT_NE(acl.find("user:nobody:r--"), std::string::npos) << acl;
  EXPECT_EQ(Acl(dir.Path("page.html")), acl);
  EXPECT_EQ(Mode(dir.Path("page.html")), Mode(dir.Path("plain")));
}

// A child writes half a page and waits; the test sends the signal once the
// new file is there, so nothing hangs on timing.
TEST(PageFileSignals, AFatalSignalRemovesThePageBeingWrittenAndStillEndsTheProgram) {
  struct Case {
    int sent;
    bool ignored_at_start;  // as under nohup: the signal stays ignored
    int ends_by;
  } cases[] = {
      {SIGINT, false, SIGINT}, {SIGTERM, false, SIGTERM}, {SIGHUP, false, SIGHUP}, {SIGHUP, true, SIGTERM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.sent)) + (c.ignored_at_start ? ", ignored at start" : ""));
    ScratchDir dir;
    dir.Write("page.html", "former page");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (c.ignored_at_start) std::signal(c.sent, SIG_IGN);
      platform::temporaries::RemoveOnFatalSignals();
      try {
        platform::PageFile file(dir.Path("page.html"));
        file.Write("half of a new page");
        if (::write(ready[1], "w", 1) != 1) ::_exit(2);
        for (;;) ::pause();
      } catch (...) {
        ::_exit(3);
      }
    }
    ::close(ready[1]);
    char note = 0;
    ASSERT_EQ(::read(ready[0], &note, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(Entries(dir.path()).size(), 2u);  // the former page and the new file
    ASSERT_EQ(::kill(child, c.sent), 0);
    // An ignored signal is dropped as it is sent: the child is still there.
    if (c.ends_by != c.sent) {
      ASSERT_EQ(::kill(child, c.ends_by), 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.ends_by);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"page.html"});
    EXPECT_EQ(dir.Read("page.html"), "former page");
  }
}

}  // namespace
