// A table cut short by another program while a page of it is being made, down
// both roads (the window's, which holds the page, and the command line's,
// which streams it into a temporary file): the command fails with the engine's
// report, the former page stays as it was and no temporary is left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "page/generate_command.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_dialog.h"

namespace {

using testing_support::ScratchDir;
using testing_support::ScriptedDialog;

class NoRegional : public ports::RegionalSettingsSource {
 public:
  ports::RegionalSettings Read() const override { return {}; }
};

// The engine's table, whose walk runs `cut` (the other program) before a
// given record: at a moment that no race decides.
class CutAtRecord : public engine::TableSource {
 public:
  CutAtRecord(std::unique_ptr<engine::TableSource> inner, std::function<void()> cut, int at)
      : inner_(std::move(inner)), cut_(std::move(cut)), at_(at) {}
  const std::vector<engine::Column>& columns() const override { return inner_->columns(); }
  const std::vector<engine::IndexDescription>& indexes() const override { return inner_->indexes(); }
  std::unique_ptr<engine::Cursor> OpenCursor(std::optional<std::size_t> index) override {
    return std::make_unique<Cursor>(inner_->OpenCursor(index), *this);
  }
  std::optional<int64_t> exact_count() override { return inner_->exact_count(); }
  std::optional<int64_t> plain_count() override { return inner_->plain_count(); }

 private:
  class Cursor : public engine::Cursor {
   public:
    Cursor(std::unique_ptr<engine::Cursor> inner, CutAtRecord& table)
        : inner_(std::move(inner)), table_(table) {}
    bool Next() override {
      if (++table_.walked_ == table_.at_) table_.cut_();
      return inner_->Next();
    }
    engine::Value Get(std::size_t column) override { return inner_->Get(column); }

   private:
    std::unique_ptr<engine::Cursor> inner_;
    CutAtRecord& table_;
  };

  std::unique_ptr<engine::TableSource> inner_;
  std::function<void()> cut_;
  int at_;
  int walked_ = 0;
};

std::vector<unsigned char> People(int records) {
  testing_support::DbfBuilder table(0x03, {{"NAME", 'C', 30}, {"CITY", 'C', 30}});
  for (int i = 0; i < records; ++i) table.Record({"name " + std::to_string(i), "city " + std::to_string(i)});
  return table.Build();
}

std::vector<std::string> Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ShrinkingTableRoad, NeitherRoadWritesAPageOfATableCutShortWhileItWasRead) {
  using Generate = std::function<void(page::GenerateComponents&)>;
  struct Road {
    const char* name;
    Generate generate;
    std::size_t files_at_the_cut;
  };
  const Road roads[] = {
      {"window", [](page::GenerateComponents& c) { page::Button1Click(c, {}); }, 2},
      // Small chunks: the temporary page is there well before the cut.
      {"command line",
       [](page::GenerateComponents& c) {
         page::GenerateStreamed(c, {}, page::OpenPageFile, {.chunk_size = 4096});
       },
       3},
  };
  for (const auto& [road, generate, files_at_the_cut] : roads) {
    SCOPED_TRACE(road);
    ScratchDir dir;
    dir.Write("t.dbf", People(5000));
    dir.Write("page.html", std::string("the former page"));
    const std::string path = dir.Path("t.dbf");
    std::size_t files = 0;
    const auto cut = [&] {
      files = Entries(dir.path()).size();
      EXPECT_EQ(::truncate(path.c_str(), 0), 0);
    };
    table::TTable table("Table1", [&](const std::string& p, engine::TableKind kind) {
      engine::OpenedTable opened = engine::Engine().Open(p, kind);
      opened.source = std::make_unique<CutAtRecord>(std::move(opened.source), cut, 2000);
      return opened;
    });
    ScriptedDialog open({path});
    ScriptedDialog save({dir.Path("page.html")});
    NoRegional regional;
    page::GenerateComponents components{table, open, save, regional};
    try {
      generate(components);
      ADD_FAILURE() << "a page was made";
    } catch (const table::EDBEngineError& e) {
      EXPECT_EQ(e.message(), "File changed while being read.\r\nTable: " + path);
    }
    EXPECT_EQ(files, files_at_the_cut);
    EXPECT_EQ(dir.Read("page.html"), "the former page");
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"page.html", "t.dbf"}));
  }
}

}  // namespace
