#pragma once
// Matching names against patterns with "*", over Shift-JIS bytes: decor names, balloon names and
// save-definition entries all follow these rules.

#include <cstddef>
#include <optional>
#include <string>

// Matches a name against a pattern in which "*" stands for any run of characters, none included.
// Other characters compare byte for byte; a Shift-JIS double-byte character is one unit on both
// sides. An empty pattern or an empty name never matches; "*" alone matches every other name.
// The time taken grows with the lengths of the two texts, not with their product.
bool MatchWildcard(const std::string& pattern, const std::string& name);

// MatchWildcard's answer, found the same way while counting its steps (a byte compared, a unit
// walked over); nullopt once they would pass limit. Tests bound the work of a match with it.
std::optional<bool> MatchWildcardWithin(const std::string& pattern, const std::string& name,
                                        size_t limit);

// A pattern analysed once, then matched against many names by MatchWildcard's rules: where its
// "*" stand is found once, so each name only compares. The pattern must outlive the object.
class CWildcardPattern {
 public:
  explicit CWildcardPattern(const std::string& pattern);
  bool Matches(const std::string& name) const;

 private:
  friend std::optional<bool> MatchWildcardWithin(const std::string& pattern,
                                                 const std::string& name, size_t limit);
  // The match, its steps counted by steps (foundation/wildcard.cpp).
  template <class Steps>
  bool Match(const std::string& name, Steps& steps) const;

  const std::string& m_pattern;
  // Where the first and the last "*" stand (npos and 0 without one), and the length of the
  // longest run of other characters between two "*", all in bytes.
  size_t m_firstStar;
  size_t m_lastStar = 0;
  size_t m_longestPiece = 0;
};
