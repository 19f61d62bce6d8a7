#include <gtest/gtest.h>

#include <vector>

#include "foundation/clock.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform.h"

namespace {

using platform::headless::InstallHeadless;

// Milliseconds of every frame the pacer lets pass, measured on the virtual clock.
std::vector<uint32_t> FrameLengths(CFrameLimiter& limiter, int frames) {
  std::vector<uint32_t> lengths;
  for (int i = 0; i < frames; ++i) {
    uint32_t before = GetTimeMs();
    limiter.WaitNextFrame();
    lengths.push_back(GetTimeMs() - before);
  }
  return lengths;
}

TEST(Clock, MillisecondsWrapAt32Bits) {
  auto& headless = InstallHeadless();
  headless.clock.SetMicroseconds((uint64_t{1} << 32) * 1000 + 5999);
  EXPECT_EQ(GetTimeMs(), 5u);
  EXPECT_EQ(SetupTimerResolution(), 1u);
}

// At 60 fps the 16.16 period spreads two thirds of a millisecond: 16, 17, 17 in turn.
TEST(FrameLimiter, SixtyFramesPerSecondAlternateSixteenAndSeventeen) {
  InstallHeadless();
  CFrameLimiter limiter;
  EXPECT_EQ(limiter.GetPeriod(), 1092266u);
  std::vector<uint32_t> expected = {16, 17, 16, 17, 17, 16, 17, 17, 16};
  EXPECT_EQ(FrameLengths(limiter, 9), expected);
  // 60 frames take one second to within the fraction carried.
  uint32_t start = GetTimeMs();
  FrameLengths(limiter, 60);
  EXPECT_EQ(GetTimeMs() - start, 1000u);
}

TEST(FrameLimiter, PeriodsFollowTheRate) {
  struct Case {
    unsigned fps;
    unsigned period;
  };
  constexpr Case kCases[] = {{30, 2184533}, {45, 1456355}, {15, 4369066}, {60, 1092266}};
  InstallHeadless();
  CFrameLimiter limiter;
  for (const Case& c : kCases) {
    limiter.SetFrameRate(c.fps);
    EXPECT_EQ(limiter.GetPeriod(), c.period) << c.fps;
  }
}

// A late frame restarts the rhythm from now: no short catch-up frames follow a stall.
TEST(FrameLimiter, LateFrameRestartsWithoutCatchingUp) {
  auto& headless = InstallHeadless();
  CFrameLimiter limiter;
  FrameLengths(limiter, 3);
  headless.clock.AdvanceMilliseconds(100);
  uint32_t before = GetTimeMs();
  limiter.WaitNextFrame();
  EXPECT_EQ(GetTimeMs(), before);  // late: returns at once
  for (uint32_t length : FrameLengths(limiter, 6)) {
    EXPECT_GE(length, 16u);
    EXPECT_LE(length, 17u);
  }
  // A frame that used part of its period waits only for the rest.
  headless.clock.AdvanceMilliseconds(10);
  before = GetTimeMs();
  limiter.WaitNextFrame();
  uint32_t rest = GetTimeMs() - before;
  EXPECT_GE(rest, 6u);
  EXPECT_LE(rest, 7u);
  // With little left the pacer still ends on the exact millisecond.
  headless.clock.AdvanceMilliseconds(14);
  before = GetTimeMs();
  limiter.WaitNextFrame();
  rest = GetTimeMs() - before;
  EXPECT_GE(rest, 2u);
  EXPECT_LE(rest, 3u);
}

// The virtual clock, counting the busy turns asked of it.
class CCountingClock final : public platform::IClock {
 public:
  explicit CCountingClock(platform::IClock& base) : m_base(base) {}
  uint64_t NowMicroseconds() const override { return m_base.NowMicroseconds(); }
  void SleepMilliseconds(uint32_t milliseconds) override { m_base.SleepMilliseconds(milliseconds); }
  void Relax() override {
    ++busyTurns;
    m_base.Relax();
  }
  platform::CalendarTime LocalTime() const override { return m_base.LocalTime(); }
  int busyTurns = 0;

 private:
  platform::IClock& m_base;
};

// An idle program sleeps between frames: the pacer waits on the clock for the whole rest of the
// frame, however little is left, and never spins while the clock keeps its word.
TEST(FrameLimiter, SleepsTheWholeWaitWithoutSpinning) {
  auto& headless = InstallHeadless();
  CCountingClock counting(headless.clock);
  platform::InstallServices({&headless.messageBoxes, &counting, &headless.windows,
                             &headless.inputMethods, &headless.launcher, &headless.dialogs});
  CFrameLimiter limiter;
  for (const uint32_t used : {0u, 10u, 14u, 15u, 16u}) {
    headless.clock.AdvanceMilliseconds(used);
    limiter.WaitNextFrame();
  }
  EXPECT_EQ(counting.busyTurns, 0);
  InstallHeadless();
}

TEST(FrameLimiter, ZeroRateReturnsAtOnceAndResetRestartsTheRhythm) {
  auto& headless = InstallHeadless();
  CFrameLimiter limiter;
  limiter.SetFrameRate(0);
  EXPECT_EQ(FrameLengths(limiter, 3), (std::vector<uint32_t>{0, 0, 0}));
  limiter.SetFrameRate(60);
  headless.clock.AdvanceMilliseconds(5);
  limiter.Reset();
  EXPECT_EQ(FrameLengths(limiter, 2), (std::vector<uint32_t>{16, 17}));
}

// The rhythm survives the wrap of the 32-bit millisecond count.
TEST(FrameLimiter, KeepsTheRhythmAcrossTheClockWrap) {
  auto& headless = InstallHeadless();
  headless.clock.SetMicroseconds((uint64_t{0xFFFFFFFF} - 20) * 1000);
  CFrameLimiter limiter;
  EXPECT_EQ(FrameLengths(limiter, 4), (std::vector<uint32_t>{16, 17, 16, 17}));
}

// A limiter made anew times its first frame from its making, not from the clock's zero: made a
// second into the run, with 5 ms of work done since, its first frame still lasts one whole
// period, and the rhythm goes on from there.
TEST(FrameLimiter, FirstFrameLastsOnePeriodFromTheMaking) {
  auto& headless = InstallHeadless();
  headless.clock.SetMicroseconds(1000 * 1000);
  CFrameLimiter limiter;
  headless.clock.AdvanceMilliseconds(5);
  limiter.WaitNextFrame();
  EXPECT_EQ(GetTimeMs(), 1016u);
  EXPECT_EQ(FrameLengths(limiter, 2), (std::vector<uint32_t>{17, 16}));
}

}  // namespace
