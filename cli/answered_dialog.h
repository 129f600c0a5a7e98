// A file dialog whose user is the command line: it confirms the one path it
// was given, once.
#pragma once

#include <optional>
#include <string>

#include "platform/ports/file_dialog.h"

namespace cli {

class AnsweredDialog : public ports::FileDialog {
 public:
  void Answer(std::string path) { answer_ = std::move(path); }
  bool Execute() override {
    if (!answer_) return false;
    FileName = std::move(*answer_);
    answer_.reset();
    return true;
  }

 private:
  std::optional<std::string> answer_;
};

}  // namespace cli
