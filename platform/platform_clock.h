#pragma once
// The one source of time. Everything that waits or paces asks this clock, so the headless
// backend's virtual clock drives the whole engine in tests; the calendar comes from here too,
// so no other part of the program reads the wall clock or the local time zone.

#include <cstdint>

namespace platform {

// A moment of the local calendar.
struct CalendarTime {
  int year = 0;          // for example 2004
  int month = 0;         // 1-12
  int day = 0;           // day of the month, 1-31
  int weekDay = 0;       // 0 Sunday to 6 Saturday
  int yearDay = 0;       // 0 for January 1st to 365
  int hour = 0;          // 0-23
  int minute = 0;        // 0-59
  int second = 0;        // 0-59, 60 in a leap second
  int milliseconds = 0;  // 0-999
};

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
  // The current date and time of day in the user's time zone.
  virtual CalendarTime LocalTime() const = 0;
};

}  // namespace platform
