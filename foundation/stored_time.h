#pragma once
// The local time as the player's files store it: nine 32-bit fields in the C library's calendar
// order.

#include <array>
#include <cstdint>

// Seconds, minutes, hours, day of the month, month 0-11, years since 1900, day of the week, day
// of the year, daylight saving (not known: 0).
using CStoredTime = std::array<int32_t, 9>;

// The current local time (the platform clock's calendar) in that form.
CStoredTime GetStoredLocalTime();
