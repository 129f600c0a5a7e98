// Every corpus table composed on several threads, its runs as small as one
// record so that even the smallest table is cut: the page of one thread, byte
// for byte, or its error, on the default road (streamed as the command line
// writes it and held as the window does) and on the UTF-8 road with memo
// texts; the encrypted table whose password is known is read with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/exception.h"
#include "base/worker_pool.h"
#include "page/generate_command.h"
#include "tests/support/default_regional.h"
#include "tests/support/px_builder.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_dialog.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CorpusDir;
using testing_support::DefaultRegional;
using testing_support::ScriptedDialog;

class StringStream : public page::PageStream {
 public:
  explicit StringStream(std::string& page) : page_(page) {}
  void Write(std::string_view chunk) override { page_ += chunk; }
  void Commit() override {}

 private:
  std::string& page_;
};

// The page's road: streamed as the command line writes it, or held as the
// window does (the default page only).
struct Road {
  bool utf8_memo = false;
  bool held = false;
};

std::string PageOf(const std::string& path, const Road& road, const page::PageThreads& threads) {
  table::TTable t("Table1");
  engine::OpenOptions options;
  if (path.ends_with("peer-made/px_encrypted.db")) options = testing_support::px::WithPassword("secret");
  if (road.utf8_memo) {
    options.text_encoding = base::TextEncoding::kUtf8;
    options.memo_texts = true;
  }
  t.SetOpenOptions(options);
  const DefaultRegional regional;
  ScriptedDialog open({path});
  ScriptedDialog save({std::string("page.html")});
  page::GenerateComponents c{t, open, save, regional};
  std::string page;
  try {
    if (road.held) {
      page::GenerateWith(
          c, {}, [&](const page::PageLines& lines, const std::string&) { page = lines.bytes(); }, threads);
    } else {
      page::GenerateStreamed(
          c, {}, [&](const std::string&) { return std::make_unique<StringStream>(page); },
          {.chunk_size = 512,
           .encoding = road.utf8_memo ? page::PageEncoding::kUtf8 : page::PageEncoding::kWindows1251,
           .threads = threads});
    }
  } catch (const base::Exception& e) {
    page += "\nerror: " + e.message();
  }
  return page;
}

std::vector<std::string> CorpusTables() {
  std::vector<std::string> tables;
  for (const auto& entry : fs::recursive_directory_iterator(CorpusDir())) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
    if (ext == ".db" || ext == ".dbf") tables.push_back(entry.path().string());
  }
  std::sort(tables.begin(), tables.end());
  return tables;
}

// One test per road, so that the roads run at once.
class CorpusRuns : public ::testing::TestWithParam<Road> {};

TEST_P(CorpusRuns, EveryTablesPageIsThatOfOneThread) {
  if (CorpusDir().empty()) GTEST_SKIP() << testing_support::NoCorpus();
  const Road road = GetParam();
  const std::vector<std::string> tables = CorpusTables();
  ASSERT_GT(tables.size(), 250u);
  const std::size_t cores = std::max<std::size_t>(base::ProcessorCores(), 2);
  // Runs of one record on two threads and on all, of a few records on four.
  const page::PageThreads cuts[] = {
      {.most = 2, .shape = {1, 0}}, {.most = cores, .shape = {1, 0}}, {.most = 4, .shape = {300, 0}}};
  bool encrypted_read = false;
  for (const std::string& path : tables) {
    // The window's page is the command line's.
    const std::string one = PageOf(path, {road.utf8_memo, false}, {});
    if (road.held) {
      EXPECT_TRUE(PageOf(path, road, {}) == one) << path;
    }
    const std::filesystem::path file(path);
    if (file.filename() == "px_encrypted.db" && file.parent_path().filename() == "peer-made")
      encrypted_read = one.find("hidden text") != std::string::npos;
    for (const page::PageThreads& threads : cuts) {
      EXPECT_TRUE(PageOf(path, road, threads) == one)
          << path << ", " << threads.most << " threads, runs of " << threads.shape.run_bytes << " bytes";
    }
  }
  // The encrypted table opened with its password: a page of its records.
  EXPECT_TRUE(encrypted_read);
}

INSTANTIATE_TEST_SUITE_P(Roads, CorpusRuns,
                         ::testing::Values(Road{false, false}, Road{false, true}, Road{true, false}),
                         [](const auto& info) {
                           return std::string(info.param.utf8_memo ? "Utf8Memo" : "Default") +
                                  (info.param.held ? "Held" : "Streamed");
                         });

}  // namespace
