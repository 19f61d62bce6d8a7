#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include "platform/text_encoding.h"

namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;

// The recorder keeps every box and answers from its queue, then by the default rule.
TEST(HeadlessPlatform, MessageBoxesAnswerFromTheQueueThenByDefault) {
  auto& headless = platform::headless::InstallHeadless();
  headless.messageBoxes.QueueAnswer(MessageBoxAnswer::No);
  auto& boxes = platform::MessageBoxes();
  EXPECT_EQ(boxes.Show({nullptr, "c1", "t1", MessageBoxButtons::YesNo}), MessageBoxAnswer::No);
  EXPECT_EQ(boxes.Show({nullptr, "c2", "t2", MessageBoxButtons::YesNo}), MessageBoxAnswer::Yes);
  EXPECT_EQ(boxes.Show({nullptr, "c3", "t3", MessageBoxButtons::Ok}), MessageBoxAnswer::Ok);
  auto shown = headless.messageBoxes.Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].caption, "c1");
  EXPECT_EQ(shown[2].text, "t3");
}

// Sleeping on the virtual clock moves it by exactly the time slept; nothing else moves it.
TEST(HeadlessPlatform, VirtualClockMovesOnlyWhenTold) {
  auto& headless = platform::headless::InstallHeadless();
  auto& clock = platform::Clock();
  EXPECT_EQ(clock.NowMicroseconds(), 0u);
  clock.SleepMilliseconds(16);
  headless.clock.AdvanceMicroseconds(500);
  EXPECT_EQ(clock.NowMicroseconds(), 16500u);
}

// The shared test main installs the headless backend before the first test: a test that
// installs nothing still sleeps on the virtual clock, never on real time.
TEST(HeadlessPlatform, TestsStartOnTheVirtualClockWithoutInstallingIt) {
  auto& clock = platform::Clock();
  uint64_t before = clock.NowMicroseconds();
  clock.SleepMilliseconds(3'600'000);  // an hour: real time would stall the run
  EXPECT_EQ(clock.NowMicroseconds() - before, 3'600'000'000u);
}

// A second backend with a window type of its own lives beside the headless one in one program:
// each backend's windows pass through the common handle, and neither touches the other's.
class CTestWindow final : public platform::CPlatformWindow {
 public:
  int invalidations = 0;
};

class CTestWindows final : public platform::IWindowService {
 public:
  platform::WindowHandle MainWindow() const override { return m_main; }
  void SetMainWindow(platform::WindowHandle window) override { m_main = window; }
  void Invalidate(platform::WindowHandle window, bool) override {
    if (auto* own = dynamic_cast<CTestWindow*>(window)) ++own->invalidations;
  }

 private:
  platform::WindowHandle m_main = nullptr;
};

TEST(HeadlessPlatform, AnotherBackendsWindowsShareTheHandle) {
  auto& headless = platform::headless::InstallHeadless();
  CTestWindows testWindows;
  CTestWindow testWindow;
  platform::InstallServices({.windows = &testWindows});
  platform::Windows().SetMainWindow(&testWindow);
  platform::Windows().Invalidate(platform::Windows().MainWindow(), true);
  EXPECT_EQ(testWindow.invalidations, 1);

  platform::headless::WindowRecord* record = headless.windows.OpenWindow();
  headless.windows.Raise(&testWindow);  // not a headless window: left alone
  headless.windows.Raise(record);
  EXPECT_EQ(record->raises.load(), 1);

  platform::headless::InstallHeadless();
  EXPECT_EQ(platform::Windows().MainWindow(), nullptr);
}

TEST(HeadlessPlatform, TextConvertsShiftJisAndMarksBrokenBytes) {
  EXPECT_EQ(platform::Utf8FromShiftJis("\x83\x65\x83\x58\x83\x67"), "テスト");
  EXPECT_EQ(platform::Utf8FromShiftJis("ab\x83"), "ab?");
}

}  // namespace
