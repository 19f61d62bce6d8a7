#include "main_thread_check.h"

#include <gtest/gtest.h>

#include <thread>

#include "foundation/main_thread.h"

namespace test_support {

void ExpectMainThreadOnly(const std::string& caller, const std::function<void()>& use) {
  // The child re-runs the test from the start, so no thread of the parent is copied mid-work.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  use();
  const auto onAnotherThread = [&use] { std::thread(use).join(); };
  if (kMainThreadChecked) {
    EXPECT_DEATH(onAnotherThread(), caller + ".*used from another thread") << caller;
  } else {
    onAnotherThread();
  }
}

}  // namespace test_support
