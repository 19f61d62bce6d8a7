// The program velmora in its real window on a real X server (run by
// tests/app/display/run_display_test.sh under Xvfb with openbox): once the demo's title has faded
// in, the window's 800 x 600 picture read back from the server equals the frame a headless run
// draws at that point (but for the gem, which turns with the real clock); a click on "Start"
// reaches the scene, whose first line the window then shows as the replay of the recorded play
// draws it; the session's end (SIGTERM) stops the program with code 0. A click on "Quit" ends it
// with code 0 too.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "raster/geometry.h"
#include "raster/surface.h"
#include "tests/program/display/x_window_harness.h"
#include "tests/support/temporary_folder.h"

extern char** environ;

namespace {

using display_test::CChild;
using display_test::CXScreen;
using display_test::kPatience;

constexpr const char* kTitle = "Velmora!";
const std::string kDemoData = VELMORA_DEMO_DATA;
// A frame after the title's fade (which ends at frame 31 at 60 frames a second).
constexpr int kStillFrame = 45;
// The title's 3D stage, where the gem turns.
constexpr CIntRect kGem{40, 150, 360, 470};
// A point of the title's sky away from the buttons, and a point on "Quit".
constexpr int kAsideX = 20;
constexpr int kAsideY = 580;
constexpr int kStartX = 590;
constexpr int kStartY = 284;
constexpr int kQuitX = 590;
constexpr int kQuitY = 424;
// The scene once its first line is typed and it waits for the player (a frame of the recorded
// play, committed beside its record).
const std::string kFirstLine = VELMORA_GOLDENS "/demo_first_line.png";

// The first difference of the window's picture from `expected` (whose gem is blacked out) outside
// the gem, or what kept the picture from being read; empty when they are equal.
std::string CompareTitle(CXScreen& x, const CSurface& expected) {
  CSurface shot;
  if (!x.Capture(x.WaitForWindow(kTitle), display_test::kPictureWidth, display_test::kPictureHeight,
                 shot))
    return "the window's picture could not be read";
  shot.FillRect(0, &kGem);
  return display_test::FirstDifference(shot, expected);
}

}  // namespace

// Starts the program in its real window and waits until the title stands as the headless run
// draws it (but for the gem); the pointer stays off the buttons, as in the headless run.
class DemoWindow : public testing::Test {
 protected:
  void SetUp() override {
    const std::string frames = folder.File("frames");
    {
      CChild headless({"--headless", "--frames", std::to_string(kStillFrame), "--data", kDemoData,
                       "--user-data", folder.File("HeadlessUserData"), "--capture", frames});
      ASSERT_TRUE(headless.Started());
      ASSERT_EQ(headless.WaitForExit(kPatience), 0);
    }
    char name[32];
    std::snprintf(name, sizeof name, "/frame%05d.png", kStillFrame);
    ASSERT_TRUE(display_test::ReadPng(frames + name, title));
    title.FillRect(0, &kGem);

    ASSERT_TRUE(x.IsOpen());
    ASSERT_TRUE(x.HasXTest());
    program = std::make_unique<CChild>(
        std::vector<std::string>{"--data", kDemoData, "--user-data", folder.File("UserData")});
    ASSERT_TRUE(program->Started());
    ASSERT_NE(x.WaitForWindow(kTitle), 0u) << "no window named " << kTitle;
    // SDL may replace its first window by one it can draw into with OpenGL when the first
    // picture goes out, so the window is looked up by its name again at every step.
    std::string difference = "never compared";
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!difference.empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      x.MovePointer(kTitle, kAsideX, kAsideY);
      difference = CompareTitle(x, title);
    }
    ASSERT_EQ(difference, "");
  }

  // Clicks at (px, py) until the title is gone: a click that reaches the window before the window
  // manager has given it the focus may be lost. False when the title stayed.
  bool ClickAwayFromTheTitle(int px, int py) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      x.Click(kTitle, px, py);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (std::chrono::steady_clock::now() < deadline) {
        if (program->WaitForExit(std::chrono::seconds(0)) != -1 || !CompareTitle(x, title).empty())
          return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    return false;
  }

  test_support::CTemporaryFolder folder;
  CSurface title;
  CXScreen x;
  std::unique_ptr<CChild> program;
};

// "Start" leads into the scene: once its first line is typed, the window shows the frame of the
// recorded play; the session's end then stops the program, which exits with code 0.
TEST_F(DemoWindow, StartReachesTheSceneAndTheSessionEndStopsIt) {
  CSurface firstLine;
  ASSERT_TRUE(display_test::ReadPng(kFirstLine, firstLine));
  ASSERT_TRUE(ClickAwayFromTheTitle(kStartX, kStartY)) << "the title stayed";
  std::string difference = "never compared";
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!difference.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    difference = x.Compare(x.WaitForWindow(kTitle), firstLine);
  }
  EXPECT_EQ(difference, "");
  ASSERT_TRUE(program->Signal(SIGTERM));  // as the session's end asks
  EXPECT_EQ(program->WaitForExit(std::chrono::seconds(20)), 0);
}

// A click on "Quit" ends the program, which exits with code 0.
TEST_F(DemoWindow, QuitEndsTheProgram) {
  ASSERT_TRUE(ClickAwayFromTheTitle(kQuitX, kQuitY)) << "the title stayed";
  EXPECT_EQ(program->WaitForExit(std::chrono::seconds(10)), 0);
}

// Without a desktop to show the window on, the program says so in one line that points to
// --headless and ends with a non-zero code, instead of running on unseen in an off-screen
// window: with no display named, and with one named that does not answer.
TEST(DemoWindowWithoutDisplay, EndsWithOneLine) {
  test_support::CTemporaryFolder folder;
  for (const char* display : {"", ":9999"}) {
    SCOPED_TRACE(display);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string entry = *variable;
      if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
          entry.rfind("SDL_VIDEODRIVER=", 0) != 0)
        variables.push_back(entry);
    }
    if (*display != '\0') variables.push_back(std::string("DISPLAY=") + display);
    std::vector<char*> environment;
    for (std::string& entry : variables) environment.push_back(entry.data());
    environment.push_back(nullptr);
    const std::string errors = folder.File("stderr.txt");
    CChild program({"--data", kDemoData, "--user-data", folder.File("UserData")},
                   environment.data(), errors);
    ASSERT_TRUE(program.Started());
    const int code = program.WaitForExit(std::chrono::seconds(10));
    EXPECT_GT(code, 0) << "the program did not end by itself, or ended with success";
    std::ifstream file(errors);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("--headless"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("DISPLAY"), std::string::npos) << lines[0];
  }
}
