// The engine application: the frame time its loop hands the stages (gaps, switches, activation,
// the counter's wrap, a clock-sync sound), the frame pacing at BaseFPS, and the start-up check
// that stops a run before its loop.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>

#include "app/application.h"
#include "app/main_window.h"
#include "app/screen.h"
#include "app/system_config.h"
#include "decor/core/library_lifetime.h"
#include "decor/core/stage.h"
#include "foundation/clock.h"
#include "platform/headless/headless_platform.h"
#include "platform/input_events.h"
#include "platform/input_method.h"
#include "platform/message_queue.h"
#include "tests/app/shell_fixture.h"

namespace {

// A bare stage that logs the elapsed time of each update into a log all its kind share.
class CTimedStage : public CStageBase {
 public:
  explicit CTimedStage(std::vector<unsigned>& updates) : m_updates(updates) {}
  void Shutdown() override {}
  void BeginFrame() override {}
  void Update(unsigned elapsedMs) override { m_updates.push_back(elapsedMs); }
  void Prepare(const CTransform2D&) override {}
  void Draw(CSurface&, const CTransform2D&, const CIntRect*) override {}
  void Present(CPresentTarget&) override {}
  std::unique_ptr<CStageBase> Clone() const override {
    return std::make_unique<CTimedStage>(m_updates);
  }
  void Invalidate() override {}

 private:
  std::vector<unsigned>& m_updates;
};

// A sound channel of group 3 whose play positions come from a list, one per question.
class CScriptedSound : public CStageSound {
 public:
  std::vector<unsigned> positions;
  bool GetPlayPosition(int group, int channel, unsigned& positionMs) override {
    if (group != 3 || channel != 0 || positions.empty()) return false;
    positionMs = positions.front();
    positions.erase(positions.begin());
    return true;
  }
};

// Runs the loop for a number of frames; before each frame's messages the virtual clock moves
// on by the frame's gap and the frame's extra step runs.
class CScriptedFrames : public CFrameObserver {
 public:
  CScriptedFrames(platform::headless::CVirtualClock& clock, int frames)
      : m_clock(clock), m_frames(frames) {}
  std::map<int, unsigned> gaps;
  std::map<int, std::function<void()>> steps;
  std::vector<uint32_t> frameStarts;

  void BeforeFrame(int frame) override {
    if (gaps.count(frame) != 0) m_clock.AdvanceMilliseconds(gaps[frame]);
    if (steps.count(frame) != 0) steps[frame]();
    frameStarts.push_back(GetTimeMs());
  }
  bool AfterFrame(int frame, const CSurface&) override { return frame < m_frames; }

 private:
  platform::headless::CVirtualClock& m_clock;
  int m_frames;
};

}  // namespace

// Raw gaps become the frame time as the rules say: one gap over 3000 ms counts as 17 once
// (3000 itself is taken, 3001 is not), a second right after it is taken unless over 10000 ms
// (10000 is taken, 10001 is not); a call, a jump, a return and an activation make the next frame
// 17 ms whatever passed; the counter's wrap reads the true gap; a clock-sync sound's position
// replaces the clock until its group is not a sound group.
TEST(ApplicationTest, FrameTime) {
  auto& headless = platform::headless::InstallHeadless();
  ResetFrameTimeFlags();
  shell_test::CTestApp app;
  std::vector<unsigned> updates;
  app.body = [&](shell_test::CTestApp& shell) {
    CApplication application;
    CStageManager& manager = application.GetStageManager();
    auto sound = std::make_unique<CScriptedSound>();
    sound->positions = {1040};
    manager.SetSound(std::move(sound));
    application.SetupScreen();
    FrameLimiter().SetFrameRate(0);
    headless.clock.SetMicroseconds(0xFFFFFFF0ull * 1000);
    manager.SetFirstStage(std::make_unique<CTimedStage>(updates));
    const unsigned kGaps[] = {32, 16,   3000, 3001, 10000, 3001, 10001, 16, 5000,
                              16, 5000, 5000, 5000, 12000, 40,   40,    40, 40,
                              40, 500,  40,   40,   16,    16,   16,    16};
    constexpr int kFrames = static_cast<int>(std::size(kGaps));
    CScriptedFrames frames(headless.clock, kFrames);
    for (int i = 0; i < kFrames; ++i) frames.gaps[i + 1] = kGaps[i];
    frames.steps[15] = [&] { manager.CallStage(std::make_unique<CTimedStage>(updates)); };
    frames.steps[16] = [&] { manager.ReturnStage(""); };
    frames.steps[17] = [&] { manager.JumpStage(std::make_unique<CTimedStage>(updates)); };
    frames.steps[18] = [&] {
      platform::SendMessage(shell.GetMainWindow().GetHandle(), platform::WM_ACTIVATE,
                            platform::WA_ACTIVE, 0);
    };
    frames.steps[20] = [] { SetClockSyncMaster(3, 0, 1000); };
    frames.steps[22] = [] { SetClockSyncMaster(7, 0, 0); };
    application.SetFrameObserver(&frames);
    application.MainLoop();
    application.SetFrameObserver(nullptr);
    EXPECT_FALSE(IsClockSyncMaster());
  };
  EXPECT_EQ(app.Run(), CWindowApp::kRunDone);
  const std::vector<unsigned> expected = {32, 16, 3000, 17, 10000, 17, 17, 16, 17,
                                          16, 17, 5000, 17, 17,    17, 17, 17, 17,
                                          40, 40, 40,   40, 16,    16, 16, 16};
  EXPECT_EQ(updates, expected);
}

