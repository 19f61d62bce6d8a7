#include "decor/core/wheel_notches.h"

namespace {

constexpr int kWheelDelta = 120;

}  // namespace

int WheelDeltaToNotches(int delta, int& remainder) {
  // In 64 bits: a carried remainder plus a whole message cannot overflow.
  const long long total = static_cast<long long>(remainder) + delta;
  remainder = static_cast<int>(total % kWheelDelta);
  return static_cast<int>(total / kWheelDelta);
}
