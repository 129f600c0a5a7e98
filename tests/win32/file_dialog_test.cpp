// The common file dialogs as the generate command uses them, answered by a
// second thread that types into the dialog and presses its buttons.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses without including it.
#include <dlgs.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/win32/win32_file_dialog.h"
#include "tests/support/scratch_dir.h"

namespace {

using platform::Win32FileDialog;

BOOL CALLBACK KeepIfOwnDialog(HWND window, LPARAM found) {
  char cls[16] = {};
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  GetClassNameA(window, cls, sizeof cls);
  if (pid != GetCurrentProcessId() || std::string(cls) != "#32770" || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// A visible dialog of this process: tests run side by side on one desktop.
HWND OwnDialog() {
  HWND found = nullptr;
  EnumWindows(KeepIfOwnDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Waits for the dialog, types `name` (unless empty) and presses OK, or Cancel
// when `name` is empty.
class Answerer {
 public:
  explicit Answerer(std::string name) : name_(std::move(name)), thread_([this] { Run(); }) {}
  ~Answerer() { thread_.join(); }
  bool found() const { return found_; }

 private:
  void Run() {
    HWND dialog = nullptr;
    for (int i = 0; i < 200 && dialog == nullptr; ++i) {
      dialog = OwnDialog();
      if (dialog == nullptr) Sleep(50);
    }
    if (dialog == nullptr) return;
    found_ = true;
    Sleep(200);
    if (name_.empty()) {
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    SetDlgItemTextA(dialog, cmb13, name_.c_str());
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    // A dialog that stays (it asks something) is cancelled, so no test hangs;
    // Execute then reports false and the test fails.
    for (int i = 0; i < 100 && OwnDialog() != nullptr; ++i) Sleep(50);
    if (HWND still = OwnDialog()) PostMessageA(still, WM_COMMAND, IDCANCEL, 0);
  }

  std::string name_;
  std::atomic<bool> found_{false};
  std::thread thread_;
};

TEST(Win32FileDialog, FlagsAndFilters) {
  const DWORD flags = Win32FileDialog::Flags();
  EXPECT_EQ(flags & (OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER),
            static_cast<DWORD>(OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER));
  EXPECT_EQ(flags & (OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_ALLOWMULTISELECT), 0u);
  EXPECT_EQ(Win32FileDialog::ApiFilter(platform::kOpenFilter),
            std::string("*.db\0*.db\0*.dbf\0*.dbf\0*.dbf & *.db\0*.dbf;*.db\0\0", 47));
  EXPECT_EQ(Win32FileDialog::ApiFilter(platform::kSaveFilter), std::string("*.html\0*.html\0\0", 15));
}

TEST(Win32FileDialog, ATypedNameGetsTheDefaultExtensionAndNeedNotExist) {
  testing_support::ScratchDir dir;
  Win32FileDialog open(Win32FileDialog::Kind::kOpen, platform::kOpenFilter, "db", nullptr, nullptr);
  bool confirmed = false;
  {
    Answerer answer(dir.Path("missing"));
    confirmed = open.Execute();
    ASSERT_TRUE(answer.found()) << "no dialog showed";
  }
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(open.FileName, dir.Path("missing.db"));
  EXPECT_EQ(open.FilterIndex, 1);
}

TEST(Win32FileDialog, CancelKeepsNameAndFilter) {
  Win32FileDialog open(Win32FileDialog::Kind::kOpen, platform::kOpenFilter, "db", nullptr, nullptr);
  open.FileName = "C:\\tables\\a.db";
  open.FilterIndex = 3;
  bool confirmed = true;
  {
    Answerer answer("");
    confirmed = open.Execute();
    ASSERT_TRUE(answer.found());
  }
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(open.FileName, "C:\\tables\\a.db");
  EXPECT_EQ(open.FilterIndex, 3);
}

// A name longer than the 260-character buffer is cut, never overrun.
TEST(Win32FileDialog, ALongRememberedNameIsCutToTheBuffer) {
  Win32FileDialog open(Win32FileDialog::Kind::kOpen, platform::kOpenFilter, "db", nullptr, nullptr);
  open.FileName = "C:\\" + std::string(400, 'a') + ".db";
  const std::string before = open.FileName;
  {
    Answerer answer("");
    EXPECT_FALSE(open.Execute());
  }
  EXPECT_EQ(open.FileName, before);
}

}  // namespace
