#pragma once
// Distinct kanji for the text benchmarks: the first kanji of the first level in Shift-JIS
// order, each a two-byte Shift-JIS character. The first 2,965 codes from 0x889F are all of the
// first level, so any count up to that holds distinct, drawable characters.

#include <cstddef>
#include <string>
#include <vector>

inline std::vector<std::string> FirstLevelKanji(std::size_t count) {
  std::vector<std::string> list;
  for (unsigned lead = 0x88; lead <= 0x9F && list.size() < count; ++lead) {
    for (unsigned trail = lead == 0x88 ? 0x9F : 0x40; trail <= 0xFC && list.size() < count;
         ++trail) {
      if (trail == 0x7F) continue;
      list.push_back(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  return list;
}
