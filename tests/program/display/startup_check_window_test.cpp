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

#include "raster/surface.h"
#include "tests/program/display/demo_data_folder.h"
#include "tests/program/display/x_window_harness.h"
#include "tests/support/patience.h"
#include "tests/support/rename_counter.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The setting that keeps the sound device from starting.
const char* const kNoSoundDevice = "SDL_AUDIODRIVER=no-such-driver";

// A pixel of the check's warning colour (yellow) in the window's picture.
bool ShowsAWarning(display_test::CXScreen& x, display_test::CXScreen::WindowId window) {
  CSurface picture;
  if (!x.Capture(window, display_test::kPictureWidth, display_test::kPictureHeight, picture))
    return false;
  for (int y = 0; y < picture.GetHeight(); ++y) {
    const uint32_t* row = picture.GetRow(y);
    for (int column = 0; column < picture.GetWidth(); ++column) {
      if ((row[column] & 0xFFFFFF) == 0xFFFF80) return true;
    }
  }
  return false;
}

}  // namespace

// SIGTERM during the check, as the window shows (the check begins then) or while the check stands
// on its sound warning, ends the run as the end of the session does: code 0, the configuration
// and the share variables written once each. The check goes no further: it leaves no report
// (UserData/Info.txt, written once a check is whole), which a check that slept through its
// pauses, or ran its remaining sections, would have written.
TEST(StartupCheckWindow, SigtermDuringTheCheckEndsTheRunAtOnce) {
  display_test::CXScreen x;
  ASSERT_TRUE(x.IsOpen());
  for (const bool onTheWarning : {false, true}) {
    SCOPED_TRACE(onTheWarning ? "SIGTERM on the sound warning" : "SIGTERM as the window shows");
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
    const display_test::CXScreen::WindowId window = x.WaitForShownWindow("Velmora!");
    ASSERT_NE(window, 0u) << "no window named Velmora!";
    if (onTheWarning) {
      // The check pauses three seconds on the warning that the sound device did not start.
      test_support::CPatience waiting(display_test::kPatience);
      while (!ShowsAWarning(x, window) && waiting.Lasts())
        std::this_thread::sleep_for(milliseconds(20));
      ASSERT_TRUE(ShowsAWarning(x, window)) << "the check showed no warning";
    }
    ASSERT_TRUE(program.Signal(SIGTERM));
    EXPECT_EQ(program.WaitForExit(display_test::kPatience), 0) << folder.Read("errors.txt");
    EXPECT_FALSE(fs::exists(userData / "Info.txt")) << "the check ran to its end";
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
