// The program velmora in its real window on a real X server (run by
// tests/app/display/run_display_test.sh under Xvfb with openbox): once the demo's title has faded
// in, the window's 800 x 600 picture read back from the server equals the frame a headless run
// draws at that point (but for the gem, which turns with the real clock); a click on "Start"
// reaches the scene, whose first line the window then shows as the replay of the recorded play
// draws it; the session's end (SIGTERM) stops the program with code 0. A click on "Quit" ends it
// with code 0 too. The window menu answers the keyboard (keys held as a person holds them) and
// the mouse, one after the other, and a run recorded in the window replays headless.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "raster/geometry.h"
#include "raster/surface.h"
#include "tests/program/demo_play.h"
#include "tests/program/display/demo_data_folder.h"
#include "tests/program/display/x_window_harness.h"
#include "tests/support/patience.h"
#include "tests/support/temporary_folder.h"

extern char** environ;

namespace {

using display_test::CChild;
using display_test::CXScreen;
using display_test::kPatience;

constexpr const char* kTitle = "Velmora!";
// A frame after the title's fade (which ends at frame 31 at 60 frames a second).
constexpr int kStillFrame = 45;
// The title's 3D stage, where the gem turns.
constexpr CIntRect kGem{40, 150, 360, 470};
// A point of the title's sky away from the buttons, and points on "Start" and "Exit".
constexpr int kAsideX = 20;
constexpr int kAsideY = 580;
using demo_play::kQuitX;
using demo_play::kQuitY;
using demo_play::kStartX;
using demo_play::kStartY;
// The face of "Start", which lights while the pointer is over it.
constexpr CIntRect kStartFace{500, 212, 680, 238};
// The scene once its first line is typed and it waits for the player (a frame of the recorded
// play, committed beside its record).
const std::string kFirstLine = VELMORA_GOLDENS "/demo_first_line.png";

// The menu strip's titles, システム(S), 設定(C) and ヘルプ(H), as points of the picture (the strip
// lies above it), and the last item of ヘルプ, バージョン情報(V).
constexpr int kStripY = -11;
constexpr int kStripX[] = {52, 142, 222};
constexpr int kAboutItemX = 250;
constexpr int kAboutItemY = 80;
// 設定(C)'s item 詳細設定(C)..., which opens the settings dialog.
constexpr int kSettingsItemX = 170;
constexpr int kSettingsItemY = 58;
// Where an open menu drops over the picture, and where a dialog or box stands in its middle:
// both away from the gem.
constexpr CIntRect kMenuArea{0, 0, 400, 60};
constexpr CIntRect kDialogArea{400, 270, 540, 330};
// How long a menu or a dialog may take to come or go on a busy machine.
constexpr auto kShortPatience = std::chrono::seconds(15);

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

// Whether the window's picture differs from the still title inside `area`; false when the
// picture cannot be read (the window went to full screen among others).
bool AreaDiffers(CXScreen& x, const CSurface& title, const CIntRect& area) {
  CSurface shot;
  if (!x.Capture(x.WaitForWindow(kTitle), display_test::kPictureWidth, display_test::kPictureHeight,
                 shot))
    return false;
  for (int py = area.top; py < area.bottom; ++py) {
    for (int px = area.left; px < area.right; ++px) {
      if (((shot.GetPixel(px, py) ^ title.GetPixel(px, py)) & 0xFFFFFFu) != 0) return true;
    }
  }
  return false;
}

// Waits until the area differs from the title (or stands as on the title again), up to
// kShortPatience.
bool WaitForArea(CXScreen& x, const CSurface& title, const CIntRect& area, bool differs) {
  test_support::CPatience waiting(kShortPatience);
  while (waiting.Lasts()) {
    CSurface shot;
    const bool read = x.Capture(x.WaitForWindow(kTitle), display_test::kPictureWidth,
                                display_test::kPictureHeight, shot);
    if (read && AreaDiffers(x, title, area) == differs) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// The text of a file; empty when it cannot be read.
std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace

// Starts the program in its real window and waits until the title stands as the headless run
// draws it (but for the gem); the pointer stays off the buttons, as in the headless run.
class DemoWindow : public testing::Test {
 protected:
  void SetUp() override {
    // The headless frame is the same for every test: it is drawn once for the test program.
    static CSurface headlessTitle;
    if (headlessTitle.GetWidth() == 0) {
      const std::string frames = folder.File("frames");
      CChild headless({"--headless", "--frames", std::to_string(kStillFrame), "--data", kDemoData,
                       "--user-data", folder.File("HeadlessUserData"), "--capture", frames});
      ASSERT_TRUE(headless.Started());
      ASSERT_EQ(headless.WaitForExit(kPatience), 0);
      char name[32];
      std::snprintf(name, sizeof name, "/frame%05d.png", kStillFrame);
      ASSERT_TRUE(display_test::ReadPng(frames + name, headlessTitle));
      headlessTitle.FillRect(0, &kGem);
    }
    title.Create(headlessTitle.GetWidth(), headlessTitle.GetHeight());
    std::copy_n(headlessTitle.GetPixels(),
                std::size_t(headlessTitle.GetWidth()) * headlessTitle.GetHeight(),
                title.GetPixels());

    ASSERT_TRUE(x.IsOpen());
    ASSERT_TRUE(x.HasXTest());
    std::vector<std::string> arguments{"--data", kDemoData, "--user-data", folder.File("UserData")};
    for (const std::string& more : MoreArguments()) arguments.push_back(more);
    std::vector<std::string> variables = display_test::EnvironmentWith(MoreEnvironment());
    std::vector<char*> environment;
    for (std::string& entry : variables) environment.push_back(entry.data());
    environment.push_back(nullptr);
    program = std::make_unique<CChild>(arguments, environment.data(), "");
    ASSERT_TRUE(program->Started());
    ASSERT_NE(x.WaitForWindow(kTitle), 0u) << "no window named " << kTitle;
    // SDL may replace its first window by one it can draw into with OpenGL when the first
    // picture goes out, so the window is looked up by its name again at every step.
    std::string difference = "never compared";
    test_support::CPatience waiting(kPatience);
    while (!difference.empty() && waiting.Lasts()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      KeepPointerAside();
      difference = CompareTitle(x, title);
    }
    ASSERT_EQ(difference, "");
  }

  // Clicks "Start" (held holdMs, as ClickAwayFromTheTitle) and waits until the window shows the
  // scene's first line typed, as the recorded play draws it: empty then, else the last difference
  // or what kept the scene away.
  std::string StartAndWaitForTheFirstLine(int holdMs = 0) {
    CSurface firstLine;
    if (!display_test::ReadPng(kFirstLine, firstLine)) return "cannot read " + kFirstLine;
    if (!ClickAwayFromTheTitle(kStartX, kStartY, holdMs)) return "the title stayed";
    std::string difference = "never compared";
    test_support::CPatience waiting(kPatience);
    while (!difference.empty() && waiting.Lasts()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      difference = x.Compare(x.WaitForWindow(kTitle), firstLine);
    }
    return difference;
  }

  // Arguments the program is started with besides its data folders, and variables of its
  // environment besides the test's ("NAME=value" each).
  virtual std::vector<std::string> MoreArguments() { return {}; }
  virtual std::vector<std::string> MoreEnvironment() { return {}; }
  // Keeps the pointer off the title's buttons while the title comes.
  virtual void KeepPointerAside() { x.MovePointer(kTitle, kAsideX, kAsideY); }

  // Clicks at (px, py) until the title is gone, holding the button holdMs milliseconds (0: pressed
  // and released at once): a click that reaches the window before the window manager has given it
  // the focus may be lost. False when the title stayed.
  bool ClickAwayFromTheTitle(int px, int py, int holdMs = 0) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (holdMs > 0) {
        x.Click(kTitle, px, py, 1, holdMs);
      } else {
        x.Click(kTitle, px, py);
      }
      test_support::CPatience waiting(std::chrono::seconds(3));
      while (waiting.Lasts()) {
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
  EXPECT_EQ(StartAndWaitForTheFirstLine(), "");
  ASSERT_TRUE(program->Signal(SIGTERM));  // as the session's end asks
  EXPECT_EQ(program->WaitForExit(kPatience), 0);
}

// The pointer moved over "Start" by the mouse lights it, and moved aside puts it out again.
TEST_F(DemoWindow, PointerLightsTheButtonUnderIt) {
  ASSERT_TRUE(x.MovePointer(kTitle, kStartX, kStartY));
  EXPECT_TRUE(WaitForArea(x, title, kStartFace, true)) << "\"Start\" stayed unlit";
  ASSERT_TRUE(x.MovePointer(kTitle, kAsideX, kAsideY));
  EXPECT_TRUE(WaitForArea(x, title, kStartFace, false)) << "\"Start\" stayed lit";
}

// The program in its window, recording its run.
class RecordedDemoWindow : public DemoWindow {
 protected:
  std::vector<std::string> MoreArguments() override { return {"--record", Record()}; }
  std::string Record() const { return folder.File("window.rec"); }

  // Replays the record headless or in the window, each on a UserData folder of its own, with the
  // environment's variables changed as given: empty once it matched (exit 0), else its exit code
  // and what it said.
  std::string Replay(bool window, const std::vector<std::string>& variables = {}) {
    std::vector<std::string> arguments{
        "--replay", Record(),      "--data",
        kDemoData,  "--user-data", folder.File(window ? "WindowUserData" : "ReplayUserData")};
    if (window) arguments.push_back("--window");
    std::vector<std::string> entries = display_test::EnvironmentWith(variables);
    std::vector<char*> environment;
    for (std::string& entry : entries) environment.push_back(entry.data());
    environment.push_back(nullptr);
    const std::string errors = folder.File(window ? "window.txt" : "headless.txt");
    CChild replayed(arguments, environment.data(), errors);
    if (!replayed.Started()) return "the replay did not start";
    const int code = replayed.WaitForExit(kPatience, display_test::Wait::kLongWork);
    return code == 0
               ? ""
               : "exit code " + std::to_string(code) + ": " + ReadText(errors) + replayed.Where();
  }
};

// A run recorded in the window, with clicks ("Start", then one that passes the first line) and
// ended by the session's end, replays headless to its record: every frame the same, to the end
// the session gave it (exit 0).
TEST_F(RecordedDemoWindow, ReplaysHeadless) {
  ASSERT_EQ(StartAndWaitForTheFirstLine(), "");
  ASSERT_TRUE(x.Click(kTitle, 400, 200));
  // The click has reached the run once the first line has gone.
  CSurface firstLine;
  ASSERT_TRUE(display_test::ReadPng(kFirstLine, firstLine));
  test_support::CPatience waiting(kPatience);
  while (x.Compare(x.WaitForWindow(kTitle), firstLine).empty() && waiting.Lasts())
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(program->Signal(SIGTERM));
  ASSERT_EQ(program->WaitForExit(kPatience), 0);

  std::ifstream record(Record());
  int clicks = 0;
  for (std::string line; std::getline(record, line);) {
    if (line.starts_with("input ") && line.find(" 513 ") != std::string::npos) ++clicks;
  }
  EXPECT_GE(clicks, 2) << "the clicks are missing from the record";
  CChild replay(
      {"--replay", Record(), "--data", kDemoData, "--user-data", folder.File("ReplayUserData")});
  ASSERT_TRUE(replay.Started());
  EXPECT_EQ(replay.WaitForExit(kPatience, display_test::Wait::kLongWork), 0)
      << "the window's record does not replay " << replay.Where();
}

// A run recorded in the window as a person plays it (clicks held 80 ms: "Start", then through
// the story's lines; a quick save by F4 held 100 ms, which writes the player's files), ended by
// the session's end, replays on the same UserData folder, which the run has changed since: headless
// and in the window, both to the end the session gave it (exit 0).
TEST_F(RecordedDemoWindow, ReplaysOnItsOwnFolderHeadlessAndInTheWindow) {
  constexpr int kHoldMs = 80;
  ASSERT_TRUE(ClickAwayFromTheTitle(kStartX, kStartY, kHoldMs));
  for (int line = 0; line < 4; ++line) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(x.Click(kTitle, 400, 300, 1, kHoldMs));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  ASSERT_TRUE(x.PressKeys(kTitle, {"F4"}, 100));
  test_support::CPatience waiting(kPatience);
  while (!std::filesystem::exists(folder.File("UserData/Quick01.dat")) && waiting.Lasts())
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(program->Signal(SIGTERM));
  ASSERT_EQ(program->WaitForExit(kPatience), 0);
  ASSERT_TRUE(std::filesystem::exists(folder.File("UserData/Quick01.dat"))) << "nothing was saved";

  const std::vector<std::string> replay{"--replay", Record(),      "--data",
                                        kDemoData,  "--user-data", folder.File("UserData")};
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "in the window" : "headless");
    std::vector<std::string> arguments = replay;
    if (window) arguments.push_back("--window");
    CChild replayed(arguments);
    ASSERT_TRUE(replayed.Started());
    EXPECT_EQ(replayed.WaitForExit(kPatience, display_test::Wait::kLongWork), 0)
        << "the window's record does not replay " << replayed.Where();
  }
}

// A run recorded in the window in auto mode (a held click on "Start", Ctrl held 100 ms once the
// narration stands: auto at its first speed), which waits for the heroine's voices to end before
// it goes on, replays headless and in the window to the end the session gave it (exit 0): the
// voices end at the frames of the record, whichever device played them.
TEST_F(RecordedDemoWindow, AutoModeOverVoicedLinesReplaysHeadlessAndInTheWindow) {
  ASSERT_EQ(StartAndWaitForTheFirstLine(80), "");
  ASSERT_TRUE(x.PressKeys(kTitle, {"Control_L"}, 100));
  // The heroine's first lines, each held until its voice has ended, and the narration after them.
  std::this_thread::sleep_for(std::chrono::seconds(14));
  ASSERT_TRUE(program->Signal(SIGTERM));
  ASSERT_EQ(program->WaitForExit(kPatience), 0);

  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "in the window" : "headless");
    EXPECT_EQ(Replay(window), "") << "the window's record does not replay";
  }
}