// At BaseFPS 60 the pacer's period is 65536000 / 60 in 16.16 milliseconds, and 60 frames take
// one second of virtual time, give or take a millisecond.
TEST(ApplicationTest, PacingAtBaseFps) {
  auto& headless = platform::headless::InstallHeadless();
  ResetFrameTimeFlags();
  SystemConfig().ResetToDefaults();
  ASSERT_EQ(SystemConfig().GetBaseFPS(), 60);
  shell_test::CTestApp app;
  CScriptedFrames frames(headless.clock, 61);
  app.body = [&](shell_test::CTestApp&) {
    CApplication application;
    application.SetupScreen();
    EXPECT_EQ(FrameLimiter().GetPeriod(), 1092266u);
    application.SetFrameObserver(&frames);
    application.MainLoop();
    application.SetFrameObserver(nullptr);
  };
  app.Run();
  ASSERT_EQ(frames.frameStarts.size(), 61u);
  EXPECT_NEAR(static_cast<double>(frames.frameStarts[60] - frames.frameStarts[0]), 1000.0, 1.0);
}

// A display that cannot be used stops the run before its loop: the box says why, nothing is
// drawn, and Run answers that start-up was refused.
TEST(ApplicationTest, StartupCheckStopsTheRun) {
  auto& headless = platform::headless::InstallHeadless();
  headless.windows.SetDisplay(1024, 768, {}, 0);
  // The diagnosis report (its own boxes) is not what this run is about.
  CSystemConfigValues values;
  SystemConfig().GetValues(values);
  values.isDiagnosis = false;
  SystemConfig().Assign(values);
  shell_test::CTestApp app;
  CScriptedFrames frames(headless.clock, 1);
  int result = 0;
  app.body = [&](shell_test::CTestApp&) {
    CApplication application;
    application.SetFrameObserver(&frames);
    result = application.Run();
    application.SetFrameObserver(nullptr);
  };
  app.Run();
  EXPECT_EQ(result, CApplication::kStartupRefused);
  EXPECT_TRUE(frames.frameStarts.empty());
  const auto boxes = headless.messageBoxes.Shown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Velmora!");
  SystemConfig().ResetToDefaults();
  platform::headless::InstallHeadless();
}

