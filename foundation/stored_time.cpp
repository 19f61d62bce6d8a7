/*
 * Reads the local clock once and rearranges its calendar into nine stored integers.
 */
#include "foundation/stored_time.h"

#include "foundation/clock.h"

CStoredTime GetStoredLocalTime() {
  const platform::CalendarTime now = GetLocalTime();
  return {now.second,      now.minute,  now.hour,    now.day, now.month - 1,
          now.year - 1900, now.weekDay, now.yearDay, 0};
}
