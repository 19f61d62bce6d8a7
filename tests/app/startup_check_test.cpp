#include "app/startup_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "foundation/text_encoding.h"
#include "platform/audio_device.h"
#include "platform/message_queue.h"
#include "raster/surface.h"
#include "tests/app/diagnosis_fixture.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/golden_pictures.h"
#include "tests/support/temporary_folder.h"

namespace {

using diagnosis_test::CFixedProbes;
using diagnosis_test::CProbeScope;
using Line = CStartupCheckWindow::CLine;

constexpr int H = CStartupCheckWindow::kHeading;
constexpr int T = CStartupCheckWindow::kText;
constexpr int W = CStartupCheckWindow::kWarning;

// What one run of the full check did.
struct CheckRun {
  std::vector<Line> lines;
  uint64_t elapsedMs = 0;
  int firstDrawnLine = 0;
  size_t presentedFrames = 0;
  std::shared_ptr<CSurface> picture =
      std::make_shared<CSurface>();  // what the window shows at the end
};

class StartupCheckTest : public ::testing::Test {
 protected:
  StartupCheckTest() : m_scope(probes, folder.Path().string() + "/") {}

  // Runs the full check inside a running application, so each line reaches the main window;
  // prepare runs before the check, after once it has ended; finished, when given, takes whether
  // the check ran whole.
  CheckRun Run(const std::function<void()>& prepare = {}, const std::function<void()>& after = {},
               bool* finished = nullptr) {
    CheckRun run;
    shell_test::CTestApp app;
    // The frames are counted by their hashes, and the last one is compared with a golden.
    headless.windows.SetFrameKeeping(platform::headless::FrameKeeping::kPictureAndHashes);
    app.body = [&](shell_test::CTestApp& self) {
      if (prepare) prepare();
      platform::headless::WindowRecord& record = shell_test::RecordOf(self);
      const size_t framesBefore = record.frameHashes.size();
      const uint64_t start = headless.clock.NowMicroseconds();
      CStartupCheckWindow check(probes);
      const bool whole = check.Run();
      if (finished != nullptr) *finished = whole;
      run.elapsedMs = (headless.clock.NowMicroseconds() - start) / 1000;
      run.lines = check.GetLines();
      run.firstDrawnLine = check.GetFirstDrawnLine();
      run.presentedFrames = record.frameHashes.size() - framesBefore;
      if (after) after();
      run.picture->Create(record.pictureWidth, record.pictureHeight);
      for (int y = 0; y < record.pictureHeight; ++y) {
        for (int x = 0; x < record.pictureWidth; ++x)
          run.picture->GetRow(y)[x] = record.picture[y * record.pictureWidth + x];
      }
    };
    app.Run();
    return run;
  }

  static void Configure(const std::function<void(CSystemConfigValues&)>& change) {
    CSystemConfigValues values;
    SystemConfig().GetValues(values);
    change(values);
    SystemConfig().Assign(values);
  }

  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  test_support::CTemporaryFolder folder{"velmora-check"};
  CFixedProbes probes;

