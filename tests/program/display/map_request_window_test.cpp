// The program velmora on an X server of the test's own whose window manager leaves map requests
// unanswered, as one that is still starting may when the game starts with the desktop: the game
// asks again until its window shows, and while it does not show the game runs on, so the end of
// the session (SIGTERM) still ends it and saves the player's data.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "tests/program/display/demo_data_folder.h"
#include "tests/program/display/x_window_harness.h"
#include "tests/support/patience.h"
#include "tests/support/rename_counter.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

struct SMapCase {
  const char* name;
  // The map requests the window manager leaves unanswered before it answers.
  int dropped;
};

class MapRequestWindow : public testing::TestWithParam<SMapCase> {};

// True once the window manager has had at least `count` map requests, within kPatience.
bool WaitForRequests(const display_test::CForgetfulWindowManager& manager, int count) {
  test_support::CPatience waiting(display_test::kPatience);
  while (manager.Requests() < count) {
    if (!waiting.Lasts()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace

// The first request lost, the window shows at a later one; none answered, the game never shows
// but still ends at SIGTERM with code 0, the configuration and the share variables written once.
TEST_P(MapRequestWindow, UnansweredMapRequestsNeitherKeepTheWindowHiddenNorStopTheGame) {
  const SMapCase& mapCase = GetParam();
  test_support::CTemporaryFolder folder;
  const fs::path userData = folder.Path() / "UserData";
  fs::create_directories(userData);
  test_support::CRenameCounter renames(userData);
  display_test::CPrivateXServer server;
  ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
  display_test::CXScreen x(server.Name().c_str());
  ASSERT_TRUE(x.IsOpen());
  display_test::CForgetfulWindowManager manager(server.Name(), mapCase.dropped);
  ASSERT_TRUE(manager.IsRunning());

  const std::string errors = (folder.Path() / "errors.txt").string();
  std::vector<std::string> settings = display_test::EnvironmentWith({"DISPLAY=" + server.Name()});
  std::vector<char*> environment = display_test::EnvironmentOf(settings);
  display_test::CChild program({"--data", kDemoData, "--user-data", userData.string()},
                               environment.data(), errors);
  ASSERT_TRUE(program.Started());
  ASSERT_NE(x.WaitForWindow("Velmora!"), 0u) << "no window named Velmora!";
  // A request that went unanswered is asked again.
  EXPECT_TRUE(WaitForRequests(manager, 2))
      << "the program asked " << manager.Requests() << " time(s) for its window to show";
  if (mapCase.dropped < 2) {
    EXPECT_NE(x.WaitForShownWindow("Velmora!"), 0u) << "the window never showed";
  }
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(display_test::kPatience), 0) << folder.Read("errors.txt");
  EXPECT_EQ(renames.Count("Share.dat"), 1);
  EXPECT_EQ(renames.Count("Config.ini"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, MapRequestWindow,
    testing::Values(SMapCase{"FirstRequestLost", 1},
                    SMapCase{"NoRequestAnswered", std::numeric_limits<int>::max()}),
    [](const testing::TestParamInfo<SMapCase>& info) { return std::string(info.param.name); });
