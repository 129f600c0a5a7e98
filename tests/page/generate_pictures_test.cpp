// Pictures of a page composed in runs on several threads: the same page and
// the same files, each written by the run that composes its cell, as one
// walk writes them, in the table's order and in an index's.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "page/generate_command.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/default_regional.h"
#include "tests/support/recording_stream.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_dialog.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScratchDir;

// A PNG's signature and header chunk are all the sniffing reads.
std::string Png(int n) { return std::string("\x89PNG\r\n\x1A\n", 8) + "picture " + std::to_string(n); }

// What one generation leaves behind: the page text and the picture files, held so that two
// generations can be compared whole.
struct Written {
  std::string page;
  // Keyed by bare file name, without the folder, so results made under different bases compare
  // equal; the map also hides the unspecified order of a directory listing.
  std::map<std::string, std::string> files;
};

// Generates the page of t.dbf in memory while its pictures go to disk under `base`, then reads
// both back. Each call needs its own base, or files of an earlier call would be counted too.
Written Compose(const ScratchDir& dir, const std::string& base, const page::PageThreads& threads,
                const std::string& index) {
  table::TTable t("Table1");
  engine::OpenOptions options;
  options.blob_bytes = true;
  t.SetOpenOptions(options);
  t.SetIndexName(index);
  testing_support::ScriptedDialog open({dir.Path("t.dbf")});
  // The answer never becomes a path, since the stream opener below ignores its argument.
  testing_support::ScriptedDialog save({std::string("any")});
  testing_support::DefaultRegional regional;
  page::GenerateComponents c{t, open, save, regional};
  std::vector<std::string> chunks;
  bool committed = false;
  page::GenerateStreamed(c, {},
                         [&](const std::string&) {
                           return std::make_unique<testing_support::RecordingStream>(chunks, committed);
                         },
                         {.threads = threads, .pictures_base = dir.Path(base)});
  Written w;
  for (const std::string& chunk : chunks) w.page += chunk;
  // The iterator throws if the folder does not exist, so the table must yield at least one
  // picture.
  for (const auto& entry : fs::directory_iterator(dir.Path(base + "_files"))) {
    w.files[entry.path().filename().string()] = dir.Read(base + "_files/" + entry.path().filename().string());
  }
  return w;
}

TEST(GeneratePictures, RunsOnSeveralThreadsWriteThePicturesOfOneWalk) {
  ScratchDir dir;
  testing_support::MemoBuilder memo(testing_support::MemoBuilder::Layout::kFpt, 64);
  testing_support::DbfBuilder b(0xF5, {{"N", 'C', 4}, {"PIC", 'G', 10}});
  std::vector<uint32_t> backwards;
  constexpr int kRecords = 60;
  for (int i = 0; i < kRecords; ++i) {
    // Deleted records leave places without a row; some cells hold no picture.
    const std::string pointer = i % 7 == 3 ? "" : std::to_string(memo.Add(i % 5 == 1 ? "text" : Png(i)));
    b.Record({std::to_string(i), pointer}, i % 11 == 4);
    // Record numbers count from 1 and go in at the front, giving 60, 59, ... 1.
    backwards.insert(backwards.begin(), static_cast<uint32_t>(i + 1));
  }
  dir.Write("t.dbf", b.TableFlags(0x01).Build());
  dir.Write("t.fpt", memo.Build());
  dir.Write("t.cdx", testing_support::BuildCdx({{"DOWN", "N", backwards}}));
  for (const char* index : {"", "down"}) {
    SCOPED_TRACE(index);
    const Written one = Compose(dir, std::string("one") + index, {}, index);
    // Of 60 records 9 have no pointer, 11 more hold text and 4 more are deleted, which leaves 36
    // pictures.
    ASSERT_GT(one.files.size(), 30u);
    for (const page::RunShape& shape : {page::RunShape{1, 0}, page::RunShape{200, 0}}) {
      const std::string base = "many" + std::string(index) + std::to_string(shape.run_bytes);
      const Written many = Compose(dir, base, {.most = 4, .shape = shape}, index);
      std::string page = many.page;
      // The page names its picture folder, so the bases must be made alike first:
      // "manydown200_files" becomes "onedown_files". The loop ends because the replacement no
      // longer contains the text searched for.
      for (std::size_t at; (at = page.find(base + "_files")) != std::string::npos;) {
        page.replace(at, base.size(), std::string("one") + index);
      }
      EXPECT_TRUE(page == one.page);
      EXPECT_TRUE(many.files == one.files);
    }
  }
}

}  // namespace