// The program in its window, recording its run over SDL's disk sound driver (which writes what it
// plays to a file of the test's), the pointer resting outside the window as the run starts.
class DiskSoundRecordedDemoWindow : public RecordedDemoWindow {
 protected:
  void SetUp() override {
    x.ParkPointer();
    RecordedDemoWindow::SetUp();
  }
  std::vector<std::string> MoreEnvironment() override {
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + folder.File("sound.raw")};
  }
  void KeepPointerAside() override {}
};

// A run recorded in the window with the mouse as a hand moves it: after a still spell with the
// pointer outside the window, it glides over "Start" and rests there while it lights; two clicks
// on it held 80 ms; it glides across the story and back to rest over "Start" as the session ends.
// The run replays headless, and in the window with the real pointer resting over "Start" as the
// replay's window comes and a sound driver that cannot start: the frames read the record's
// pointer from the first one on, never the replaying machine's, and nothing in them depends on
// the replay's sound device.
TEST_F(DiskSoundRecordedDemoWindow, MouseRunReplaysHeadlessAndInTheWindowOnAnotherSoundDevice) {
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(x.GlidePointer(kTitle, kAsideX, kAsideY, kStartX, kStartY, 400));
  ASSERT_TRUE(WaitForArea(x, title, kStartFace, true)) << "\"Start\" stayed unlit";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(x.Click(kTitle, kStartX, kStartY, 1, display_test::kClickHoldMs));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(x.Click(kTitle, kStartX, kStartY, 1, display_test::kClickHoldMs));
  ASSERT_TRUE(x.GlidePointer(kTitle, kStartX, kStartY, kAsideX, kAsideY, 300));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_TRUE(x.GlidePointer(kTitle, kAsideX, kAsideY, kStartX, kStartY, 300));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(program->Signal(SIGTERM));
  ASSERT_EQ(program->WaitForExit(kPatience), 0);

  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "in the window" : "headless");
    EXPECT_EQ(Replay(window, {"SDL_AUDIODRIVER=no-such-driver"}), "")
        << "the window's record does not replay";
  }
}