 private:
  CProbeScope m_scope;
};

int CountOf(const std::vector<Line>& lines, int type) {
  int count = 0;
  for (const Line& line : lines) count += line.type == type ? 1 : 0;
  return count;
}

bool HasHeading(const std::vector<Line>& lines, const std::string& text) {
  for (const Line& line : lines) {
    if (line.type == H && line.text == text) return true;
  }
  return false;
}

// On a computer that meets everything: "Please Wait ...", the six headings with their lines and
// "OK" under "[Sound]", each line presented as it comes, 100 ms per section, the picture as the
// golden one (white text, headings at x 4, lines at x 24).
TEST_F(StartupCheckTest, AllGoodShowsEverySectionIn700Ms) {
  const CheckRun run = Run();
  const std::vector<Line> expected = {
      {H, "Please Wait ..."},
      {H, "[CPU]"},
      {T, "Intel (SSE2,SSE,MMX)"},
      {H, "[Memoy]"},
      {T, "Total 8192 MB"},
      {T, "Free  5120 MB"},
      {H, "[OS]"},
      {T, "Linux 6.1.0-test"},
      {H, "[DirectX]"},
      {T, "DirectX 9.0 or later"},
      {H, "[Graphics]"},
      {T, "1024 x 768 (32 bpp)"},
      {H, "[Sound]"},
      {T, "OK"},
      {H, ""},
  };
  ASSERT_EQ(run.lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(run.lines[i].type, expected[i].type) << i;
    EXPECT_EQ(run.lines[i].text, expected[i].text) << i;
  }
  EXPECT_EQ(run.elapsedMs, 700u);
  EXPECT_EQ(run.presentedFrames, expected.size());
  EXPECT_EQ(run.firstDrawnLine, 0);
  EXPECT_TRUE(platform::SoundDeviceAvailable());
  EXPECT_EQ(probes.soundOpen, 0);
  EXPECT_EQ(velmora_test::CompareWithGolden(*run.picture, "app/goldens/startup_check.png"), "");
}

// The findings that add warnings and pauses, by the configuration and the probes' answers.
TEST_F(StartupCheckTest, FindingsWarnAndPause) {
  struct Case {
    const char* what;
    std::function<void(CFixedProbes&)> change;
    uint64_t elapsedMs;
    int warnings;
    bool soundHeading;
    bool soundAvailable;
  };
  const std::string base = folder.Path().string() + "/";
  auto baseOfLength = [base](size_t length) {
    return [base, length](CFixedProbes&) {
      SetBaseDirectory(base + std::string(length - base.size() - 1, 'p') + "/");
    };
  };
  const Case cases[] = {
      {"sound off",
       [](CFixedProbes&) { Configure([](CSystemConfigValues& v) { v.isUseSound = false; }); }, 3600,
       2, false, false},
      {"base folder of 128 bytes", baseOfLength(128), 700, 0, true, true},
      {"base folder of 129 bytes", baseOfLength(129), 3700, 3, true, true},
      {"no sound device", [](CFixedProbes& p) { p.soundOpens = false; }, 3700, 1, true, false},
      {"a 256-colour desktop", [](CFixedProbes& p) { p.graphics.desktopDepth = 8; }, 1700, 1, true,
       true},
      {"started from a CD", [](CFixedProbes& p) { p.programDriveType = kDriveCdRom; }, 3700, 2,
       true, true},
      {"MMX switched off", [](CFixedProbes&) { SetUseMMX(false); }, 3700, 2, true, true},
      {"a silent sound driver warns of nothing", [](CFixedProbes& p) { p.soundEmulated = true; },
       700, 0, true, true},
      {"muted speakers", [](CFixedProbes& p) { p.mixerMuted[1] = 1; }, 1700, 1, true, true},
      {"the wave output at 4 %", [](CFixedProbes& p) { p.mixerPercent[2] = 4; }, 1700, 1, true,
       true},
      {"unmuted lines at 5 % are heard",
       [](CFixedProbes& p) {
         p.mixerMuted[1] = p.mixerMuted[2] = 0;
         p.mixerPercent[1] = p.mixerPercent[2] = 5;
       },
       700, 0, true, true},
      {"both lines muted and silent",
       [](CFixedProbes& p) {
         p.mixerMuted[1] = p.mixerMuted[2] = 1;
         p.mixerPercent[1] = p.mixerPercent[2] = 0;
       },
       4700, 4, true, true},
      {"the mixer of a device that did not open is not asked",
       [](CFixedProbes& p) {
         p.soundOpens = false;
         p.mixerMuted[1] = 1;
       },
       3700, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    probes = CFixedProbes();
    SystemConfig().ResetToDefaults();
    SetUseMMX(true);
    SetBaseDirectory(base);
    const CheckRun run = Run([&] { c.change(probes); });
    EXPECT_EQ(run.elapsedMs, c.elapsedMs);
    EXPECT_EQ(CountOf(run.lines, W), c.warnings);
    EXPECT_EQ(HasHeading(run.lines, "[Sound]"), c.soundHeading);
    EXPECT_EQ(platform::SoundDeviceAvailable(), c.soundAvailable);
    EXPECT_EQ(probes.soundOpen, 0);
  }
}

// The session's end asked (SIGTERM or a log-out, which the backend reports as a Terminate event)
// before or while the check runs: the check pauses no more and runs no further section, answers
// that it was cut short, and leaves the end queued for the application, which ends the session
// with it. An end that was cancelled (WM_ENDSESSION 0) changes nothing.
TEST_F(StartupCheckTest, TheSessionsEndStopsTheCheck) {
  const auto endTheSession = [this] {
    platform::InputEvent end;
    end.kind = platform::InputEventKind::Terminate;
    headless.windows.Inject(platform::Windows().MainWindow(), {end});
  };
  const struct {
    const char* what;
    std::function<void()> before;
    std::function<void()> whenSoundIsTried;
    uint64_t elapsedMs;
    // The heading the check stops before; null when it runs whole.
    const char* stopsBefore;
  } kCases[] = {
      {"nothing asked", [] {}, {}, 5700, nullptr},
      {"the session ends before the check", endTheSession, {}, 0, "[CPU]"},
      // The sound section still lists what it found, without its pause.
      {"the session ends in the sound section", [] {}, endTheSession, 2500, ""},
      {"a cancelled end",
       [] {
         platform::PostMessage(platform::Windows().MainWindow(), platform::WM_ENDSESSION, 0, 0);
       },
       {},
       5700,
       nullptr},
  };
  std::vector<Line> wholeCheck;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    bool endQueued = false;
    bool finished = false;
    probes.whenSoundIsTried = c.whenSoundIsTried;
    const CheckRun run = Run(
        [&] {
          probes.os.kind = 7;         // 2000 ms
          probes.soundOpens = false;  // 3000 ms
          c.before();
        },
        [&] {
          platform::WindowMessage message;
          while (platform::PeekMessage(message)) {
            endQueued |= message.id == platform::WM_ENDSESSION && message.wParam != 0;
          }
        },
        &finished);
    EXPECT_EQ(run.elapsedMs, c.elapsedMs);
    EXPECT_EQ(endQueued, c.stopsBefore != nullptr);
    EXPECT_EQ(finished, c.stopsBefore == nullptr);
    if (wholeCheck.empty()) wholeCheck = run.lines;
    size_t shown = wholeCheck.size();
    if (c.stopsBefore != nullptr) {
      shown = 0;
      while (shown < wholeCheck.size() &&
             !(wholeCheck[shown].type == H && wholeCheck[shown].text == c.stopsBefore))
        ++shown;
      ASSERT_LT(shown, wholeCheck.size()) << "no heading " << c.stopsBefore;
    }
    ASSERT_EQ(run.lines.size(), shown);
    for (size_t i = 0; i < shown; ++i) EXPECT_EQ(run.lines[i].text, wholeCheck[i].text);
  }
  probes.whenSoundIsTried = nullptr;
}

// A full-screen mode in the configuration is announced as the last line.
TEST_F(StartupCheckTest, FullScreenModeIsAnnounced) {
  const CheckRun run =
      Run([] { Configure([](CSystemConfigValues& v) { v.screenMode = kScreenFull32; }); });
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back().text, ShiftJisFromUtf8("フルスクリーンモードに切り替えます"));
  EXPECT_EQ(run.elapsedMs, 700u);
}