// What controls, texts and movies ask of the shell: the settings come from the configuration as
// it is now; capture is counted (captured at 1 and 2, let go only back at 0, an extra release
// changes nothing and the next request captures again); keys and the pointer mapping are the
// main window's.
TEST(ApplicationTest, ShellAnswersForControlsAndTexts) {
  auto& headless = platform::headless::InstallHeadless();
  shell_test::CTestApp app;
  app.body = [&](shell_test::CTestApp& self) {
    CApplication application;
    CStageShell& shell = application;
    EXPECT_TRUE(shell.IsAntiText());
    EXPECT_TRUE(shell.IsPlayMovie());
    EXPECT_TRUE(shell.IsPlayBGM());
    EXPECT_EQ(shell.GetBGMVolume(), 100);
    EXPECT_TRUE(shell.IsAutoPause());
    CSystemConfigValues values;
    SystemConfig().GetValues(values);
    values.isAntiText = false;
    values.isPlayMovie = false;
    values.isPlayBGM = false;
    values.bgmVolume = 35;
    values.isAutoPause = false;
    SystemConfig().Assign(values);
    EXPECT_FALSE(shell.IsAntiText());
    EXPECT_FALSE(shell.IsPlayMovie());
    EXPECT_FALSE(shell.IsPlayBGM());
    EXPECT_EQ(shell.GetBGMVolume(), 35);
    EXPECT_FALSE(shell.IsAutoPause());
    EXPECT_FALSE(shell.IsCursorHidden());

    const platform::WindowHandle window = self.GetMainWindow().GetHandle();
    EXPECT_FALSE(shell.IsMouseCaptured());
    shell.SetMouseCapture();
    EXPECT_EQ(headless.windows.Capture(), window);
    shell.SetMouseCapture();
    EXPECT_TRUE(shell.IsMouseCaptured());
    shell.ReleaseMouseCapture();
    EXPECT_EQ(headless.windows.Capture(), window);
    EXPECT_TRUE(shell.IsMouseCaptured());
    shell.ReleaseMouseCapture();
    EXPECT_EQ(headless.windows.Capture(), nullptr);
    EXPECT_FALSE(shell.IsMouseCaptured());
    shell.ReleaseMouseCapture();
    shell.SetMouseCapture();
    EXPECT_EQ(headless.windows.Capture(), window);
    shell.ReleaseMouseCapture();

    EXPECT_FALSE(shell.IsKeyOperation());
    EXPECT_FALSE(shell.IsVirtualKeyDown('K'));
    platform::InputEvent key;
    key.kind = platform::InputEventKind::KeyDown;
    key.virtualKey = 'K';
    headless.windows.Inject(window, {key});
    self.PumpMessages();
    EXPECT_TRUE(shell.IsVirtualKeyDown('K'));
    EXPECT_TRUE(shell.IsKeyOperation());

    ASSERT_EQ(self.GetMainWindow().SetClientSize(1600, 1200), 0);
    int originX = 0;
    int originY = 0;
    platform::Windows().GetClientOrigin(window, originX, originY);
    int x = originX + 1599;
    int y = originY + 10;
    shell.ScreenToPicture(x, y);
    EXPECT_EQ(x, 799);
    EXPECT_EQ(y, 5);
  };
  app.Run();
  SystemConfig().ResetToDefaults();
}

// The composition window of an edit box at the picture point (250, 284) with a 24-pixel font,
// through the shell's mapping to the client area and the platform's to the window's own pixels:
// in a window the client area is the picture stretched to its size, below the 22-pixel menu
// strip; in full screen it is the picture, which the display shows scaled to fit and centred.
// The client point is where the pointer's mapping finds the picture point again.
TEST(ApplicationTest, CompositionWindowFollowsTheWindowsSizeAndMode) {
  constexpr struct {
    const char* name;
    bool full;
    int width, height;  // the client size in a window, the display's in full screen
    bool modeListed;    // full screen: 800 x 600 is a mode of the display
    int clientX, clientY, fontHeight;
    platform::WindowRect textRect;
  } kCases[] = {
      {"800x600 window", false, 800, 600, true, 250, 284, 24, {250, 306, 251, 330}},
      {"1600x1200 window", false, 1600, 1200, true, 500, 568, 48, {500, 590, 501, 638}},
      {"1024x600 window", false, 1024, 600, true, 320, 284, 24, {320, 306, 321, 330}},
      {"800x600 mode", true, 1024, 768, true, 250, 284, 24, {250, 284, 251, 308}},
      {"1024x600 desktop", true, 1024, 600, false, 250, 284, 24, {362, 284, 363, 308}},
      {"1920x1080 desktop", true, 1920, 1080, false, 250, 284, 24, {690, 511, 691, 554}},
      {"1280x1024 desktop", true, 1280, 1024, false, 250, 284, 24, {400, 486, 401, 524}},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    auto& headless = platform::headless::InstallHeadless();
    if (test.full) {
      std::vector<platform::DisplayMode> modes = {{test.width, test.height, 32}};
      if (test.modeListed) modes.push_back({800, 600, 32});
      headless.windows.SetDisplay(test.width, test.height, modes, 32);
    }
    shell_test::CTestApp app;
    app.body = [&](shell_test::CTestApp& self) {
      CApplication application;
      CStageShell& shell = application;
      CMainWindow& window = self.GetMainWindow();
      CScreen& screen = application.GetScreen();
      if (test.full) {
        ASSERT_EQ(screen.ChangeMode(true, 800, 600, 32), CScreen::kChangeDone);
        ASSERT_EQ(screen.IsDesktopFullScreen(), !test.modeListed);
      } else {
        ASSERT_EQ(window.SetClientSize(test.width, test.height), 0);
      }
      double x = 250;
      double y = 284;
      double bottom = 284 + 24;
      double unused = 0;
      shell.PictureToClient(x, y);
      shell.PictureToClient(unused, bottom);
      const int clientX = static_cast<int>(x);
      const int clientY = static_cast<int>(y);
      const int fontHeight = static_cast<int>(bottom - y);
      EXPECT_EQ(clientX, test.clientX);
      EXPECT_EQ(clientY, test.clientY);
      EXPECT_EQ(fontHeight, test.fontHeight);

      int originX = 0;
      int originY = 0;
      if (!test.full) platform::Windows().GetClientOrigin(window.GetHandle(), originX, originY);
      int pointerX = originX + clientX;
      int pointerY = originY + clientY;
      shell.ScreenToPicture(pointerX, pointerY);
      EXPECT_EQ(pointerX, 250);
      EXPECT_EQ(pointerY, 284);

      platform::InputMethods().SetCompositionFont(window.GetHandle(),
                                                  {"font", fontHeight, platform::SHIFTJIS_CHARSET});
      platform::InputMethods().SetCompositionWindow(window.GetHandle(), clientX, clientY);
      platform::headless::CInputMethodRecorder::CompositionRecord record;
      ASSERT_TRUE(headless.inputMethods.GetComposition(window.GetHandle(), record));
      EXPECT_EQ(record.textRect, test.textRect);
      if (test.full) {
        ASSERT_EQ(screen.ChangeMode(false, 0, 0, 0), CScreen::kChangeDone);
      }
    };
    app.Run();
  }
}