// A click on "Exit" asks the exit question over the window, as the window's close button does;
// Enter answers yes and the program exits with code 0.
TEST_F(DemoWindow, QuitEndsTheProgram) {
  ASSERT_TRUE(ClickAwayFromTheTitle(kQuitX, kQuitY)) << "the title stayed";
  ASSERT_TRUE(WaitForArea(x, title, kDialogArea, true)) << "no question came";
  EXPECT_EQ(program->WaitForExit(std::chrono::seconds(1)), -1) << "ended without its answer";
  ASSERT_TRUE(x.PressKeys(kTitle, {"Return"}, 120));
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

// Alt+H opens ヘルプ with 診断情報を見る ready; Enter, held as a person holds it, opens the
// diagnosis viewer and nothing else (the window stays a window), and Esc closes the viewer again.
// Alt, released while the menu had the keys, is not held on: a letter pressed alone afterwards
// opens no menu.
TEST_F(DemoWindow, AltLetterThenEnterOpensTheDiagnosisViewerOnly) {
  ASSERT_TRUE(x.PressKeysReleasingInOrder(kTitle, {"Alt_L", "h"}, 120));
  ASSERT_TRUE(WaitForArea(x, title, kMenuArea, true)) << "Alt+H opened no menu";
  ASSERT_TRUE(x.PressKeys(kTitle, {"Return"}, 120));
  EXPECT_TRUE(WaitForArea(x, title, kDialogArea, true)) << "Enter opened no viewer";
  int width = 0;
  int height = 0;
  ASSERT_TRUE(x.GetSize(x.WaitForWindow(kTitle), width, height));
  EXPECT_EQ(width, display_test::kPictureWidth) << "the window went to full screen";
  ASSERT_TRUE(x.PressKeys(kTitle, {"Escape"}, 120));
  EXPECT_TRUE(WaitForArea(x, title, kDialogArea, false)) << "Esc left the viewer open";
  // S alone is no Alt+S: no menu opens.
  ASSERT_TRUE(x.PressKeys(kTitle, {"s"}, 120));
  bool opened = false;
  test_support::CPatience waiting(std::chrono::seconds(5));
  while (!opened && waiting.Lasts()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    opened = AreaDiffers(x, title, kMenuArea);
  }
  EXPECT_FALSE(opened) << "Alt stayed held after the menu: S alone opened a menu";
}

// After the keyboard has opened and closed a menu (Alt+letter, Esc), every menu of the strip
// still opens by mouse and an item still acts when clicked (バージョン情報 opens its box), three
// times over.
TEST_F(DemoWindow, MenusAnswerTheMouseAfterKeyboardUse) {
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(x.PressKeys(kTitle, {"Alt_L", "s"}, 120));
    ASSERT_TRUE(WaitForArea(x, title, kMenuArea, true)) << "Alt+S opened no menu";
    ASSERT_TRUE(x.PressKeys(kTitle, {"Escape"}, 120));
    ASSERT_TRUE(WaitForArea(x, title, kMenuArea, false)) << "Esc left the menu open";
    for (const int stripX : kStripX) {
      ASSERT_TRUE(x.Click(kTitle, stripX, kStripY));
      EXPECT_TRUE(WaitForArea(x, title, kMenuArea, true)) << "no menu opened at x " << stripX;
      // A click elsewhere closes it, as a mouse user closes it.
      ASSERT_TRUE(x.Click(kTitle, kAsideX, kAsideY));
      ASSERT_TRUE(WaitForArea(x, title, kMenuArea, false)) << "the click left the menu open";
    }
    ASSERT_TRUE(x.Click(kTitle, kStripX[2], kStripY));
    ASSERT_TRUE(WaitForArea(x, title, kMenuArea, true)) << "ヘルプ opened no menu";
    ASSERT_TRUE(x.Click(kTitle, kAboutItemX, kAboutItemY));
    EXPECT_TRUE(WaitForArea(x, title, kDialogArea, true)) << "the item's click did nothing";
    ASSERT_TRUE(x.PressKeys(kTitle, {"Escape"}, 120));
    ASSERT_TRUE(WaitForArea(x, title, kDialogArea, false)) << "Esc left the box open";
    ASSERT_TRUE(WaitForArea(x, title, kMenuArea, false)) << "the menu stayed open";
    x.MovePointer(kTitle, kAsideX, kAsideY);
  }
}