// More lines than fit in 600 pixels: the oldest scroll off the top and the check waits 1000 ms
// more at the end. The picture shows the Japanese lines, errors red and warnings yellow.
TEST_F(StartupCheckTest, OverflowScrollsAndWaitsLonger) {
  const std::string base = folder.Path().string() + "/";
  const CheckRun run = Run([&] {
    probes.cpu.cpuidSupported = false;                        // 2 lines, 1000 ms
    probes.memory = CMemoryStatus{32ull << 20, 16ull << 20};  // 4 more lines, 2000 ms
    probes.os.kind = 7;                                       // 2 lines, 2000 ms
    probes.directXVersion = 0;                                // 3 lines, 3000 ms, no section pause
    probes.graphics.available = false;                        // 2 lines, 3000 ms, no section pause
    probes.soundOpens = false;                                // 2 lines, 3000 ms
    probes.programDriveType = kDriveRemote;                   // 2 lines
    SetUseMMX(false);                                         // 2 lines
    SetBaseDirectory(base + std::string(129, 'p') + "/");     // 3 lines, 3000 ms
  });
  EXPECT_GT(run.firstDrawnLine, 0);
  int height = 0;
  for (size_t i = run.firstDrawnLine; i < run.lines.size(); ++i)
    height += run.lines[i].type == H ? 26 : 18;
  EXPECT_LE(height, 600);
  EXPECT_GT(height + (run.lines[run.firstDrawnLine - 1].type == H ? 26 : 18), 600);
  EXPECT_EQ(CountOf(run.lines, CStartupCheckWindow::kError), 2);
  EXPECT_EQ(run.elapsedMs, 1100u + 2100 + 2100 + 3000 + 3000 + 3100 + 3100 + 1000);
  EXPECT_EQ(velmora_test::CompareWithGolden(*run.picture, "app/goldens/startup_check_scrolled.png"),
            "");
}

// The short check: the sound device is asked only when sound is in use, and given back.
TEST_F(StartupCheckTest, ShortCheckProbesTheSoundDevice) {
  struct Case {
    bool useSound;
    bool opens;
    bool available;
    int opened;
  };
  const Case cases[] = {{true, true, true, 1}, {true, false, false, 0}, {false, true, false, 0}};
  for (const Case& c : cases) {
    probes = CFixedProbes();
    probes.soundOpens = c.opens;
    Configure([&](CSystemConfigValues& v) { v.isUseSound = c.useSound; });
    platform::SetSoundDeviceAvailable(!c.available);
    ProbeSoundDevice();
    EXPECT_EQ(platform::SoundDeviceAvailable(), c.available) << c.useSound << c.opens;
    EXPECT_EQ(probes.soundOpenCount, c.opened);
    EXPECT_EQ(probes.soundOpen, 0);
  }
}

}  // namespace
