// A file of a table cut short by another program while the engine reads it:
// the read goes on over zeros, the process lives, and the walk ends in the
// engine's report naming the file that changed, never in a result.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/io/byte_source.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/px_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

using engine::TableKind;
using testing_support::Bytes;
using testing_support::DbfBuilder;
using testing_support::ScratchDir;
namespace px = testing_support::px;

// Tables of many pages, so that the walk is far from done when the file goes.
constexpr int kRecords = 3000;

Bytes Text(const std::string& s) { return {s.begin(), s.end()}; }

// NAME C(30) and, with a memo file, NOTE M: record n's memo in block n + 1.
std::map<std::string, Bytes> Dbase(bool memo, bool index) {
  DbfBuilder table(memo ? 0x83 : 0x03,
                   memo ? std::vector<testing_support::DbfField>{{"NAME", 'C', 30}, {"NOTE", 'M', 10}}
                        : std::vector<testing_support::DbfField>{{"NAME", 'C', 30}});
  testing_support::MemoBuilder memos(testing_support::MemoBuilder::Layout::kDbt3, 512);
  std::vector<uint32_t> order;
  for (int i = 0; i < kRecords; ++i) {
    const std::string name = "name " + std::to_string(i);
    if (memo) {
      table.Record({name, std::to_string(memos.Add("memo " + std::to_string(i)))});
    } else {
      table.Record({name});
    }
    order.push_back(static_cast<uint32_t>(kRecords - i));
  }
  if (index) table.TableFlags(0x01);
  std::map<std::string, Bytes> files{{"t.dbf", table.Build()}};
  if (memo) files["t.dbt"] = memos.Build();
  if (index) files["t.mdx"] = testing_support::BuildMdx({{"NAME", "NAME", order}}, 62);
  return files;
}

std::map<std::string, Bytes> Paradox() {
  px::FileSpec spec;
  spec.fields = {{0x01, 30, "Name"}};
  for (int i = 0; i < kRecords; ++i) spec.records.push_back(px::Alpha("name " + std::to_string(i), 30));
  return {{"t.db", px::Build(spec)}};
}

std::map<std::string, Bytes> TextTable() {
  std::string lines;
  for (int i = 0; i < kRecords; ++i) lines += "\"name " + std::to_string(i) + "\"\r\n";
  return {{"t.txt", Text(lines)}, {"t.sch", Text("[T]\r\nFILETYPE=VARYING\r\nField1=Name,CHAR,30\r\n")}};
}

struct Case {
  const char* what;
  std::map<std::string, Bytes> files;
  std::string table;
  TableKind kind;
  std::string cut;    // the file cut short
  std::string label;  // how the report names it
  std::optional<std::size_t> index;
};

// Reads every value of the records the cursor gives, `limit` of them at most.
void Walk(engine::TableSource& t, engine::Cursor& c, int limit) {
  for (int n = 0; n < limit && c.Next(); ++n) {
    for (std::size_t col = 0; col < t.columns().size(); ++col) c.Get(col);
  }
}

TEST(ShrinkingFiles, AWalkOverAFileCutShortEndsInTheEnginesReportNamingIt) {
  const Case cases[] = {
      {"dBASE table", Dbase(false, false), "t.dbf", TableKind::kDbase, "t.dbf", "Table", std::nullopt},
      {"dBASE memo file", Dbase(true, false), "t.dbf", TableKind::kDbase, "t.dbt", "File", std::nullopt},
      {"dBASE table in an index order", Dbase(false, true), "t.dbf", TableKind::kDbase, "t.dbf", "Table", 0},
      {"Paradox table", Paradox(), "t.db", TableKind::kParadox, "t.db", "Table", std::nullopt},
      {"text table", TextTable(), "t.txt", TableKind::kText, "t.txt", "Table", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    for (const auto& [name, bytes] : c.files) dir.Write(name, bytes);
    auto table = engine::Engine().OpenTable(dir.Path(c.table), c.kind);
    auto cursor = table->OpenCursor(c.index);
    Walk(*table, *cursor, 10);
    ASSERT_EQ(::truncate(dir.Path(c.cut).c_str(), 0), 0);
    try {
      Walk(*table, *cursor, kRecords);
      ADD_FAILURE() << "the walk ended as if nothing had changed";
    } catch (const engine::FileChanged& e) {
      EXPECT_EQ(e.status(), engine::status::kCorruptFile);
      EXPECT_EQ(e.texts(), (std::vector<std::string>{"File changed while being read.",
                                                     c.label + ": " + dir.Path(c.cut)}));
      EXPECT_EQ(e.paths(), std::vector<std::string>{dir.Path(c.cut)});
    }
  }
}

TEST(ShrinkingFiles, AnIndexOrCountReadAfterTheCutIsNoResultEither) {
  ScratchDir dir;
  for (const auto& [name, bytes] : Dbase(false, true)) dir.Write(name, bytes);
  auto table = engine::Engine().OpenTable(dir.Path("t.dbf"), engine::TableKind::kDbase);
  // The tag's tree read over zeros would pass for damage: the cut is told instead.
  ASSERT_EQ(::truncate(dir.Path("t.mdx").c_str(), 0), 0);
  EXPECT_THROW(table->OpenCursor(0), engine::FileChanged);
  ASSERT_EQ(::truncate(dir.Path("t.dbf").c_str(), 0), 0);
  EXPECT_THROW(table->exact_count(), engine::FileChanged);
}

// A fault in memory the engine did not map is none of its business: it goes to
// the handler that was there before, or ends the process as it always did.
void FaultOutsideTheEngine(const std::string& dir) {
  const std::string own = dir + "/own";
  const std::string mapped = dir + "/mapped";
  for (const std::string& path : {own, mapped}) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::ftruncate(fd, 1 << 16) != 0) _exit(10);
    ::close(fd);
  }
  auto kept = engine::io::MapFile(mapped, false);  // sets the engine's handler up
  const int fd = ::open(own.c_str(), O_RDONLY);
  auto* p = static_cast<volatile const char*>(::mmap(nullptr, 1 << 16, PROT_READ, MAP_PRIVATE, fd, 0));
  if (p == MAP_FAILED || ::truncate(own.c_str(), 0) != 0) _exit(11);
  (void)p[100];
  _exit(0);  // survived: wrong
}

void PassedOn(int) { _exit(3); }

TEST(ShrinkingFiles, FaultsOutsideTheEnginesMappingsGoWhereTheyWentBefore) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScratchDir dir;
  dir.Write("some.dbf", std::string(100, 'x'));
  // Any end but a clean one: the default ends it by SIGBUS, a sanitizer's own
  // handler (the one before ours there) by SIGABRT.
  const auto ended = [](int status) { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; };
  EXPECT_EXIT(FaultOutsideTheEngine(dir.path().string()), ended, "");
  EXPECT_EXIT(
      {
        struct sigaction before {};
        before.sa_handler = PassedOn;
        sigemptyset(&before.sa_mask);
        sigaction(SIGBUS, &before, nullptr);
        FaultOutsideTheEngine(dir.path().string());
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EXIT(
      {
        auto kept = engine::io::MapFile(dir.Path("some.dbf"), false);
        kill(getpid(), SIGBUS);
        _exit(0);
      },
      ended, "");
}

}  // namespace
