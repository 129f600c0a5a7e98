// The page file on Windows: a new file beside the old one, moved over it with
// MoveFileExA only once it is whole; a read-only page or a missing folder fails
// with the message a user reads and costs nothing.
#include "platform/page_file/page_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/exception.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::ScratchDir;

// Counts the entries directly in the folder, subfolders included, so a temporary file left beside
// the page shows as one too many.
std::size_t FilesIn(const ScratchDir& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++n;
  return n;
}

TEST(Win32PageFile, ReplacesTheFormerPageOnlyOnCommit) {
  ScratchDir dir;
  dir.Write("page.html", std::string("old"));
  // The mark is set on the old page to check below that the page put in its place still carries
  // it.
  SetFileAttributesA(dir.Path("page.html").c_str(), FILE_ATTRIBUTE_HIDDEN);
  {
    platform::PageFile file(dir.Path("page.html"));
    file.Write("new ");
    file.Write("page");
    // The old text is still read here although both writes are done: they must not reach the page
    // before Commit.
    EXPECT_EQ(dir.Read("page.html"), "old");
    file.Commit();
  }
  EXPECT_EQ(dir.Read("page.html"), "new page");
  EXPECT_NE(GetFileAttributesA(dir.Path("page.html").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  // One entry means the new file has become the page and no second file stays beside it.
  EXPECT_EQ(FilesIn(dir), 1u);
}

TEST(Win32PageFile, AnAbandonedPageLeavesTheFormerOneAndNoTrace) {
  ScratchDir dir;
  dir.Write("page.html", std::string("old"));
  {
    // Commit is not called, so the end of the block has to drop the half-written file.
    platform::PageFile file(dir.Path("page.html"));
    file.Write("half");
  }
  EXPECT_EQ(dir.Read("page.html"), "old");
  EXPECT_EQ(FilesIn(dir), 1u);
  {
    // The same with no former page: the count stays 1 only if neither new.html nor a partial file
    // is left.
    platform::PageFile file(dir.Path("new.html"));
    file.Write("half");
  }
  EXPECT_EQ(FilesIn(dir), 1u);
}

TEST(Win32PageFile, RefusalsNameTheFileAndTouchNothing) {
  ScratchDir dir;
  dir.Write("locked.html", std::string("keep"));
  SetFileAttributesA(dir.Path("locked.html").c_str(), FILE_ATTRIBUTE_READONLY);
  std::filesystem::create_directory(dir.path() / "folder.html");
  const std::string cases[] = {"locked.html", "folder.html", "no-such-folder\\page.html"};
  for (const std::string& name : cases) {
    SCOPED_TRACE(name);
    const std::string path = dir.Path(name);
    try {
      platform::PageFile file(path);
      // The constructor itself must throw, so the refusal comes before a single byte is written.
      ADD_FAILURE() << "no error";
    } catch (const base::EFCreateError& e) {
      const std::string start = "Cannot create file \"" + path + "\". ";
      // Finding the start at position 0 checks the prefix alone. The reason after it is only
      // required to exist and to have no full stop, as the error box adds one.
      EXPECT_EQ(e.message().rfind(start, 0), 0u) << e.message();
      EXPECT_GT(e.message().size(), start.size());
      EXPECT_NE(e.message().back(), '.');
    }
  }
  // DeleteFile refuses a read-only file, so the attribute is taken off before the folder is
  // cleared away.
  SetFileAttributesA(dir.Path("locked.html").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(dir.Read("locked.html"), "keep");
  EXPECT_EQ(FilesIn(dir), 2u);
}

// The same file however the path spells it: letter case, "..", a hard link.
TEST(Win32PageFile, AFileOfTheTableIsRefusedUnderAnySpelling) {
  ScratchDir dir;
  dir.Write("PRICE.DBF", std::string("table"));
  dir.Write("PRICE.MDX", std::string("index"));
  dir.Write("other.html", std::string("page"));
  std::filesystem::create_directory(dir.path() / "sub");
  // The link is a second name for the index, so comparing path texts cannot find it, and neither
  // can a check of the first table file alone.
  ASSERT_TRUE(CreateHardLinkA(dir.Path("link.html").c_str(), dir.Path("PRICE.MDX").c_str(), nullptr));
  const std::vector<std::string> table_files{dir.Path("PRICE.DBF"), dir.Path("PRICE.MDX")};
  for (const std::string name : {"price.dbf", "sub\\..\\PRICE.DBF", "price.mdx", "link.html"}) {
    SCOPED_TRACE(name);
    try {
      platform::RefuseTableFiles(dir.Path(name), table_files);
      ADD_FAILURE() << "not refused";
    } catch (const base::EFCreateError& e) {
      EXPECT_EQ(e.message(),
                "Cannot create file \"" + dir.Path(name) + "\". The file belongs to the table being read");
    }
  }
  // Two names must pass: a file that exists but is not the table's, and one that does not exist
  // yet.
  EXPECT_NO_THROW(platform::RefuseTableFiles(dir.Path("other.html"), table_files));
  EXPECT_NO_THROW(platform::RefuseTableFiles(dir.Path("new.html"), table_files));
}

}  // namespace