namespace {

// What the shut-down steps below record; static, as the steps stay registered.
std::vector<int> g_shutdownSteps;
void FirstShutdownStep() { g_shutdownSteps.push_back(1); }
void SecondShutdownStep() { g_shutdownSteps.push_back(2); }

}  // namespace

// The libraries' shut-down steps run at the shut-down in the order added, each once however
// often it was added.
TEST(ApplicationTest, ShutdownRunsEachStepOnce) {
  platform::headless::InstallHeadless();
  g_shutdownSteps.clear();
  AddShutdownStep(FirstShutdownStep);
  AddShutdownStep(SecondShutdownStep);
  AddShutdownStep(FirstShutdownStep);
  shell_test::CTestApp app;
  app.body = [](shell_test::CTestApp&) {
    CApplication application;
    application.Shutdown();
  };
  app.Run();
  EXPECT_EQ(g_shutdownSteps, (std::vector<int>{1, 2}));
}

namespace {

// A text library link that logs the shell's calls.
class CLoggingTextLink : public CTextLibraryLink {
 public:
  explicit CLoggingTextLink(std::vector<std::string>& calls) : m_calls(calls) {}
  void LoadSystemDefinitions() override { m_calls.push_back("definitions"); }
  void DetectLargeMemory() override { m_calls.push_back("memory"); }
  void ClearCaches() override { m_calls.push_back("clear"); }

 private:
  std::vector<std::string>& m_calls;
};

}  // namespace

// The text library's link is called where the shell's steps need it: the memory check during
// screen set-up, the definition files when the game loads them, the clears at shut-down.
TEST(ApplicationTest, TextLibraryLinkRunsInTheShellSteps) {
  platform::headless::InstallHeadless();
  ResetFrameTimeFlags();
  SystemConfig().ResetToDefaults();
  std::vector<std::string> calls;
  CLoggingTextLink link(calls);
  CTextLibraryLink* const saved = SetTextLibraryLink(&link);
  shell_test::CTestApp app;
  app.body = [&](shell_test::CTestApp&) {
    CApplication application;
    application.SetupScreen();
    EXPECT_EQ(calls, std::vector<std::string>{"memory"});
    application.LoadSystemDefinitions();
    application.Shutdown();
  };
  app.Run();
  EXPECT_EQ(SetTextLibraryLink(saved), &link);
  EXPECT_EQ(calls, (std::vector<std::string>{"memory", "definitions", "clear"}));
}
