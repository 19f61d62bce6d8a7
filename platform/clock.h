#pragma once
// The one source of time. Everything that waits or paces asks this clock, so the headless
// backend's virtual clock drives the whole engine in tests.

#include <cstdint>

namespace platform {

class IClock {
 public:
  virtual ~IClock() = default;
  // Monotonic time in microseconds since an arbitrary origin.
  virtual uint64_t NowMicroseconds() const = 0;
  // Suspends the calling thread; the virtual clock advances instead of waiting.
  virtual void SleepMilliseconds(uint32_t milliseconds) = 0;
  // Called on every turn of a busy wait: a real clock lets other threads run; the virtual clock
  // moves on by a millisecond, so a busy wait on it ends deterministically.
  virtual void Relax();
};

}  // namespace platform