// A title of the menu strip opens on a press held as long as a person holds it (150 ms), eight
// times in a row in a fresh run; after the keyboard has opened and closed the menus (F10, Esc,
// Alt+S, Esc), such clicks on 設定 and then 詳細設定 open the settings dialog, eight times in a
// row.
TEST_F(DemoWindow, MenuTitlesOpenOnAHeldClick) {
  constexpr int kHeldMs = 150;
  for (int round = 1; round <= 8; ++round) {
    SCOPED_TRACE("fresh run, click " + std::to_string(round));
    ASSERT_TRUE(x.Click(kTitle, kStripX[1], kStripY, 1, kHeldMs));
    ASSERT_TRUE(WaitForArea(x, title, kMenuArea, true)) << "the held click opened no menu";
    ASSERT_TRUE(x.PressKeys(kTitle, {"Escape"}, display_test::kKeyHoldMs));
    ASSERT_TRUE(WaitForArea(x, title, kMenuArea, false)) << "Esc left the menu open";
    x.MovePointer(kTitle, kAsideX, kAsideY);
  }
  for (const std::vector<std::string>& keys :
       std::vector<std::vector<std::string>>{{"F10"}, {"Escape"}, {"Alt_L", "s"}, {"Escape"}}) {
    ASSERT_TRUE(x.PressKeys(kTitle, keys, display_test::kKeyHoldMs));
    ASSERT_TRUE(WaitForArea(x, title, kMenuArea, keys.back() != "Escape")) << keys.back();
  }
  for (int round = 1; round <= 8; ++round) {
    SCOPED_TRACE("after the keyboard, round " + std::to_string(round));
    ASSERT_TRUE(x.Click(kTitle, kStripX[1], kStripY, 1, kHeldMs));
    ASSERT_TRUE(WaitForArea(x, title, kMenuArea, true)) << "the held click opened no menu";
    ASSERT_TRUE(x.Click(kTitle, kSettingsItemX, kSettingsItemY, 1, kHeldMs));
    ASSERT_TRUE(WaitForArea(x, title, kDialogArea, true)) << "詳細設定 opened no dialog";
    ASSERT_TRUE(x.PressKeys(kTitle, {"Escape"}, display_test::kKeyHoldMs));
    ASSERT_TRUE(WaitForArea(x, title, kDialogArea, false)) << "Esc left the dialog open";
    ASSERT_TRUE(WaitForArea(x, title, kMenuArea, false)) << "the menu stayed open";
    x.MovePointer(kTitle, kAsideX, kAsideY);
  }
}

