// The program velmora in its real window on a private X server (run by
// tests/app/display/run_display_test.sh): SIGTERM, as a desktop's log-out or a service manager
// sends it, ends the game as the end of the session does, at the next frame wherever the game
// stands.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/program/display/demo_data_folder.h"
#include "tests/program/display/x_window_harness.h"
#include "tests/program/long_flow_game.h"
#include "tests/support/patience.h"
#include "tests/support/rename_counter.h"
#include "tests/support/temporary_folder.h"

namespace {}  // namespace

// As soon as the window shows, SIGTERM ends the program without the exit question, with code 0, the
// configuration and the share variables written once each by a rename and no temporary left.
TEST(TerminateWindow, SigtermEndsTheSessionAndSavesOnce) {
  namespace fs = std::filesystem;
  test_support::CTemporaryFolder folder;
  const fs::path userData = folder.Path() / "UserData";
  fs::create_directories(userData);
  test_support::CRenameCounter renames(userData);
  display_test::CXScreen x;
  ASSERT_TRUE(x.IsOpen());
  display_test::CChild program({"--data", kDemoData, "--user-data", userData.string()});
  ASSERT_TRUE(program.Started());
  ASSERT_NE(x.WaitForWindow("Velmora!"), 0u) << "no window named Velmora!";
  // At once: the window shows before the game's first frame, and the signal must not be lost in
  // the start-up that is still going on.
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(display_test::kPatience), 0);
  EXPECT_EQ(renames.Count("Share.dat"), 1);
  EXPECT_EQ(renames.Count("Config.ini"), 1);
  std::vector<std::string> names;
  // The start-up check's report (Info.txt) is there only when the signal came after the check.
  for (const auto& entry : fs::directory_iterator(userData)) {
    if (entry.path().filename() != "Info.txt") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Config.ini", "Key.dat", "Passage.dat", "Share.dat",
                                             "VLConfig.ini"}));
}

// A scene flow of 20,000 scenes that never wait, each changing 1,000 play variables, is under way
// (the share variable each scene counts itself in has been written twice) when SIGTERM comes: the
// program ends at the next frame, within a small part of the time the rest of the flow takes to
// run (a minute and more of the program's own time), with code 0 and the player's files of the
// end written once each.
TEST(TerminateWindow, SigtermDuringALongFlowEndsAtTheNextFrame) {
  namespace fs = std::filesystem;
  test_support::CTemporaryFolder folder;
  long_flow::WriteGame(folder.Path() / "Game", long_flow::LabelledScenes(20000), 1000, true);
  const fs::path userData = folder.Path() / "UserData";
  fs::create_directories(userData);
  test_support::CRenameCounter renames(userData);
  display_test::CXScreen x;
  ASSERT_TRUE(x.IsOpen());
  display_test::CChild program(
      {"--data", (folder.Path() / "Game").string(), "--user-data", userData.string()});
  ASSERT_TRUE(program.Started());
  test_support::CPatience underWay(display_test::kPatience);
  while (renames.Count("Share.dat") < 2 && underWay.Lasts())
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GE(renames.Count("Share.dat"), 2) << underWay.Where();
  ASSERT_TRUE(program.Signal(SIGTERM));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(5)), 0) << program.Where();
  for (const char* file : {"Config.ini", "Key.dat", "VLConfig.ini"})
    EXPECT_EQ(renames.Count(file), 1) << file;
}
