// The program velmora in its real window when the display goes away under it: the X server of
// the test's own is killed while the game runs, as a session that ends without asking or a lost
// remote display ends it. The run ends as the end of the session does: exit code 0, the
// configuration and the share variables written once each and whole, no temporary left, no
// abort and no crash; also when SIGTERM came at the same moment. The same end when another
// program destroys the game's window, also the moment it exists.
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
#include "tests/support/rename_counter.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

// The frame after which the program stops itself for the server to be killed, or the window
// destroyed: the title runs.
constexpr int kLossFrame = 40;
// How long the run may take to end once its window is gone.
constexpr auto kEndWithin = std::chrono::seconds(15);

std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The test's environment with the settings given, for a program that stops itself after
// kLossFrame.
std::vector<std::string> StoppingAtTheLossFrame(std::vector<std::string> settings) {
  settings.push_back("VELMORA_STOP_AFTER_FRAMES=" + std::to_string(kLossFrame) + "-" +
                     std::to_string(kLossFrame));
  return display_test::EnvironmentWith(settings);
}

struct SLossCase {
  const char* name;
  // SIGTERM reaches the program together with the display's end.
  bool terminated;
};

class DisplayLossWindow : public testing::TestWithParam<SLossCase> {};

}  // namespace

TEST_P(DisplayLossWindow, EndsAsTheSessionAndSavesOnce) {
  test_support::CTemporaryFolder folder;
  // What a headless run of the same title writes at its end: the share variables to expect.
  const fs::path headlessData = folder.Path() / "Headless";
  fs::create_directories(headlessData);
  {
    display_test::CChild headless({"--headless", "--frames", std::to_string(kLossFrame), "--data",
                                   kDemoData, "--user-data", headlessData.string()});
    ASSERT_EQ(headless.WaitForExit(display_test::kPatience), 0);
  }

  const fs::path userData = folder.Path() / "UserData";
  fs::create_directories(userData);
  test_support::CRenameCounter renames(userData);
  display_test::CPrivateXServer server;
  ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
  const std::string errors = (folder.Path() / "errors.txt").string();
  std::vector<std::string> settings = StoppingAtTheLossFrame({"DISPLAY=" + server.Name()});
  std::vector<char*> environment = display_test::EnvironmentOf(settings);
  display_test::CChild program({"--data", kDemoData, "--user-data", userData.string()},
                               environment.data(), errors);
  ASSERT_TRUE(program.Started());
  // The game's loop stands after the frame; the server goes meanwhile, and the program goes on
  // into a display that is no longer there.
  ASSERT_TRUE(program.WaitForStop(display_test::kPatience)) << ReadAll(errors);
  if (GetParam().terminated) {
    ASSERT_TRUE(program.Signal(SIGTERM));
  }
  server.Kill();
  ASSERT_TRUE(program.Signal(SIGCONT));

  EXPECT_EQ(program.WaitForExit(display_test::kPatience), 0) << ReadAll(errors);
  EXPECT_EQ(renames.Count("Share.dat"), 1);
  EXPECT_EQ(renames.Count("Config.ini"), 1);
  EXPECT_EQ(test_support::NamesIn(userData),
            (std::vector<std::string>{"Config.ini", "Info.txt", "Key.dat", "Passage.dat",
                                      "Share.dat", "VLConfig.ini"}));
  // Whole: as long as the headless run's (the file is scrambled anew at every write), the
  // configuration to its last line.
  EXPECT_EQ(fs::file_size(userData / "Share.dat"), fs::file_size(headlessData / "Share.dat"));
  const std::string config = ReadAll(userData / "Config.ini");
  const std::string headlessConfig = ReadAll(headlessData / "Config.ini");
  EXPECT_EQ(std::count(config.begin(), config.end(), '\n'),
            std::count(headlessConfig.begin(), headlessConfig.end(), '\n'));
  EXPECT_TRUE(config.ends_with("\r\n"));
  const std::string said = ReadAll(errors);
  EXPECT_NE(said.find("the connection to the display " + server.Name() + " broke"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("ERROR"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Ends, DisplayLossWindow,
                         testing::Values(SLossCase{"ServerKilled", false},
                                         SLossCase{"SigtermAndServerKilled", true}),
                         [](const testing::TestParamInfo<SLossCase>& info) {
                           return std::string(info.param.name);
                         });

// The window destroyed by another program (as `xdotool windowclose` does with XDestroyWindow, or
// a window manager that kills windows), while the program stands still (it meets the loss at its
// next request) and while it runs: the run ends by itself as the end of the session does, soon,
// with exit code 0, the configuration and the share variables written once each, and a line on
// standard error that says why, not Xlib's report of a failed request.
TEST(WindowDestroyedWindow, EndsAsTheSessionAndSaves) {
  display_test::CXScreen x;
  ASSERT_TRUE(x.IsOpen());
  for (const bool whileRunning : {false, true}) {
    SCOPED_TRACE(whileRunning ? "destroyed while the program runs" : "destroyed while it stands");
    test_support::CTemporaryFolder folder;
    const fs::path userData = folder.Path() / "UserData";
    fs::create_directories(userData);
    test_support::CRenameCounter renames(userData);
    const std::string errors = (folder.Path() / "errors.txt").string();
    std::vector<std::string> settings = StoppingAtTheLossFrame({});
    std::vector<char*> environment = display_test::EnvironmentOf(settings);
    display_test::CChild program({"--data", kDemoData, "--user-data", userData.string()},
                                 environment.data(), errors);
    ASSERT_TRUE(program.Started());
    const display_test::CXScreen::WindowId window = x.WaitForShownWindow("Velmora!");
    ASSERT_NE(window, 0u) << "no window named Velmora!";
    // The game's loop runs: it stands after the frame.
    ASSERT_TRUE(program.WaitForStop(display_test::kPatience)) << ReadAll(errors);
    if (whileRunning) {
      ASSERT_TRUE(program.Signal(SIGCONT));
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(x.DestroyWindow(window));
    if (!whileRunning) {
      ASSERT_TRUE(program.Signal(SIGCONT));
    }

    EXPECT_EQ(program.WaitForExit(kEndWithin), 0) << ReadAll(errors);
    EXPECT_EQ(renames.Count("Share.dat"), 1);
    EXPECT_EQ(renames.Count("Config.ini"), 1);
    EXPECT_TRUE(fs::exists(userData / "Passage.dat"));
    const std::string said = ReadAll(errors);
    EXPECT_NE(said.find("was destroyed by another program"), std::string::npos) << said;
    EXPECT_EQ(said.find("X Error of failed request"), std::string::npos) << said;
  }
}

// The window destroyed the moment it exists, as a program that watches for it may, while the
// window is still being made: with SDL's own choice of renderer, which may make the window anew
// in a new X window as it makes its renderer, and draws into the window there. The run ends as
// the end of the session does, with code 0 and a line on standard error that says why, not
// Xlib's report of a failed request; the game had begun nothing it would save. A few tries, since
// the moment the window is found varies.
TEST(WindowDestroyedWindow, TheMomentItExistsEndsAsTheSession) {
  constexpr int kTries = 5;
  display_test::CXScreen x;
  ASSERT_TRUE(x.IsOpen());
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    SCOPED_TRACE("try " + std::to_string(attempt));
    test_support::CTemporaryFolder folder;
    const fs::path userData = folder.Path() / "UserData";
    fs::create_directories(userData);
    const std::string errors = (folder.Path() / "errors.txt").string();
    std::vector<std::string> settings =
        display_test::EnvironmentWithout(display_test::EnvironmentWith({}), "SDL_RENDER_DRIVER");
    std::vector<char*> environment = display_test::EnvironmentOf(settings);
    display_test::CChild program({"--data", kDemoData, "--user-data", userData.string()},
                                 environment.data(), errors);
    ASSERT_TRUE(program.Started());

    int destroyed = 0;
    EXPECT_EQ(x.DestroyWindowsUntilExit("Velmora!", program, destroyed), 0) << ReadAll(errors);
    EXPECT_GE(destroyed, 1);
    const std::string said = ReadAll(errors);
    EXPECT_NE(said.find("was destroyed by another program"), std::string::npos) << said;
    EXPECT_EQ(said.find("X Error of failed request"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(userData / "Share.dat"));
  }
}
