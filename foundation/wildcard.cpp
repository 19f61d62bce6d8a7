#include "foundation/wildcard.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>

#include "foundation/sjis_string.h"

namespace {

// The byte length of the unit at pos of a text: 2 for a lead byte with a byte after it, else 1.
size_t UnitLength(std::string_view text, size_t pos) {
  return IsSjisLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

// The program's matches take as many steps as they need.
struct CUnlimitedSteps {
  static constexpr bool Take(size_t) { return true; }
};

// A test's match gives up once its steps pass a limit.
class CLimitedSteps {
 public:
  explicit CLimitedSteps(size_t limit) : m_left(limit) {}
  bool Take(size_t steps) {
    if (steps > m_left) m_passed = true;
    m_left -= m_passed ? m_left : steps;
    return !m_passed;
  }
  bool Passed() const { return m_passed; }

 private:
  size_t m_left;
  bool m_passed = false;
};

// Where the units of a text begin, found by walking it forward from a known start: each position
// asked for must not lie before the last one.
template <class Steps>
class CUnitStarts {
 public:
  CUnitStarts(std::string_view text, size_t start, Steps& steps)
      : m_text(text), m_at(start), m_steps(steps) {}
  // Whether a unit begins at pos; false also when the steps ran out.
  bool At(size_t pos) {
    while (m_at < pos) {
      if (!m_steps.Take(1)) return false;
      m_at += UnitLength(m_text, m_at);
    }
    return m_at == pos;
  }

 private:
  std::string_view m_text;
  size_t m_at;
  Steps& m_steps;
};

// The first place at or after from where needle's bytes stand in text[from, to) and a unit of
// the text begins, or npos: a Knuth-Morris-Pratt scan, so the bytes are read at most twice
// whatever the texts hold. failure has a place per byte of the needle.
template <class Steps>
size_t FindAtUnit(std::string_view needle, std::string_view text, size_t from, size_t to,
                  size_t* failure, CUnitStarts<Steps>& starts, Steps& steps) {
  const size_t size = needle.size();
  // failure[i]: the length of the longest proper border of needle[0, i].
  failure[0] = 0;
  for (size_t i = 1, k = 0; i < size; ++i) {
    while (k > 0 && needle[i] != needle[k]) {
      if (!steps.Take(1)) return std::string_view::npos;
      k = failure[k - 1];
    }
    if (!steps.Take(1)) return std::string_view::npos;
    if (needle[i] == needle[k]) ++k;
    failure[i] = k;
  }
  for (size_t i = from, k = 0; i < to; ++i) {
    while (k > 0 && text[i] != needle[k]) {
      if (!steps.Take(1)) return std::string_view::npos;
      k = failure[k - 1];
    }
    if (!steps.Take(1)) return std::string_view::npos;
    if (text[i] == needle[k]) ++k;
    if (k < size) continue;
    const size_t found = i + 1 - size;
    if (starts.At(found)) return found;
    k = failure[k - 1];
  }
  return std::string_view::npos;
}

}  // namespace

// A "*" is a star only where a unit of the pattern begins: a lead byte takes any byte after it.
CWildcardPattern::CWildcardPattern(const std::string& pattern)
    : m_pattern(pattern), m_firstStar(std::string::npos) {
  const std::string_view pat = pattern;
  for (size_t p = 0; p < pat.size();) {
    if (pat[p] != '*') {
      p += UnitLength(pat, p);
      continue;
    }
    if (m_firstStar == std::string::npos) {
      m_firstStar = p;
    } else {
      m_longestPiece = std::max(m_longestPiece, p - m_lastStar - 1);
    }
    m_lastStar = p++;
  }
}

// The pattern is its head (the units before its first star), middle pieces between stars and its
// tail (after its last star). Where a piece's bytes stand in the name from the start of a unit of
// the name, the name's units there are the piece's own: both texts split equal bytes alike, and a
// piece other than the tail never ends in a lead byte (it would take the star after it). So the
// head must begin the name, the tail end it, and each middle piece is placed at its first place
// after the one before: a later place never leaves more of the name to the pieces after it. Each
// text is read a bounded number of times.
template <class Steps>
bool CWildcardPattern::Match(const std::string& name, Steps& steps) const {
  const std::string_view pat = m_pattern;
  const std::string_view str = name;
  if (str.empty()) return false;
  if (m_firstStar == std::string::npos) return steps.Take(pat.size()) && pat == str;
  const std::string_view head = pat.substr(0, m_firstStar);
  const std::string_view tail = pat.substr(m_lastStar + 1);
  if (head.size() + tail.size() > str.size()) return false;
  const size_t nameTail = str.size() - tail.size();
  if (!steps.Take(head.size() + tail.size()) || str.substr(0, head.size()) != head ||
      str.substr(nameTail) != tail) {
    return false;
  }
  // The middle pieces, each placed after the one before, all before the name's tail.
  CUnitStarts<Steps> starts(str, head.size(), steps);
  if (m_longestPiece > 0) {
    // Scripts write short pieces: their table stays on the stack.
    size_t localFailure[32];
    std::unique_ptr<size_t[]> heapFailure;
    size_t* failure = localFailure;
    if (m_longestPiece > std::size(localFailure)) {
      heapFailure = std::make_unique<size_t[]>(m_longestPiece);
      failure = heapFailure.get();
    }
    size_t at = head.size();
    for (size_t p = m_firstStar; p < m_lastStar;) {
      if (pat[p] == '*') {
        ++p;
        continue;
      }
      // The piece runs to the next star where a unit begins.
      size_t end = p;
      while (pat[end] != '*') end += UnitLength(pat, end);
      const size_t found =
          FindAtUnit(pat.substr(p, end - p), str, at, nameTail, failure, starts, steps);
      if (found == std::string_view::npos) return false;
      at = found + (end - p);
      p = end;
    }
  }
  // A name's last unit always ends with it.
  return tail.empty() || starts.At(nameTail);
}

bool CWildcardPattern::Matches(const std::string& name) const {
  CUnlimitedSteps steps;
  return Match(name, steps);
}

bool MatchWildcard(const std::string& pattern, const std::string& name) {
  return CWildcardPattern(pattern).Matches(name);
}

std::optional<bool> MatchWildcardWithin(const std::string& pattern, const std::string& name,
                                        size_t limit) {
  // The pattern is walked once to find its stars.
  CLimitedSteps steps(limit);
  if (!steps.Take(pattern.size())) return std::nullopt;
  const bool matches = CWildcardPattern(pattern).Match(name, steps);
  if (steps.Passed()) return std::nullopt;
  return matches;
}
