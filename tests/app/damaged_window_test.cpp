// Damaged tables through the window: each generate run shows the engine's
// message in the error box and writes no page, the edits keep what was typed,
// and the same window then makes the page of the sound table.
#include <gtest/gtest.h>

#include <QTest>
#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/tlumtabra.h"
#include "tests/app/test_app.h"
#include "tests/reliability/road.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_dialog.h"

namespace {

using reliability::Bytes;
using reliability::TableFiles;
using testing_support::ReadFile;
using testing_support::RecordingBox;
using testing_support::RecordingShell;
using testing_support::ScratchDir;
using testing_support::ScriptedDialog;
using testing_support::TestApplication;

using namespace reliability::messages;

// "Число записей в таблице равно " in Windows-1251.
const std::string kCountText =
    "\xD7\xE8\xF1\xEB\xEE \xE7\xE0\xEF\xE8\xF1\xE5\xE9 \xE2 \xF2\xE0\xE1\xEB\xE8\xF6\xE5 "
    "\xF0\xE0\xE2\xED\xEE ";

void Put32(Bytes& b, std::size_t at, uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<unsigned char>(v >> (8 * i));
}

std::function<void(TableFiles&)> Cut(const std::string& file, std::size_t size) {
  return [file, size](TableFiles& t) { t.files.at(file).resize(size); };
}

struct Case {
  const char* what;
  std::function<TableFiles()> fixture;
  std::function<void(TableFiles&)> damage;
  std::string sort;        // LE14: an index order, so the damage in an index is met
  std::string first_line;  // of the message
  std::string named;       // the file the message names, after "Table: " or "File: "
  std::size_t records;     // of the sound table
};

// Offsets in the fixtures (tests/reliability/road.h): t.mdx has its tag header
// at 2048 and an inner root at page 10; f.cdx has its first leaf at 2048; T.DB
// and T.X02 have their third block at 4096.
const Case kCases[] = {
    {"dbf cut inside its header", reliability::DbaseFixture, Cut("t.dbf", 31), "", kHeader, "Table: t.dbf",
     3},
    {"db empty", reliability::ParadoxFixture, Cut("T.DB", 0), "", kHeader, "Table: T.DB", 5},
    {"db record size not the fields' sum", reliability::ParadoxFixture,
     [](TableFiles& t) { t.files.at("T.DB").at(0) = 24; }, "", kHeader, "Table: T.DB", 5},
    {"db chain cycles back to the first block", reliability::ParadoxFixture,
     [](TableFiles& t) { t.files.at("T.DB").at(4096) = 1; }, "", kFile, "Table: T.DB", 5},
    {"mdx root pointing at itself", reliability::DbaseFixture,
     [](TableFiles& t) { Put32(t.files.at("t.mdx"), 5120 + 8, 10); }, "NAME", kIndex, "File: t.mdx", 3},
    {"mdx root pointing at its tag header", reliability::DbaseFixture,
     [](TableFiles& t) { Put32(t.files.at("t.mdx"), 2048, 4); }, "NAME", kIndex, "File: t.mdx", 3},
    {"dbf cut after its first record, index asked", reliability::DbaseFixture, Cut("t.dbf", 153), "NAME",
     kStale, "File: t.mdx", 3},
    {"cdx leaf whose right sibling is itself", reliability::FoxFixture,
     [](TableFiles& t) { Put32(t.files.at("f.cdx"), 2048 + 8, 2048); }, "NAME", kIndex, "File: f.cdx", 3},
    {"x02 chain cycles", reliability::ParadoxFixture, [](TableFiles& t) { t.files.at("T.X02").at(4096) = 1; },
     "Name", kIndex, "File: T.X02", 5},
};

// The window with scripted dialogs and recorded boxes, all edits filled in.
struct Window {
  Window(std::deque<std::optional<std::string>> tables, const std::string& page, const std::string& sort)
      : open(std::move(tables)), save({page}) {
    TestApplication().SetErrorBox(&errors);
    form.SetPorts({.open_dialog = &open, .save_dialog = &save, .box = &boxes, .shell = &shell});
    form.show();
    for (std::size_t i = 0; i < edits.size(); ++i) edits[i]->setText(Typed(i, sort));
  }
  ~Window() { TestApplication().SetErrorBox(nullptr); }

  static QString Typed(std::size_t i, const std::string& sort) {
    return i == page::kSortEdit ? QString::fromStdString(sort) : QString("edit %1").arg(i + 1);
  }
  void Generate() { QTest::mouseClick(form.Button1, Qt::LeftButton); }
  void View() { QTest::mouseClick(form.Button2, Qt::LeftButton); }

