// Names matched against patterns with "*", one unit per Shift-JIS character.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "foundation/wildcard.h"

namespace {

// The rule walked character by character, as the engine once matched: "*" is taken where a
// character begins, and on a mismatch the last "*" swallows one character more and the walk
// goes on from there. Its time grows with the product of the lengths; it stays here as the
// reference the matcher is held to.
bool MatchCharacterByCharacter(const std::string& pattern, const std::string& name) {
  if (pattern.empty() || name.empty()) return false;
  const auto unitLength = [](const std::string& text, size_t pos) -> size_t {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    return lead && pos + 1 < text.size() ? 2 : 1;
  };
  size_t p = 0, n = 0;
  size_t starPattern = std::string::npos, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = ++p;
      starName = n;
      continue;
    }
    if (p < pattern.size()) {
      const size_t length = unitLength(pattern, p);
      if (length == unitLength(name, n) && pattern.compare(p, length, name, n, length) == 0) {
        p += length;
        n += length;
        continue;
      }
    }
    if (starPattern == std::string::npos) return false;
    starName += unitLength(name, starName);
    p = starPattern;
    n = starName;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The walk's answer for a pattern and a name, which MatchWildcard and the analysed pattern are
// expected to give too.
bool ExpectMatchesAsTheWalk(const std::string& pattern, const std::string& name) {
  const bool expected = MatchCharacterByCharacter(pattern, name);
  EXPECT_EQ(MatchWildcard(pattern, name), expected) << pattern << " ~ " << name;
  EXPECT_EQ(CWildcardPattern(pattern).Matches(name), expected) << pattern << " ~ " << name;
  return expected;
}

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

// Whole names and prefixes answer as the character-by-character walk does, over random patterns
// and names of a few bytes drawn from letters, "*", "/", lead bytes (among them a kanji lead
// byte) and bytes that are trail bytes after a lead byte; a small alphabet makes prefixes,
// double-byte characters cut at the end and lead bytes before "*" common.
TEST(Wildcard, PrefixesMatchAsTheCharacterByCharacterWalk) {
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
    matched += ExpectMatchesAsTheWalk(pattern, name);
    if (HasFailure()) return;
  }
  EXPECT_GT(matched, 1000);  // the sweep reaches matches, not only refusals
}

// MatchWildcard and the analysed pattern answer as the character-by-character walk does, over
// random patterns of up to three "*" and names of up to 40 bytes from a small alphabet: letters
// that repeat (so that a piece's first place is often not its only one), lead bytes, bytes that
// are trail bytes after a lead byte, and "*" that a lead byte takes as its second byte. Half the
// names are the pattern with its stars filled in, then a byte changed, so matches are common.
TEST(Wildcard, MatchesAsTheCharacterByCharacterWalk) {
  constexpr char kBytes[] = {'a', 'a', 'b', '*', '\x82', '\x95', '\xA0', '\xE0', 'A'};
  std::mt19937 random(7);
  const auto below = [&](int bound) {
    return std::uniform_int_distribution<int>(0, bound - 1)(random);
  };
  const auto draw = [&](int length, bool stars) {
    std::string text;
    while (static_cast<int>(text.size()) < length) {
      const char byte = kBytes[below(sizeof kBytes)];
      if (stars || byte != '*' || (!text.empty() && text.back() == '\x82')) text += byte;
    }
    return text;
  };
  int matched = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string pattern = draw(below(14), false);
    for (int stars = below(4); stars > 0 && !pattern.empty(); --stars)
      pattern.insert(below(static_cast<int>(pattern.size()) + 1), "*");
    std::string name;
    if (i % 2 == 0) {
      for (char byte : pattern) name += byte == '*' ? draw(below(8), true) : std::string(1, byte);
      if (!name.empty() && below(3) == 0) name[below(static_cast<int>(name.size()))] = 'b';
    } else {
      name = draw(below(41), true);
    }
    matched += ExpectMatchesAsTheWalk(pattern, name);
    if (HasFailure()) return;
  }
  EXPECT_GT(matched, 20000);  // the sweep reaches matches, not only refusals
}

// A match's work grows with the lengths of the pattern and the name, not with their product: a
// name of 262,144 letters against "*" and 131,072 of them and "b" (where the walk character by
// character tries every place of the name), against pieces between stars that stand at many
// places, and against double-byte characters whose bytes stand at every place but where a
// character begins. Each answers within a few steps per byte of the two texts.
TEST(Wildcard, WorkGrowsWithTheLengthsNotTheirProduct) {
  const std::string a17(131072, 'a');
  const std::string name = a17 + a17;
  std::string kana;  // 65,536 times the two bytes 0x82 0xA0
  for (int i = 0; i < 65536; ++i) kana += "\x82\xA0";
  std::string shifted = "\xA0";  // the same bytes, one later: 0xA0 0x82, 65,535 times, then 0xA0
  for (int i = 0; i < 65535; ++i) shifted += "\x82\xA0";
  std::string manyStars;
  for (int i = 0; i < 65536; ++i) manyStars += "*a";
  const struct {
    std::string pattern, name;
    bool matches;
  } kCases[] = {
      {"*" + a17 + "b", name, false},
      {"*" + a17, name, true},
      {"*" + a17 + "b*", name, false},
      {"*" + a17 + "*" + a17 + "*", name, true},
      {"*" + a17 + "*" + a17 + "a*", name, false},
      {"a*" + a17 + "*a", name, true},
      {manyStars + "*b", name, false},
      {manyStars, name, true},
      {"*" + shifted + "*", kana, false},
      {"*" + shifted + "\x82*", kana, false},
      {"*" + kana.substr(0, 131070) + "*", kana, true},
  };
  for (const auto& c : kCases) {
    const size_t limit = 8 * (c.pattern.size() + c.name.size());
    EXPECT_EQ(MatchWildcardWithin(c.pattern, c.name, limit), std::optional<bool>(c.matches))
        << c.pattern.size() << " bytes of pattern from " << c.pattern.substr(0, 8) << ", "
        << c.name.size() << " of name";
  }
}

}  // namespace
