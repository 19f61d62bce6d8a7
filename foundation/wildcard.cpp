#include "foundation/wildcard.h"

#include <cstring>

#include "foundation/sjis_string.h"

namespace {

// The byte length of the unit at pos of a text of size bytes: 2 for a lead byte with a byte
// after it, else 1.
size_t UnitLength(const char* text, size_t size, size_t pos) {
  return IsSjisLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < size ? 2 : 1;
}

}  // namespace

bool MatchWildcard(const std::string& pattern, const std::string& name) {
  if (pattern.empty() || name.empty()) return false;
  if (pattern == "*") return true;
  // Raw bytes and sizes: a wait matches every child's name against its pattern each frame.
  const char* pat = pattern.data();
  const char* str = name.data();
  const size_t patSize = pattern.size();
  const size_t strSize = name.size();
  size_t p = 0;
  size_t n = 0;
  // Where matching resumes after the last "*": the pattern just past it, and the name position
  // that "*" is to swallow up to next.
  size_t starPattern = std::string::npos;
  size_t starName = 0;
  while (n < strSize) {
    if (p < patSize && pat[p] == '*') {
      starPattern = ++p;
      starName = n;
      continue;
    }
    if (p < patSize) {
      // The same unit: as long in both texts, with the same bytes.
      const size_t length = UnitLength(pat, patSize, p);
      if (length == UnitLength(str, strSize, n) && pat[p] == str[n] &&
          (length == 1 || pat[p + 1] == str[n + 1])) {
        p += length;
        n += length;
        continue;
      }
    }
    if (starPattern == std::string::npos) return false;
    starName += UnitLength(str, strSize, starName);
    p = starPattern;
    n = starName;
  }
  while (p < patSize && pat[p] == '*') ++p;
  return p == patSize;
}

CWildcardPattern::CWildcardPattern(const std::string& pattern) : m_pattern(pattern) {
  // The pattern's units as MatchWildcard walks them: a lead byte takes the byte after it, even a
  // "*", so a prefix never ends inside a double-byte character. A name whose first bytes equal
  // the prefix then also splits into the same units there.
  const char* pat = pattern.data();
  const size_t size = pattern.size();
  size_t firstStar = std::string::npos;
  for (size_t p = 0; p < size;) {
    if (pat[p] == '*') {
      if (firstStar == std::string::npos) firstStar = p;
      ++p;
      continue;
    }
    if (firstStar != std::string::npos) {
      m_form = EForm::kGeneral;
      return;
    }
    p += UnitLength(pat, size, p);
  }
  if (firstStar == std::string::npos) return;
  m_form = EForm::kPrefix;
  m_prefixLength = firstStar;
}

bool CWildcardPattern::Matches(const std::string& name) const {
  switch (m_form) {
    case EForm::kWhole: return !name.empty() && name == m_pattern;
    case EForm::kPrefix:
      return !name.empty() && name.size() >= m_prefixLength &&
             std::memcmp(name.data(), m_pattern.data(), m_prefixLength) == 0;
    case EForm::kGeneral: break;
  }
  return MatchWildcard(m_pattern, name);
}
