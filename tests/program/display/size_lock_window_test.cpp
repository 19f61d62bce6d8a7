// The window's size lock ("IsLockWindowSize" in the configuration) as the window manager sees it
// (under openbox, run by tests/app/display/run_display_test.sh): a locked window is offered
// neither resizing nor maximising, and a request to maximise it leaves it as it is; an unlocked
// one is offered both.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/program/display/demo_data_folder.h"
#include "tests/program/display/x_window_harness.h"
#include "tests/support/patience.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTitle = "Velmora!";

bool Has(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

struct SLockCase {
  const char* name;
  bool locked;
};

class SizeLockWindow : public testing::TestWithParam<SLockCase> {};

}  // namespace

TEST_P(SizeLockWindow, WindowManagerOffersWhatTheLockAllows) {
  test_support::CTemporaryFolder folder;
  const fs::path userData = folder.Path() / "UserData";
  fs::create_directories(userData);
  {
    // A configuration of the program's own making, the lock set as the case says.
    display_test::CChild headless(
        {"--headless", "--frames", "1", "--data", kDemoData, "--user-data", userData.string()});
    ASSERT_EQ(headless.WaitForExit(display_test::kPatience), 0);
    std::ifstream in(userData / "Config.ini", std::ios::binary);
    std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string locked = "IsLockWindowSize\t= true";
    const size_t at = config.find(locked);
    ASSERT_NE(at, std::string::npos);
    if (!GetParam().locked) config.replace(at, locked.size(), "IsLockWindowSize\t= false");
    std::ofstream(userData / "Config.ini", std::ios::binary | std::ios::trunc) << config;
  }
  display_test::CXScreen x;
  ASSERT_TRUE(x.IsOpen());
  // The window is shown before the start-up check, the lock applied after it, as the first frame
  // is drawn: the frames the program writes tell the test when the lock stands.
  const fs::path frames = folder.Path() / "frames";
  fs::create_directories(frames);
  display_test::CChild program(
      {"--data", kDemoData, "--user-data", userData.string(), "--capture", frames.string()});
  ASSERT_TRUE(program.Started());
  display_test::CXScreen::WindowId window = x.WaitForWindow(kTitle);
  ASSERT_NE(window, 0u);
  test_support::CPatience firstFrame(2 * display_test::kPatience);
  while (display_test::LastFrame(frames.string()).empty() && firstFrame.Lasts())
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_FALSE(display_test::LastFrame(frames.string()).empty()) << "no frame was drawn";
  // The window manager says what it offers once it has read the hints the lock wrote. The window
  // found first may be the previous case's, which the server tears down only when it notices that
  // program has gone: while nothing is offered, the window is looked up again.
  std::vector<std::string> actions;
  test_support::CPatience waiting(display_test::kPatience);
  for (;;) {
    actions = x.AllowedActions(window);
    if (actions.empty()) {
      if (const display_test::CXScreen::WindowId again = x.WaitForWindow(kTitle)) window = again;
      actions = x.AllowedActions(window);
    }
    const bool settled =
        !actions.empty() && Has(actions, "_NET_WM_ACTION_RESIZE") == !GetParam().locked;
    if (settled || !waiting.Lasts()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(actions.empty()) << "the window manager offers nothing";
  EXPECT_EQ(Has(actions, "_NET_WM_ACTION_RESIZE"), !GetParam().locked);
  EXPECT_EQ(Has(actions, "_NET_WM_ACTION_MAXIMIZE_HORZ"), !GetParam().locked);
  EXPECT_EQ(Has(actions, "_NET_WM_ACTION_MAXIMIZE_VERT"), !GetParam().locked);
  if (GetParam().locked) {
    int width = 0, height = 0;
    ASSERT_TRUE(x.GetSize(window, width, height));
    x.RequestMaximise(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int afterWidth = 0, afterHeight = 0;
    ASSERT_TRUE(x.GetSize(window, afterWidth, afterHeight));
    EXPECT_EQ(afterWidth, width);
    EXPECT_EQ(afterHeight, height);
  }
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(display_test::kPatience), 0);
}

INSTANTIATE_TEST_SUITE_P(Lock, SizeLockWindow,
                         testing::Values(SLockCase{"Locked", true}, SLockCase{"Unlocked", false}),
                         [](const testing::TestParamInfo<SLockCase>& info) {
                           return std::string(info.param.name);
                         });
