// The engine error that a piece of a test throws, for tests that check its
// status and texts; a test failure when it throws none.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "engine/engine_error.h"

namespace testing_support {

inline engine::EngineError Thrown(const std::function<void()>& f) {
  try {
    f();
  } catch (const engine::EngineError& e) {
    return e;
  }
  ADD_FAILURE() << "no engine error";
  return engine::EngineError(0, {});
}

}  // namespace testing_support
