// The program velmora in its real window on a real X server (run by
// tests/app/display/run_display_test.sh under Xvfb with openbox): once the demo's title has faded
// in, the window's 800 x 600 picture read back from the server equals the frame a headless run
// draws at that point (but for the gem, which turns with the real clock), and a click on "Quit"
// ends the program with code 0.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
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
constexpr int kQuitX = 590;
constexpr int kQuitY = 424;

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

// Once the title stands, the real window shows the headless frame pixel for pixel; a click on
// "Quit" ends the program, which exits with code 0.
TEST(DemoWindow, ShowsTheHeadlessTitleAndQuitsOnAClick) {
  test_support::CTemporaryFolder folder;
  const std::string frames = folder.File("frames");
  {
    CChild headless({"--headless", "--frames", std::to_string(kStillFrame), "--data", kDemoData,
                     "--user-data", folder.File("HeadlessUserData"), "--capture", frames});
    ASSERT_TRUE(headless.Started());
    ASSERT_EQ(headless.WaitForExit(kPatience), 0);
  }
  char name[32];
  std::snprintf(name, sizeof name, "/frame%05d.png", kStillFrame);
  CSurface expected;
  ASSERT_TRUE(display_test::ReadPng(frames + name, expected));
  expected.FillRect(0, &kGem);

  CXScreen x;
  ASSERT_TRUE(x.IsOpen());
  ASSERT_TRUE(x.HasXTest());
  CChild program({"--data", kDemoData, "--user-data", folder.File("UserData")});
  ASSERT_TRUE(program.Started());
  ASSERT_NE(x.WaitForWindow(kTitle), 0u) << "no window named " << kTitle;
  // SDL may replace its first window by one it can draw into with OpenGL when the first picture
  // goes out, so the window is looked up by its name again at every step. The pointer stays off
  // the buttons, as in the headless run.
  std::string difference = "never compared";
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!difference.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    x.MovePointer(kTitle, kAsideX, kAsideY);
    difference = CompareTitle(x, expected);
  }
  EXPECT_EQ(difference, "");
  // A click that reaches the window before the window manager has given it the focus may be
  // lost: it is made again every few seconds until the program ends.
  int code = -1;
  for (int attempt = 0; attempt < 5 && code == -1; ++attempt) {
    x.Click(kTitle, kQuitX, kQuitY);
    code = program.WaitForExit(std::chrono::seconds(4));
  }
  EXPECT_EQ(code, 0);
}

// Without a desktop to show the window on, the program says so in one line that points to
// --headless and ends with a non-zero code, instead of running on unseen in an off-screen
// window: with no display named, and with one named that does not answer.
TEST(DemoWindow, WithoutADisplayEndsWithOneLine) {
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
