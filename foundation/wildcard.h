#pragma once
// Matching names against patterns with "*", over Shift-JIS bytes: decor names, balloon names and
// save-definition entries all follow these rules.

#include <string>

// Matches a name against a pattern in which "*" stands for any run of characters, none included.
// Other characters compare byte for byte; a Shift-JIS double-byte character is one unit on both
// sides. An empty pattern or an empty name never matches; "*" alone matches every other name.
bool MatchWildcard(const std::string& pattern, const std::string& name);

// A pattern analysed once, then matched against many names by MatchWildcard's rules: without a
// "*" it compares whole names, when its only "*" units close it (e.g. "Btn*") it compares the
// bytes before them as a prefix, and any other pattern goes to MatchWildcard. The pattern must
// outlive the object.
class CWildcardPattern {
 public:
  explicit CWildcardPattern(const std::string& pattern);
  bool Matches(const std::string& name) const;

 private:
  enum class EForm { kWhole, kPrefix, kGeneral };
  const std::string& m_pattern;
  EForm m_form = EForm::kWhole;
  // The prefix's length in bytes (kPrefix).
  size_t m_prefixLength = 0;
};
