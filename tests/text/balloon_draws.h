#pragma once
// How many numbers a balloon's generator has drawn since it was seeded: its next numbers are
// found in the seed's own sequence.

#include <map>
#include <vector>

#include "foundation/random.h"

namespace velmora_test {

// The count of draws `used` has made since Seed(seed), up to 16383; -1 when it is not found.
// `used` is taken by copy and left as it was.
inline int CountDrawsSinceSeed(CRandomMT used, unsigned seed) {
  constexpr int kReach = 16384;
  static std::map<unsigned, std::vector<int>> sequences;
  std::vector<int>& sequence = sequences[seed];
  if (sequence.empty()) {
    CRandomMT reference(seed);
    for (int i = 0; i < kReach + 2; ++i) sequence.push_back(reference.Next());
  }
  const int next[3] = {used.Next(), used.Next(), used.Next()};
  for (int k = 0; k < kReach; ++k) {
    const size_t i = static_cast<size_t>(k);
    if (sequence[i] == next[0] && sequence[i + 1] == next[1] && sequence[i + 2] == next[2]) {
      return k;
    }
  }
  return -1;
}

}  // namespace velmora_test
