#pragma once
// The engine's millisecond clock, the local calendar and the frame pacer of the main loop. All
// read the platform clock, so the headless backend's virtual clock drives them in tests.

#include <cstdint>

#include "platform/clock.h"

// Milliseconds of the platform clock as a wrapping 32-bit count; differences of two readings
// (unsigned subtraction) stay right across the wrap.
uint32_t GetTimeMs();

// The current local date and time of day, read anew on every call.
platform::CalendarTime GetLocalTime();

// Asks for the finest timer period the system offers. Only the first call does anything; every
// call answers the period in milliseconds (1: the platform clock counts microseconds).
unsigned SetupTimerResolution();

// Holds the main loop to a frame rate. The period is kept in 16.16 fixed-point milliseconds so
// the fraction of a millisecond carries from frame to frame: at 60 frames per second the frames
// last 16, 17, 16, 17, 17, 16, ... ms, with no drift.
class CFrameLimiter {
 public:
  static constexpr unsigned kDefaultFramesPerSecond = 60;

  CFrameLimiter();
  virtual ~CFrameLimiter() = default;

  // 0 turns pacing off. Restarts the rhythm from now.
  void SetFrameRate(unsigned framesPerSecond);
  // Restarts the rhythm from now (after the window was inactive).
  void Reset();
  // Waits until the current frame's period has passed since the previous frame ended. A frame
  // that is already late restarts the rhythm from now; lost time is not caught up.
  void WaitNextFrame();

  unsigned GetFrameRate() const { return m_framesPerSecond; }
  // The frame period in 16.16 fixed-point milliseconds.
  unsigned GetPeriod() const { return m_period; }

 private:
  unsigned m_framesPerSecond;
  unsigned m_period;
  unsigned m_accumulator;
  uint32_t m_referenceTime;
};

// The main loop's pacer.
CFrameLimiter& FrameLimiter();
