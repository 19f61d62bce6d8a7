// The program velmora in its real window during the start-up check, which shows its findings in
// the window and pauses on them before the game begins (run by
// tests/app/display/run_display_test.sh). Here the sound device does not start (a driver that does
// not exist), and the check stands three seconds on that warning, as it does on a player's computer
// whose sound fails.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/program/display/demo_data_folder.h"
#include "tests/program/display/x_window_harness.h"
#include "tests/support/rename_counter.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The setting that keeps the sound device from starting.
const char* const kNoSoundDevice = "SDL_AUDIODRIVER=no-such-driver";

}  // namespace

// SIGTERM while the check pauses, 0.3 s or 1.5 s after the window showed (the check begins then),
// ends the run within 1.5 s as the end of the session does: code 0, the configuration and the
// share variables written once each.
TEST(StartupCheckWindow, SigtermDuringTheCheckEndsTheRunAtOnce) {
  display_test::CXScreen x;
  ASSERT_TRUE(x.IsOpen());
  for (const milliseconds after : {milliseconds(300), milliseconds(1500)}) {
    SCOPED_TRACE("SIGTERM " + std::to_string(after.count()) + " ms into the check");
    test_support::CTemporaryFolder folder;
    const fs::path userData = folder.Path() / "UserData";
    fs::create_directories(userData);
    test_support::CRenameCounter renames(userData);
    const std::string errors = (folder.Path() / "errors.txt").string();
    std::vector<std::string> settings = display_test::EnvironmentWith({kNoSoundDevice});
    std::vector<char*> environment = display_test::EnvironmentOf(settings);
    display_test::CChild program({"--data", kDemoData, "--user-data", userData.string()},
                                 environment.data(), errors);
    ASSERT_TRUE(program.Started());
    // The check begins as the window shows.
    ASSERT_NE(x.WaitForShownWindow("Velmora!"), 0u) << "no window named Velmora!";
    std::this_thread::sleep_for(after);
    ASSERT_TRUE(program.Signal(SIGTERM));
    const auto signalled = steady_clock::now();
    EXPECT_EQ(program.WaitForExit(display_test::kPatience), 0) << folder.Read("errors.txt");
    const auto took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - signalled);
    EXPECT_LT(took.count(), 1500) << "the run ended " << took.count() << " ms after SIGTERM";
    EXPECT_EQ(renames.Count("Share.dat"), 1);
    EXPECT_EQ(renames.Count("Config.ini"), 1);
  }
}

// The window lost during the check (its X server killed, or the window destroyed by another
// program) ends the run as the end of the session does, with code 0 and a line on standard error
// that says why. The game has loaded nothing yet that would be saved.
TEST(StartupCheckWindow, AWindowLostDuringTheCheckEndsAsTheSession) {
  for (const bool serverKilled : {true, false}) {
    SCOPED_TRACE(serverKilled ? "the X server killed" : "the window destroyed");
    test_support::CTemporaryFolder folder;
    const fs::path userData = folder.Path() / "UserData";
    fs::create_directories(userData);
    display_test::CPrivateXServer server;
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    const std::string errors = (folder.Path() / "errors.txt").string();
    std::vector<std::string> settings =
        display_test::EnvironmentWith({kNoSoundDevice, "DISPLAY=" + server.Name()});
    std::vector<char*> environment = display_test::EnvironmentOf(settings);
    display_test::CChild program({"--data", kDemoData, "--user-data", userData.string()},
                                 environment.data(), errors);
    ASSERT_TRUE(program.Started());
    {
      // The test's own connection goes before the server does.
      display_test::CXScreen x(server.Name().c_str());
      ASSERT_TRUE(x.IsOpen());
      const display_test::CXScreen::WindowId window = x.WaitForShownWindow("Velmora!");
      ASSERT_NE(window, 0u) << "no window named Velmora!";
      if (!serverKilled) {
        ASSERT_TRUE(x.DestroyWindow(window));
      }
    }
    if (serverKilled) server.Kill();
    EXPECT_EQ(program.WaitForExit(display_test::kPatience), 0) << folder.Read("errors.txt");
    const std::string said = folder.Read("errors.txt");
    EXPECT_NE(said.find(serverKilled ? "the connection to the display " + server.Name() + " broke"
                                     : "was destroyed by another program"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("ERROR"), std::string::npos) << said;
  }
}
