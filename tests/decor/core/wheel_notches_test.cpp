// The wheel's travel in notches: one per 120, in either direction, with what is left over carried
// to the next message.

#include "decor/core/wheel_notches.h"

#include <gtest/gtest.h>

#include <vector>

TEST(WheelNotchesTest, NotchesAndCarriedRemainders) {
  struct CCase {
    std::vector<int> deltas;
    std::vector<int> notches;
    int remainder;
  };
  const CCase kCases[] = {
      {{120}, {1}, 0},
      {{240}, {2}, 0},
      {{-120}, {-1}, 0},
      {{119}, {0}, 119},
      {{60, 60}, {0, 1}, 0},
      {{119, 1}, {0, 1}, 0},
      {{-60, -60}, {0, -1}, 0},
      {{-60, 30, -90}, {0, 0, -1}, 0},
      {{-60, 180}, {0, 1}, 0},
      {{100, 150}, {0, 2}, 10},
      {{-119, -1, -119}, {0, -1, 0}, -119},
  };
  for (const CCase& c : kCases) {
    int remainder = 0;
    std::vector<int> notches;
    for (int delta : c.deltas) notches.push_back(WheelDeltaToNotches(delta, remainder));
    EXPECT_EQ(notches, c.notches) << c.deltas.front();
    EXPECT_EQ(remainder, c.remainder) << c.deltas.front();
  }
}
