#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/exception.h"
#include "page/page_composer.h"
#include "platform/page_file/page_file.h"
#include "tests/support/scratch_dir.h"

namespace {
namespace fs = std::filesystem;
using testing_support::ScratchDir;

page::PageLines Lines(std::initializer_list<std::string_view> texts) {
  page::PageLines lines;
  for (std::string_view t : texts) lines.Append(t);
  return lines;
}

// What a folder holds, so a test can see that no new file was left behind.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t Mode(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

TEST(SavePage, WritesTheBlockExactlyAndNothingElse) {
  ScratchDir dir;
  dir.Write("same-bits", "");
  page::SavePage(Lines({"<HTML>", "", "\xD7\xE0\xE9"}), dir.Path("page.html"));
  EXPECT_EQ(dir.Read("page.html"), "<HTML>\r\n\r\n\xD7\xE0\xE9\r\n");
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"page.html", "same-bits"}));
  EXPECT_EQ(Mode(dir.Path("page.html")), Mode(dir.Path("same-bits")));  // as a plain new file gets
}

TEST(SavePage, ReplacesALongerFileWholeKeepingItsBits) {
  for (const mode_t mode : {0600, 0640, 0604, 0200}) {
    ScratchDir dir;
    dir.Write("page.html", std::string(10000, 'x'));
    ASSERT_EQ(::chmod(dir.Path("page.html").c_str(), mode), 0);
    page::SavePage(Lines({"new"}), dir.Path("page.html"));
    EXPECT_EQ(dir.Read("page.html"), "new\r\n") << std::oct << mode;
    EXPECT_EQ(Mode(dir.Path("page.html")), mode) << std::oct << mode;
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"page.html"});
  }
}

TEST(SavePage, ThroughASymbolicLinkReplacesTheFileItNames) {
  ScratchDir dir;
  fs::create_directory(dir.path() / "real");
  dir.Write("real/page.html", "old page, longer than the new one");
  fs::create_symlink("real/page.html", dir.path() / "link.html");
  page::SavePage(Lines({"new"}), dir.Path("link.html"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.html"));
  EXPECT_EQ(dir.Read("real/page.html"), "new\r\n");
  EXPECT_EQ(Entries(dir.path() / "real"), std::vector<std::string>{"page.html"});
}

// The creation message of saving a small page at `path`, or a note saying what
// happened instead.
std::string CreateMessage(const std::string& path) {
  try {
    page::SavePage(Lines({"new"}), path);
    return "(saved)";
  } catch (const base::EFCreateError& e) {
    return e.message();
  } catch (const std::exception& e) {
    return std::string("(another error) ") + e.what();
  }
}

// The same from a child process that has given up root's rights.
std::string CreateMessageAsNobody(const std::string& path) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "(no pipe)";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    std::string message = "(cannot drop rights)";
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) message = CreateMessage(path);
    const ssize_t written = ::write(pipe_fds[1], message.data(), message.size());
    ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  std::string message;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    message.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return message;
}

