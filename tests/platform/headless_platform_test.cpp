#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "platform/picture_hash.h"
#include "platform/sjis_conversion.h"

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

// The calendar starts on a fixed date, follows the virtual clock across a day, a month and a
// year, and refuses a date that does not exist.
TEST(HeadlessPlatform, CalendarFollowsTheVirtualClockFromTheDateSet) {
  auto& clock = platform::headless::InstallHeadless().clock;
  const auto fields = [&] {
    const platform::CalendarTime t = platform::Clock().LocalTime();
    return std::vector<int>{t.year, t.month,  t.day,    t.weekDay,     t.yearDay,
                            t.hour, t.minute, t.second, t.milliseconds};
  };
  EXPECT_EQ(fields(), (std::vector<int>{2000, 1, 1, 6, 0, 0, 0, 0, 0}));
  clock.SleepMilliseconds(90'061'001);  // a day, an hour, a minute, a second and a millisecond
  EXPECT_EQ(fields(), (std::vector<int>{2000, 1, 2, 0, 1, 1, 1, 1, 1}));

  clock.SetLocalTime(2023, 12, 31, 23, 59, 59, 999);
  EXPECT_EQ(fields(), (std::vector<int>{2023, 12, 31, 0, 364, 23, 59, 59, 999}));
  clock.AdvanceMicroseconds(1000);
  EXPECT_EQ(fields(), (std::vector<int>{2024, 1, 1, 1, 0, 0, 0, 0, 0}));
  clock.SetLocalTime(1969, 12, 31, 23, 59, 59, 500);  // before 1970 too
  clock.AdvanceMilliseconds(500);
  EXPECT_EQ(fields(), (std::vector<int>{1970, 1, 1, 4, 0, 0, 0, 0, 0}));

  for (const auto& [year, month, day, hour] :
       {std::array{2023, 2, 29, 0}, std::array{2024, 13, 1, 0}, std::array{2024, 0, 1, 0},
        std::array{2024, 4, 31, 0}, std::array{2024, 1, 1, 24}, std::array{2024, 1, 0, 0}}) {
    EXPECT_THROW(clock.SetLocalTime(year, month, day, hour), std::invalid_argument)
        << year << "-" << month << "-" << day;
  }
  EXPECT_EQ(fields(),
            (std::vector<int>{1970, 1, 1, 4, 0, 0, 0, 0, 0}));  // a refused date changes nothing

  platform::headless::InstallHeadless();
  EXPECT_EQ(fields(), (std::vector<int>{2000, 1, 1, 6, 0, 0, 0, 0, 0}));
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

// A presented frame is copied and hashed only when a test asks: by default a flush keeps
// nothing, and Reset goes back to that.
TEST(HeadlessPlatform, FramesAreKeptOnlyWhenAsked) {
  using platform::headless::FrameKeeping;
  struct Case {
    FrameKeeping keeping;
    size_t pictureSize;
    size_t hashes;
  };
  constexpr std::array<Case, 3> kCases{{{FrameKeeping::kNothing, 0, 0},
                                        {FrameKeeping::kPicture, 4, 0},
                                        {FrameKeeping::kPictureAndHashes, 4, 2}}};
  const std::array<uint32_t, 4> pixels{1, 2, 3, 4};
  for (const Case& c : kCases) {
    auto& headless = platform::headless::InstallHeadless();
    headless.windows.SetFrameKeeping(c.keeping);
    const platform::WindowHandle window =
        headless.windows.CreateWindow({.title = "t", .clientWidth = 2, .clientHeight = 2});
    headless.windows.Present(window, 0, 0, 2, 2, pixels.data(), 2);
    headless.windows.Flush(window);
    headless.windows.Flush(window);
    const auto& record = *static_cast<platform::headless::WindowRecord*>(window);
    EXPECT_EQ(record.picture.size(), c.pictureSize) << int(c.keeping);
    EXPECT_EQ(record.frameHashes.size(), c.hashes) << int(c.keeping);
    if (c.hashes > 0) {
      EXPECT_EQ(record.frameHashes[1], platform::FingerprintPicture(pixels.data(), 2, 2));
    }
  }
  auto& headless = platform::headless::InstallHeadless();
  const platform::WindowHandle window =
      headless.windows.CreateWindow({.title = "t", .clientWidth = 2, .clientHeight = 2});
  headless.windows.Present(window, 0, 0, 2, 2, pixels.data(), 2);
  headless.windows.Flush(window);
  EXPECT_TRUE(static_cast<platform::headless::WindowRecord*>(window)->frameHashes.empty());
}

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
