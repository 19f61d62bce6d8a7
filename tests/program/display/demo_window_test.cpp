// The program velmora in its real window on a real X server (run by
// tests/app/display/run_display_test.sh under Xvfb with openbox): once the demo's logo has
// moved, the window's 800 x 600 picture read back from the server equals the frame a headless
// run draws at that point, and a key press ends the program with code 0.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "raster/surface.h"
#include "tests/program/display/x_window_harness.h"
#include "tests/support/temporary_folder.h"

extern char** environ;

namespace {

using display_test::CChild;
using display_test::CXScreen;
using display_test::kPatience;

const std::string kDemoData = VELMORA_DEMO_DATA;
// The frame after the logo's move (which ends at frame 60 at 60 frames a second).
constexpr int kStillFrame = 61;

}  // namespace

// After the move, the real window shows the headless frame pixel for pixel; Return ends the
// program, which exits with code 0.
TEST(DemoWindow, ShowsTheHeadlessFrameAndEndsOnAKey) {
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

  CXScreen x;
  ASSERT_TRUE(x.IsOpen());
  CChild program({"--data", kDemoData, "--user-data", folder.File("UserData")});
  ASSERT_TRUE(program.Started());
  ASSERT_NE(x.WaitForWindow("Velmora!"), 0u) << "no window named Velmora!";
  // SDL may replace its first window by one it can draw into with OpenGL when the first picture
  // goes out, so the window is looked up by its name again at every step.
  std::string difference = "never compared";
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!difference.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    difference = x.Compare(x.WaitForWindow("Velmora!"), expected);
  }
  EXPECT_EQ(difference, "");
  // A key that reaches the window before the window manager has given it the focus may be
  // lost: it is pressed again every few seconds until the program ends.
  int code = -1;
  for (int attempt = 0; attempt < 5 && code == -1; ++attempt) {
    x.PressReturn(x.WaitForWindow("Velmora!"));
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