TEST(SavePage, CreationErrorsNameTheFullPathAndTouchNothing) {
  struct Case {
    const char* name;
    std::function<void(const ScratchDir&)> prepare;
    std::string path;   // relative to the scratch folder
    std::string shown;  // the full path as the message shows it, from the scratch folder
    std::string reason;
    bool root_may = false;  // root has the right anyway: save as another user
  } cases[] = {
      {"missing folder", [](const ScratchDir&) {}, "missing/sub/../page.html", "missing/page.html",
       "No such file or directory"},
      {"missing Cyrillic folder", [](const ScratchDir&) {}, "\xD0\xBD\xD0\xB5\xD1\x82/page.html",
       "\xED\xE5\xF2/page.html", "No such file or directory"},  // нет, UTF-8 in the path, 1251 in the message
      {"read-only file",
       [](const ScratchDir& d) {
         d.Write("page.html", "former page");
         ::chmod(d.Path("page.html").c_str(), 0444);
       },
       "page.html", "page.html", "Permission denied"},
      {"a folder", [](const ScratchDir& d) { fs::create_directory(d.path() / "page.html"); }, "page.html",
       "page.html", "Is a directory"},
      {"a file as folder", [](const ScratchDir& d) { d.Write("page.html", "former page"); },
       "page.html/x.html", "page.html/x.html", "Not a directory"},
      {"name too long", [](const ScratchDir&) {}, std::string(300, 'n') + ".html",
       std::string(300, 'n') + ".html", "File name too long"},
      // The file itself may be written: only the folder says no.
      {"folder without write right",
       [](const ScratchDir& d) {
         fs::create_directory(d.path() / "locked");
         d.Write("locked/page.html", "former page");
         ::chmod(d.Path("locked/page.html").c_str(), 0666);
         ::chmod((d.path() / "locked").c_str(), 0555);
         ::chmod(d.path().c_str(), 0755);
       },
       "locked/page.html", "locked/page.html", "Permission denied", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    c.prepare(dir);
    const fs::path base = fs::canonical(dir.path());
    std::vector<std::string> before;
    for (const auto& e : fs::recursive_directory_iterator(base)) before.push_back(e.path().string());
    // Given relative to the current folder, so the message shows the expansion;
    // the other user may not see the current folder, so it gets the full path.
    const std::string path = "./" + fs::relative(base, fs::current_path()).string() + "/" + c.path;
    const std::string message = c.root_may && ::geteuid() == 0
                                    ? CreateMessageAsNobody((base / c.path).string())
                                    : CreateMessage(path);
    EXPECT_EQ(message, "Cannot create file \"" + base.string() + "/" + c.shown + "\". " + c.reason);
    std::vector<std::string> after;
    for (const auto& e : fs::recursive_directory_iterator(base)) after.push_back(e.path().string());
    EXPECT_EQ(after, before);
    for (const char* former : {"page.html", "locked/page.html"}) {
      if (fs::is_regular_file(base / former)) {
        EXPECT_EQ(dir.Read(former), "former page") << former;
      }
    }
  }
}

// A pipe or a device holds no page to keep: it is written to, never replaced
// (root could otherwise rename a plain file over /dev/null).
TEST(SavePage, APipeIsWrittenToNotReplaced) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.Path("pipe").c_str(), 0600), 0);
  const int reader = ::open(dir.Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  page::SavePage(Lines({"page"}), dir.Path("pipe"));
  char buffer[16];
  const ssize_t n = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "page\r\n");
  EXPECT_TRUE(fs::is_fifo(dir.path() / "pipe"));
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"pipe"});
}

TEST(SavePage, ReadOnlyFileKeepsItsBits) {
  ScratchDir dir;
  dir.Write("page.html", "former page");
  ASSERT_EQ(::chmod(dir.Path("page.html").c_str(), 0444), 0);
  EXPECT_THROW(page::SavePage(Lines({"new"}), dir.Path("page.html")), base::EFCreateError);
  EXPECT_EQ(Mode(dir.Path("page.html")), 0444u);
}

// The write fails part way (a file size limit stands in for a full disk): the
// message is the write error and the former page is there, whole.
TEST(SavePage, AFailedWriteLeavesTheFormerPageIntact) {
  ScratchDir dir;
  const std::string former(3000, 'f');
  dir.Write("page.html", former);
  page::PageLines lines;
  for (int i = 0; i < 2000; ++i) lines.Append("<td>a line of the new page</td>");

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only async-signal-safe work would be strictly right after fork(); the
    // test process has one thread, so the plain calls below are safe.
    const rlimit limit{8192, 8192};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_IGN);
    int code = 1;
    try {
      page::SavePage(lines, dir.Path("page.html"));
    } catch (const base::EWriteError& e) {
      code = e.message() == "Stream write error" ? 0 : 2;
    } catch (...) {
      code = 3;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: wrong message, 3: another error";
  EXPECT_EQ(dir.Read("page.html"), former);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"page.html"});
}

TEST(PageFile, StreamedChunksLandOnlyOnCommit) {
  ScratchDir dir;
  dir.Write("page.html", "former page");
  {
    platform::PageFile file(dir.Path("page.html"));
    file.Write("abandoned");
  }
  EXPECT_EQ(dir.Read("page.html"), "former page");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"page.html"});

  platform::PageFile file(dir.Path("page.html"));
  file.Write("one ");
  file.Write("two");
  EXPECT_EQ(dir.Read("page.html"), "former page");
  file.Commit();
  EXPECT_EQ(dir.Read("page.html"), "one two");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"page.html"});
}

// Past the size at which the written part starts going to disk early, the
// file still holds every piece in order, and only once committed.
TEST(PageFile, ALargePageInManyPiecesLandsWhole) {
  ScratchDir dir;
  dir.Write("page.html", "former page");
  std::string expected;
  {
    platform::PageFile file(dir.Path("page.html"));
    for (int i = 0; i < 40; ++i) {
      const std::string piece(300 * 1024 + i, static_cast<char>('a' + i % 26));
      file.Write(piece);
      expected += piece;
    }
    EXPECT_EQ(dir.Read("page.html"), "former page");
    file.Commit();
  }
  ASSERT_GT(expected.size(), std::size_t{10} << 20);
  EXPECT_TRUE(dir.Read("page.html") == expected);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"page.html"});
}

}  // namespace
