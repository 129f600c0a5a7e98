// A file dialog that answers from a script: each Execute takes the next answer,
// a path to confirm or nullopt to cancel; an exhausted script cancels.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "platform/ports/file_dialog.h"

namespace testing_support {

class ScriptedDialog : public ports::FileDialog {
 public:
  ScriptedDialog() = default;
  explicit ScriptedDialog(std::deque<std::optional<std::string>> answers) : answers_(std::move(answers)) {}

  void Answer(std::optional<std::string> answer) { answers_.push_back(std::move(answer)); }
  bool Execute() override;

  int executions = 0;

 private:
  std::deque<std::optional<std::string>> answers_;
};

}  // namespace testing_support
