#include "foundation/clock.h"

#include "platform/platform.h"

namespace {

// 1000 ms in 16.16 fixed point.
constexpr unsigned kSecondFixed = 65536000u;
constexpr unsigned kTimerPeriodMs = 1;

}  // namespace

uint32_t GetTimeMs() { return static_cast<uint32_t>(platform::Clock().NowMicroseconds() / 1000u); }

platform::CalendarTime GetLocalTime() { return platform::Clock().LocalTime(); }

unsigned SetupTimerResolution() {
  // The platform clock already counts microseconds; there is no system period to begin.
  return kTimerPeriodMs;
}

// The first frame lasts one period from the limiter's making. The main loop's limiter is made
// inside the application's pacing (when it first sets the frame rate), so a run's record never
// holds this reading, whichever run of the process made it.
CFrameLimiter::CFrameLimiter()
    : m_framesPerSecond(kDefaultFramesPerSecond),
      m_period(kSecondFixed / kDefaultFramesPerSecond),
      m_accumulator(0),
      m_referenceTime(GetTimeMs()) {}

void CFrameLimiter::SetFrameRate(unsigned framesPerSecond) {
  m_referenceTime = GetTimeMs();
  m_framesPerSecond = framesPerSecond;
  if (framesPerSecond != 0) {
    m_accumulator = 0;
    m_period = kSecondFixed / framesPerSecond;
  }
}

void CFrameLimiter::Reset() { m_referenceTime = GetTimeMs(); }

void CFrameLimiter::WaitNextFrame() {
  uint32_t now = GetTimeMs();
  if (m_framesPerSecond == 0) return;
  m_accumulator = m_period + (m_accumulator & 0xFFFFu);
  uint32_t wait = m_accumulator >> 16;
  uint32_t elapsed = now - m_referenceTime;
  if (wait <= elapsed) {
    m_referenceTime = now;
    return;
  }
  // The whole rest of the frame is slept: the clock's sleep is fine-grained, and an idle
  // program must leave the processor alone. Only a sleep that ends early is topped up busily.
  platform::IClock& clock = platform::Clock();
  clock.SleepMilliseconds(wait - elapsed);
  while (GetTimeMs() - m_referenceTime < wait) clock.Relax();
  m_referenceTime += wait;
}

CFrameLimiter& FrameLimiter() {
  static CFrameLimiter limiter;
  return limiter;
}