// A click on a title of the menu strip that comes while the program is too busy to look at the
// mouse opens its menu, though the release of the click that closed the menu before comes with
// it: a press aside closes システム and is held until the menu has gone; the program then stalls
// (stopped) while the button is released and 設定 is clicked, and takes all of it at once.
TEST_F(DemoWindow, MenuTitlesOpenOnAClickThatCameWithTheLastRelease) {
  ASSERT_TRUE(x.Click(kTitle, kStripX[0], kStripY));
  ASSERT_TRUE(WaitForArea(x, title, kMenuArea, true)) << "システム opened no menu";
  ASSERT_TRUE(x.Press(kTitle, kAsideX, kAsideY));
  ASSERT_TRUE(WaitForArea(x, title, kMenuArea, false)) << "the press aside left the menu open";
  ASSERT_TRUE(program->Signal(SIGSTOP));
  ASSERT_TRUE(program->WaitForStop(kPatience)) << "the program did not stop";
  x.Release();
  ASSERT_TRUE(x.Click(kTitle, kStripX[1], kStripY));
  ASSERT_TRUE(program->Signal(SIGCONT));
  EXPECT_TRUE(WaitForArea(x, title, kMenuArea, true)) << "the click on 設定 opened no menu";
}

// A key pressed and released while the program drew no frame (a busy machine; here the program
// is stopped meanwhile, so that both reach it together) still acts in a box and in a dialog: Esc
// closes バージョン情報's box and the settings dialog.
TEST_F(DemoWindow, MenusAnswerAKeyThatCameWithItsRelease) {
  const auto pressWhileStopped = [&](const char* key) {
    if (!program->Signal(SIGSTOP) || !program->WaitForStop(kPatience)) return false;
    const bool pressed = x.PressKeys(kTitle, {key}, display_test::kKeyHoldMs);
    return program->Signal(SIGCONT) && pressed;
  };
  ASSERT_TRUE(x.Click(kTitle, kStripX[2], kStripY));
  ASSERT_TRUE(WaitForArea(x, title, kMenuArea, true)) << "ヘルプ opened no menu";
  ASSERT_TRUE(x.Click(kTitle, kAboutItemX, kAboutItemY));
  ASSERT_TRUE(WaitForArea(x, title, kDialogArea, true)) << "the item's click did nothing";
  ASSERT_TRUE(pressWhileStopped("Escape"));
  EXPECT_TRUE(WaitForArea(x, title, kDialogArea, false)) << "Esc left the box open";

  ASSERT_TRUE(x.PressKeysReleasingInOrder(kTitle, {"Alt_L", "c"}, display_test::kKeyHoldMs));
  ASSERT_TRUE(WaitForArea(x, title, kMenuArea, true)) << "Alt+C opened no menu";
  ASSERT_TRUE(x.PressKeys(kTitle, {"c"}, display_test::kKeyHoldMs));
  ASSERT_TRUE(WaitForArea(x, title, kDialogArea, true)) << "C opened no dialog";
  ASSERT_TRUE(pressWhileStopped("Escape"));
  EXPECT_TRUE(WaitForArea(x, title, kDialogArea, false)) << "Esc left the dialog open";
}

