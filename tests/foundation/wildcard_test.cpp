// Names matched against patterns with "*", one unit per Shift-JIS character.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "foundation/wildcard.h"

namespace {

// "*" swallows any run of characters, a double-byte character counts as one, and empty
// patterns or names never match.
TEST(Wildcard, MatchWildcard) {
  struct SCase {
    std::string pattern, name;
    bool matches;
  };
  const SCase kCases[] = {
      {"*", "x", true},
      {"*", "", false},
      {"", "x", false},
      {"b*n", "button", true},
      {"b*x", "button", false},
      {"btn*", "btnA", true},
      {"btn*", "label", false},
      {"*A", "btnA", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b", "abab", true},
      {"a*b", "aba", false},
      {"abc", "abc", true},
      {"abc", "abcd", false},
      {"abc*", "abc", true},
      {"a**", "a", true},
      // The pattern's "?" must not match the second byte of a double-byte character.
      {"\x82\xA0*", "\x82\xA0\x82\xA2", true},
      {"*\xA2", "\x82\xA2", false},
      {"\x82*", "\x82\xA0", false},
      // An ASCII trail byte is no character of its own; a lead byte at the end is one; a lead
      // byte takes the "*" after it as its second byte.
      {"*A",
       "\x83"
       "A",
       false},
      {"x\x82", "x\x82", true},
      {"\x82*", "\x82*", true},
  };
  for (const SCase& c : kCases) {
    EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
    EXPECT_EQ(CWildcardPattern(c.pattern).Matches(c.name), c.matches)
        << c.pattern << " ~ " << c.name;
  }
}

// The analysed pattern's whole-name and prefix compares answer as MatchWildcard does, over
// random patterns and names of a few bytes drawn from letters, "*", "/", lead bytes (among them
// a kanji lead byte) and bytes that are trail bytes after a lead byte; a small alphabet makes
// prefixes, double-byte characters cut at the end and lead bytes before "*" common.
TEST(Wildcard, AnalysedPatternMatchesAsMatchWildcard) {
  constexpr char kBytes[] = {'a', 'b', '*', '/', '\x82', '\x95', '\xA0', 'A'};
  std::mt19937 random(45);
  std::uniform_int_distribution<int> byteIndex(0, static_cast<int>(sizeof kBytes) - 1);
  std::uniform_int_distribution<int> length(0, 6);
  auto draw = [&](bool stars) {
    std::string text;
    for (int i = length(random); i > 0; --i) {
      const char byte = kBytes[byteIndex(random)];
      if (stars || byte != '*') text += byte;
    }
    return text;
  };
  int matched = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string pattern = draw(true);
    // Names that start as the pattern does, so that prefixes and whole names often match.
    std::string name = draw(i % 3 == 0);
    if (i % 2 == 0) name = pattern.substr(0, pattern.find('*')) + name;
    const bool expected = MatchWildcard(pattern, name);
    matched += expected;
    ASSERT_EQ(CWildcardPattern(pattern).Matches(name), expected) << pattern << " ~ " << name;
  }
  EXPECT_GT(matched, 1000);  // the sweep reaches matches, not only refusals
}

}  // namespace
