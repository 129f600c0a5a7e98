// The window's road holds the whole page in memory: a page too large to hold
// fails with a message, never a crash, and the memory is free again after.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/exception.h"
#include "page/generate_command.h"
#include "tests/support/blank_table.h"
#include "tests/support/memory_limit.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_dialog.h"

namespace {

using testing_support::ScratchDir;
using testing_support::ScriptedDialog;

class PlainRegional : public ports::RegionalSettingsSource {
 public:
  ports::RegionalSettings Read() const override { return {}; }
};

TEST(HeldPage, APageTooLargeToHoldFailsWithAMessage) {
  if (testing_support::kUnderAddressSanitizer) GTEST_SKIP() << "the sanitizer's own memory needs no limit";
  ScratchDir dir;
  // Gigabytes of page from a sparse table of two thousand fields.
  testing_support::WriteBlankDbf(dir.Path("wide.dbf"), 2000, 20000);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 1;
    try {
      table::TTable table("Table1");
      ScriptedDialog open;
      ScriptedDialog save;
      open.Answer(dir.Path("wide.dbf"));
      save.Answer(dir.Path("wide.html"));
      PlainRegional regional;
      page::GenerateComponents components{table, open, save, regional};
      if (!testing_support::LimitMemoryTo(std::size_t{256} << 20)) ::_exit(5);
      page::Button1Click(components, {});
    } catch (const base::Exception& e) {
      code = e.message() == "Out of memory" ? 0 : 2;
      // Free again: the page's memory went with the command.
      if (code == 0 && std::string(std::size_t{64} << 20, 'x').size() != std::size_t{64} << 20) code = 3;
    } catch (...) {
      code = 4;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1: no error, 2: another message, 3: memory not freed, 4: another exception, 5: no limit";
  EXPECT_FALSE(std::filesystem::exists(dir.Path("wide.html")));
}

}  // namespace
