// The scramblers of the player's binary files: the bytes they write are the bytes earlier
// versions wrote (so old saves and already-read records still load), and a save section comes back
// whole at every length.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/data/player_scramblers.h"

namespace {

uint32_t Fnv1a(const std::string& bytes) {
  uint32_t hash = 2166136261u;
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 16777619u;
  return hash;
}

// 4,099 bytes of a quadratic pattern: long enough for any blocking of the loops, of odd length.
std::string LongPattern() {
  std::string bytes(4099, '\0');
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>((i * i * 7 + i * 31 + 5) >> 3);
  return bytes;
}

}  // namespace

// The values pinned here were written by the byte-at-a-time scramblers the files were first
// saved with.
TEST(PlayerScramblers, WriteTheBytesEarlierVersionsWrote) {
  std::string section = "PLVD Day 1\x82\xa0!";
  EXPECT_EQ(ScrambleSaveSection(section.data(), section.size()), 0xDCF1AC72u);
  const std::vector<unsigned char> expected = {0xE7, 0xC9, 0xF5, 0x91, 0x81, 0xC8, 0x3D,
                                               0xFC, 0x54, 0xC5, 0x2D, 0x3F, 0xCE};
  EXPECT_EQ(std::vector<unsigned char>(section.begin(), section.end()), expected);

  std::string longSection = LongPattern();
  EXPECT_EQ(ScrambleSaveSection(longSection.data(), longSection.size()), 0x223EB19Bu);
  EXPECT_EQ(Fnv1a(longSection), 0x3A88DB97u);

  std::string passages = LongPattern();
  EXPECT_EQ(ScramblePassageBytes(passages.data(), passages.size(), kPassageScrambleSeed),
            0xDE176A48u);
  EXPECT_EQ(Fnv1a(passages), 0x05183216u);
}

// Every length from empty to past a few words, and a long one, comes back as it was, from both
// scramblers.
TEST(PlayerScramblers, UnscramblingRestoresEveryLength) {
  std::mt19937 random(7);
  std::vector<size_t> lengths;
  for (size_t length = 0; length <= 40; ++length) lengths.push_back(length);
  lengths.push_back(100003);
  for (size_t length : lengths) {
    std::string plain(length, '\0');
    for (char& byte : plain) byte = static_cast<char>(random());
    std::string section = plain;
    const uint32_t check = ScrambleSaveSection(section.data(), section.size());
    UnscrambleSaveSection(section.data(), section.size(), check);
    EXPECT_EQ(section, plain) << "save section of " << length;

    std::string passages = plain;
    const uint32_t passageCheck =
        ScramblePassageBytes(passages.data(), passages.size(), kPassageScrambleSeed);
    EXPECT_EQ(UnscramblePassageBytes(passages.data(), passages.size(), kPassageScrambleSeed),
              passageCheck);
    EXPECT_EQ(passages, plain) << "passages of " << length;
  }
}