  ScriptedDialog open;
  ScriptedDialog save;
  RecordingBox boxes, errors;
  RecordingShell shell;
  TLumtabra form;
  const std::array<app::LabeledEdit*, 15> edits = form.Edits();
};

TEST(DamagedWindow, EachDamageShowsItsMessageAndTheWindowMakesTheNextPage) {
  TestApplication();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir damaged_dir, sound_dir, out_dir;
    const TableFiles sound = c.fixture();
    TableFiles damaged = sound;
    c.damage(damaged);
    reliability::WriteAll(damaged_dir, damaged);
    reliability::WriteAll(sound_dir, sound);
    const std::string page = out_dir.Path("page.html");
    Window w({damaged_dir.Path(damaged.table), sound_dir.Path(sound.table)}, page, c.sort);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form));

    w.Generate();
    ASSERT_EQ(w.errors.shown.size(), 1u);
    const std::string& text = w.errors.shown[0].text;
    EXPECT_EQ(reliability::FirstLine(text), c.first_line) << text;
    // Each text of the report on its own line; the last one ends in a letter
    // of the path, so the box adds its full stop.
    const auto colon = c.named.find(": ") + 2;
    EXPECT_EQ(text, c.first_line + "\r\n" + c.named.substr(0, colon) +
                        damaged_dir.Path(c.named.substr(colon)) + ".");
    EXPECT_EQ(w.errors.shown[0].caption, "Lumtabra");
    EXPECT_EQ(w.errors.shown[0].icon, ports::MessageIcon::kError);
    EXPECT_EQ(w.save.executions, 0) << "the save dialog comes only after a whole page";
    EXPECT_FALSE(std::filesystem::exists(page));
    for (std::size_t i = 0; i < w.edits.size(); ++i) EXPECT_EQ(w.edits[i]->text(), Window::Typed(i, c.sort));
    EXPECT_TRUE(w.form.isVisible());
    EXPECT_TRUE(w.form.isEnabled());
    EXPECT_FALSE(w.form.Button1->isDown());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    w.Generate();
    w.View();
    ASSERT_EQ(w.errors.shown.size(), 1u) << w.errors.shown.back().text;
    const std::string bytes = ReadFile(page);
    EXPECT_NE(bytes.find("<title>edit 2</title>"), std::string::npos) << bytes;
    ASSERT_EQ(w.boxes.shown.size(), 1u);
    EXPECT_EQ(w.boxes.shown[0].text, kCountText + std::to_string(c.records));
    EXPECT_EQ(w.shell.opened, std::vector<std::string>{page});
  }
}

// Random damage of every kind: the run either shows an error of ours or saves
// its page, never both, and the window goes on to the sound table's page.
TEST(DamagedWindow, MutatedTablesEndInAMessageOrAPage) {
  TestApplication();
  std::mt19937 rng(19);
  const struct {
    TableFiles (*fixture)();
    const char* sort;
  } fixtures[] = {{reliability::DbaseFixture, "NAME"},
                  {reliability::FoxFixture, "NAME"},
                  {reliability::ParadoxFixture, "Name"}};
  for (int round = 0; round < 40; ++round) {
    for (const auto& f : fixtures) {
      const TableFiles sound = f.fixture();
      TableFiles damaged = sound;
      auto file = damaged.files.begin();
      std::advance(file, std::uniform_int_distribution<std::size_t>(0, damaged.files.size() - 1)(rng));
      reliability::Mutate(file->second, rng);
      SCOPED_TRACE(std::string(file->first) + ", round " + std::to_string(round));
      ScratchDir damaged_dir, sound_dir, out_dir;
      reliability::WriteAll(damaged_dir, damaged);
      reliability::WriteAll(sound_dir, sound);
      const std::string damaged_page = out_dir.Path("damaged.html");
      const std::string page = out_dir.Path("page.html");
      Window w({damaged_dir.Path(damaged.table), sound_dir.Path(sound.table)}, damaged_page, f.sort);
      w.save.Answer(page);

      w.Generate();
      const bool failed = !w.errors.shown.empty();
      if (failed) {
        ASSERT_EQ(w.errors.shown.size(), 1u);
        const std::string& text = w.errors.shown[0].text;
        EXPECT_FALSE(text.empty());
        EXPECT_NE(text, "Unknown exception.");
        EXPECT_EQ(w.save.executions, 0) << text;
        EXPECT_FALSE(std::filesystem::exists(damaged_page)) << text;
      } else {
        EXPECT_EQ(w.save.executions, 1);
        EXPECT_TRUE(std::filesystem::exists(damaged_page));
      }
      for (std::size_t i = 0; i < w.edits.size(); ++i)
        EXPECT_EQ(w.edits[i]->text(), Window::Typed(i, f.sort));
      w.Generate();
      ASSERT_EQ(w.errors.shown.size(), failed ? 1u : 0u) << w.errors.shown.back().text;
      // A failed run left its save answer queued, so the sound page takes it.
      EXPECT_NE(ReadFile(failed ? damaged_page : page).find("<title>edit 2</title>"), std::string::npos);
    }
  }
}

}  // namespace
