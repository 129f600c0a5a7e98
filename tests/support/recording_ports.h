// Ports that record what the commands ask of them instead of showing or
// opening anything, for the tests of both windows.
#pragma once

#include <string>
#include <vector>

#include "platform/ports/message_box.h"
#include "platform/ports/shell_open.h"

namespace testing_support {

struct ShownBox {
  std::string text;
  std::string caption;
  ports::MessageIcon icon;
};

class RecordingBox : public ports::MessageBox {
 public:
  void Show(const std::string& text, const std::string& caption, ports::MessageIcon icon) override {
    shown.push_back({text, caption, icon});
  }
  std::vector<ShownBox> shown;
};

class RecordingShell : public ports::ShellOpen {
 public:
  void Open(const std::string& path) override { opened.push_back(path); }
  std::vector<std::string> opened;
};

}  // namespace testing_support