// In a menu the keyboard opened, the letter an item carries chooses it: Alt+C opens 設定(C), and
// C then opens 詳細設定(C)'s dialog.
TEST_F(DemoWindow, AltCThenCOpensTheSettingsDialog) {
  ASSERT_TRUE(x.PressKeysReleasingInOrder(kTitle, {"Alt_L", "c"}, display_test::kKeyHoldMs));
  ASSERT_TRUE(WaitForArea(x, title, kMenuArea, true)) << "Alt+C opened no menu";
  ASSERT_TRUE(x.PressKeys(kTitle, {"c"}, display_test::kKeyHoldMs));
  EXPECT_TRUE(WaitForArea(x, title, kDialogArea, true)) << "C opened no dialog";
  ASSERT_TRUE(x.PressKeys(kTitle, {"Escape"}, display_test::kKeyHoldMs));
  EXPECT_TRUE(WaitForArea(x, title, kDialogArea, false)) << "Esc left the dialog open";
}

// Keys pressed briefly or released in either order: F10 tapped (held 40 ms) opens the menu and
// Esc closes it; Alt+Enter switches to full screen and back whether Return or Alt is released
// first.
TEST_F(DemoWindow, MenusAnswerShortAndReorderedKeys) {
  ASSERT_TRUE(x.PressKeys(kTitle, {"F10"}, 40));
  EXPECT_TRUE(WaitForArea(x, title, kMenuArea, true)) << "F10 tapped opened no menu";
  ASSERT_TRUE(x.PressKeys(kTitle, {"Escape"}, 120));
  ASSERT_TRUE(WaitForArea(x, title, kMenuArea, false)) << "Esc left the menu open";
  // The window's width as the window manager has it once the switch has settled.
  const auto widthAfter = [this](int expected) {
    int width = 0;
    int height = 0;
    test_support::CPatience waiting(kShortPatience);
    while (waiting.Lasts()) {
      x.GetSize(x.WaitForWindow(kTitle), width, height);
      if (width == expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return width;
  };
  for (const bool altFirst : {false, true}) {
    SCOPED_TRACE(altFirst ? "Alt released first" : "Return released first");
    const auto press = [&] {
      return altFirst ? x.PressKeysReleasingInOrder(kTitle, {"Alt_L", "Return"}, 120)
                      : x.PressKeys(kTitle, {"Alt_L", "Return"}, 120);
    };
    ASSERT_TRUE(press());
    EXPECT_EQ(widthAfter(1280), 1280) << "Alt+Enter did not switch to full screen";
    ASSERT_TRUE(press());
    EXPECT_EQ(widthAfter(display_test::kPictureWidth), display_test::kPictureWidth)
        << "Alt+Enter did not switch back to the window";
  }
}

// A UserData folder that cannot be made is said before the game's window shows, in a box sized
// to its long lines with its button whole, and on standard error; Enter answers the box, also
// when its press and release come together (the program stopped meanwhile, as a busy machine
// draws no frame), and the game goes on in its window.
TEST(DemoWindowBoxes, UserDataThatCannotBeMadeIsSaidWholeAndOnStandardError) {
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "Enter came with its release" : "Enter held");
    test_support::CTemporaryFolder folder;
    const std::string blocker = folder.File("NotAFolder");
    std::ofstream(blocker) << "a file where the UserData folder's parent should be";
    const std::string errors = folder.File("errors.txt");
    CXScreen x;
    ASSERT_TRUE(x.IsOpen());
    CChild program({"--data", kDemoData, "--user-data", blocker + "/UserData"}, environ, errors);
    ASSERT_TRUE(program.Started());
    const CXScreen::WindowId box = x.WaitForShownWindow(kTitle);
    ASSERT_NE(box, 0u) << "no box came";
    int width = 0;
    int height = 0;
    ASSERT_TRUE(x.GetSize(box, width, height));
    // The box once cut its lines and its button at 314 x 114; the longest of its lines is wider.
    EXPECT_GT(width, 500);
    EXPECT_GT(height, 120);
    if (stopped) {
      ASSERT_TRUE(program.Signal(SIGSTOP));
      ASSERT_TRUE(program.WaitForStop(kPatience));
    }
    ASSERT_TRUE(x.PressKeys(kTitle, {"Return"}, 120));
    if (stopped) {
      ASSERT_TRUE(program.Signal(SIGCONT));
    }
    // The game goes on without its UserData folder: its window comes in the box's place.
    int shownWidth = 0;
    test_support::CPatience waiting(kPatience);
    while (shownWidth != display_test::kPictureWidth && waiting.Lasts()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      x.GetSize(x.WaitForShownWindow(kTitle), shownWidth, height);
    }
    EXPECT_EQ(shownWidth, display_test::kPictureWidth) << "Enter left the box";
    // Ended, its data could not be saved: code 5.
    ASSERT_TRUE(program.Signal(SIGTERM));
    EXPECT_EQ(program.WaitForExit(kPatience), 5);
    std::ifstream said(errors);
    const std::string text((std::istreambuf_iterator<char>(said)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("UserDataフォルダを作成できません"), std::string::npos) << text;
  }
}
