/*
 * Plays back queued answers in order, counting every call and leaving FileName as it was whenever
 * it returns false.
 */
#include "tests/support/scripted_dialog.h"

namespace testing_support {

bool ScriptedDialog::Execute() {
  ++executions;
  if (answers_.empty()) return false;
  std::optional<std::string> answer = std::move(answers_.front());
  answers_.pop_front();
  if (!answer) return false;
  FileName = *answer;
  return true;
}

}  // namespace testing_support
