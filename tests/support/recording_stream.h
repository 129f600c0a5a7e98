// A page stream that records the chunks that reached it, and can fail a
// write or see its own end, for the tests of the streamed generate command.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/exception.h"
#include "page/generate_command.h"

namespace testing_support {

class RecordingStream : public page::PageStream {
 public:
  // The write of chunk number `fail_at` (from 0) fails; -1: none does.
  RecordingStream(std::vector<std::string>& chunks, bool& committed, int fail_at = -1)
      : chunks_(chunks), committed_(committed), fail_at_(fail_at) {}
  void Write(std::string_view chunk) override {
    if (static_cast<int>(chunks_.size()) == fail_at_) throw base::EWriteError();
    chunks_.emplace_back(chunk);
  }
  void Commit() override { committed_ = true; }

 private:
  std::vector<std::string>& chunks_;
  bool& committed_;
  int fail_at_;
};

}  // namespace testing_support
