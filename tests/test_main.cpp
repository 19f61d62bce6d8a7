// The main of every test program. The headless backend is in force before the first test, so
// a test that installs nothing still runs on the virtual clock and answers its boxes from the
// recorder instead of printing them.

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  platform::headless::InstallHeadless();
  return RUN_ALL_TESTS();
}
