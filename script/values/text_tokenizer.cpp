/*
 * Splits a Shift-JIS byte buffer into identifiers, numbers, quoted texts and operators, one token
 * per call. A derived class supplies SkipBlanks; once that answers 0, the first byte at the
 * position decides which reader runs. Peek runs NextToken, records the answer together with the
 * start and end state, then rewinds. A later read from the same position, line and comment state
 * takes the recorded answer instead of scanning again. Position, line and the open-comment flag
 * therefore belong together and are saved, restored and advanced as a set.
 */
#include "script/values/text_tokenizer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/sjis_string.h"
#include "script/values/operator_table.h"
#include "script/values/script_errors.h"

namespace {

// What each byte may be in a word, looked up once per byte: letters, '_' and the lead byte of a
// double-byte character start an identifier; digits continue one.
constexpr uint8_t kClassWordStart = 1;
constexpr uint8_t kClassDigit = 2;
// The classes are separate bits, so a byte can hold two: a lead byte gets 1 | 4 = 5 and passes the
// word-start test as well.
constexpr uint8_t kClassLeadByte = 4;

constexpr std::array<uint8_t, 256> kByteClasses = [] {
  std::array<uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
      classes[byte] = kClassWordStart;
    if (IsSjisLeadByte(byte)) classes[byte] = kClassWordStart | kClassLeadByte;
    if (c >= '0' && c <= '9') classes[byte] = kClassDigit;
  }
  return classes;
}();

// The cast matters where char is signed: a byte such as 0x81 would otherwise be a negative index.
inline uint8_t ClassOf(char c) { return kByteClasses[static_cast<unsigned char>(c)]; }
inline bool IsDigit(char c) { return (ClassOf(c) & kClassDigit) != 0; }
inline bool IsWordStart(char c) { return (ClassOf(c) & kClassWordStart) != 0; }

// The operators of a tokenizer no table was given to.
constexpr COperatorTable kSharedOperators;

// Sets text to the bytes [from, from + length), which never lie inside text itself: a token's
// text is short and fits the string's storage nearly always, so it is appended to the emptied
// string instead of going through the general replacement.
inline void SetText(std::string& text, const char* from, size_t length) {
  text.clear();
  text.append(from, length);
}

}  // namespace

CTextTokenizer::CTextTokenizer(const char* text, int length, bool comments, int fatalFileId,
                               int fatalLine)
    : m_operators(&kSharedOperators), m_fatalFileId(fatalFileId), m_fatalLine(fatalLine) {
  Reset(text, length, comments);
}

void CTextTokenizer::Reset(const char* text, int length, bool comments) {
  // Raised with the ids the constructor stored before calling Reset, and before any field changes.
  // Length 0 is accepted and gives an empty text.
  if (length < 0) RaiseScriptInternalError(m_fatalFileId, m_fatalLine);
  m_comments = comments;
  m_begin = text;
  m_end = text + length;
  m_position = text;
  m_line = 1;
  // A peek is recognised by address and line, so one left from an earlier text in the same buffer
  // could pass for a token of the new one.
  DropPeek();
}

int CTextTokenizer::CharacterLength(const char* at) const {
  // A lead byte that is the last byte of the text counts as 1, which keeps callers from stepping
  // past m_end.
  return IsSjisLeadByte(static_cast<unsigned char>(*at)) && at + 1 < m_end ? 2 : 1;
}

bool CTextTokenizer::SkipBlockComment(bool stopAtLineEnd) {
  while (m_position < m_end) {
    if (m_position[0] == '*' && m_position + 1 < m_end && m_position[1] == '/') {
      m_position += 2;
      return true;
    }
    if (AtLineEnd()) {
      // The position stays on the CR and the line is not counted, so the caller still meets the
      // line end.
      if (stopAtLineEnd) return false;
      m_position += 2;
      ++m_line;
      continue;
    }
    // Single-byte steps suffice: the second byte of a Shift-JIS character is 0x40 or above, so it
    // cannot look like '*', '/', CR or LF.
    ++m_position;
  }
  return false;
}

int CTextTokenizer::NextToken(std::string& text) {
  // Passing the stored result back makes the kind test trivially true, so only position, line and
  // comment state decide. Recorded failures are answered from here too.
  if (m_peekValid && IsPeekedHere(m_peekResult)) {
    const int result = m_peekResult;
    TakePeeked(text);
    return result;
  }
  if (const int result = SkipBlanks()) return result;
  const char c = *m_position;
  int result = 0;
  // A token starts at the position: words and operators are scanned from there at once.
  if (IsWordStart(c)) {
    TakeWord(text);
    return kTokenIdentifier;
  }
  if (c == '"') {
    result = ReadString(text);
    return result ? result : kTokenString;
  }
  if (c == '\'') {
    result = ReadCharacter(text);
    return result ? result : kTokenCharacter;
  }
  if (IsDigit(c)) {
    // For "12ab" ReadInteger refuses and leaves the position on '1', so TakeWord then reads all
    // four characters as a digit word.
    if (ReadInteger(text) == kTokenSuccess) return kTokenNumber;
    TakeWord(text);
    return kTokenDigitWord;
  }
  return TakeOperator(text) ? kTokenOperator : kTokenNoMatch;
}

// Collects into a local string, so the caller's text changes only once the closing quote is found.
// A missing closing quote gives kTokenNoMatch; a tab or a CR LF inside gives kTokenMalformed, even
// after a backslash. The backslash itself is dropped: a\"b yields a"b, and \n yields the letter n.
int CTextTokenizer::ReadQuoted(char quote, std::string& text) {
  if (const int result = SkipBlanks()) return result;
  if (*m_position != quote) return kTokenNoMatch;
  std::string value;
  const char* p = m_position + 1;
  for (;;) {
    if (p >= m_end) return kTokenNoMatch;
    const char c = *p;
    const bool lineEnd = c == '\r' && p + 1 < m_end && p[1] == '\n';
    if (c == '\t' || lineEnd) return kTokenMalformed;
    if (c == quote) break;
    if (c == '\\') {
      // The escaped character is taken unchanged (both bytes of a double-byte character).
      ++p;
      if (p >= m_end) return kTokenNoMatch;
      if (*p == '\t' || (*p == '\r' && p + 1 < m_end && p[1] == '\n')) return kTokenMalformed;
    }
    // Whole characters are copied because the second byte of a Shift-JIS character may be 0x5C,
    // which would otherwise be taken for a backslash.
    const int length = CharacterLength(p);
    value.append(p, static_cast<size_t>(length));
    p += length;
  }
  m_position = p + 1;
  text.swap(value);
  return kTokenSuccess;
}

int CTextTokenizer::ReadString(std::string& text) {
  if (IsPeekedHere(kTokenString)) {
    TakePeeked(text);
    return kTokenSuccess;
  }
  return ReadQuoted('"', text);
}

int CTextTokenizer::ReadCharacter(std::string& text) {
  if (IsPeekedHere(kTokenCharacter)) {
    TakePeeked(text);
    return kTokenSuccess;
  }
  return ReadQuoted('\'', text);
}

void CTextTokenizer::TakeWord(std::string& text) {
  const char* p = m_position;
  while (p < m_end) {
    const uint8_t byteClass = ClassOf(*p);
    if ((byteClass & (kClassWordStart | kClassDigit)) == 0) break;
    // A lead byte takes the byte after it, when there is one.
    p += (byteClass & kClassLeadByte) != 0 && p + 1 < m_end ? 2 : 1;
  }
  SetText(text, m_position, static_cast<size_t>(p - m_position));
  m_position = p;
}

size_t CTextTokenizer::MatchOperator() const {
  return m_operators->MatchAt(m_position, m_end).size();
}

bool CTextTokenizer::TakeOperator(std::string& text) {
  const size_t length = MatchOperator();
  if (length == 0) return false;
  SetText(text, m_position, length);
  m_position += length;
  return true;
}

int CTextTokenizer::ReadIdentifier(std::string& text) {
  if (IsPeekedHere(kTokenIdentifier)) {
    TakePeeked(text);
    return kTokenSuccess;
  }
  if (const int result = SkipBlanks()) return result;
  if (!IsWordStart(*m_position)) return kTokenNoMatch;
  TakeWord(text);
  return kTokenSuccess;
}

// Takes word characters joined to the digits, so "0x1F" comes back whole where ReadInteger refuses
// it. "1.5" gives "1", since '.' belongs to no word.
int CTextTokenizer::ReadNumber(std::string& text) {
  if (const int result = SkipBlanks()) return result;
  if (!IsDigit(*m_position)) return kTokenNoMatch;
  TakeWord(text);
  return kTokenSuccess;
}

int CTextTokenizer::ReadInteger(std::string& text) {
  if (IsPeekedHere(kTokenNumber)) {
    TakePeeked(text);
    return kTokenSuccess;
  }
  if (const int result = SkipBlanks()) return result;
  const char* p = m_position;
  while (p < m_end && IsDigit(*p)) ++p;
  if (p == m_position) return kTokenNoMatch;
  // Returns before text or position is set; only the blanks in front have been passed.
  if (p < m_end && IsWordStart(*p)) return kTokenNoMatch;
  SetText(text, m_position, static_cast<size_t>(p - m_position));
  m_position = p;
  return kTokenSuccess;
}

int CTextTokenizer::ReadOperator(std::string& text) {
  if (IsPeekedHere(kTokenOperator)) {
    TakePeeked(text);
    return kTokenSuccess;
  }
  if (const int result = SkipBlanks()) return result;
  return TakeOperator(text) ? kTokenSuccess : kTokenNoMatch;
}

int CTextTokenizer::ExpectSymbol(const char* symbol) {
  // A peeked operator that differs takes the long way, which leaves the blanks before it read.
  if (IsPeekedHere(kTokenOperator) && IsSameText(m_peekText, symbol)) {
    m_position = m_peekAfter;
    m_line = m_peekLineAfter;
    m_inBlockComment = m_peekStateAfter;
    return kTokenSuccess;
  }
  if (const int result = SkipBlanks()) return result;
  const size_t length = MatchOperator();
  // The whole matched operator must equal the symbol: where the table matches "==", expecting "="
  // fails and the position stays on the operator.
  if (length == 0 || !IsSameText(std::string_view(m_position, length), symbol))
    return kTokenNoMatch;
  m_position += length;
  return kTokenSuccess;
}

int CTextTokenizer::PeekToken(std::string& text) {
  const int result = Peek();
  if (IsTokenKind(result)) SetText(text, m_peekText.data(), m_peekText.size());
  return result;
}

bool CTextTokenizer::NextIs(int kind, const char* text) {
  return Peek() == kind && IsSameText(m_peekText, text);
}

int CTextTokenizer::Peek() {
  if (m_peekValid && IsPeekedHere(m_peekResult)) return m_peekResult;
  const char* from = m_position;
  const int line = m_line;
  const bool state = m_inBlockComment;
  // NextToken writes into m_peekText, so the old peek must not be usable meanwhile. Suppose a
  // string was peeked at offset 3 and the position then set back to blanks at 0: after the blanks
  // ReadString would find that peek and copy m_peekText onto itself, emptying it.
  m_peekValid = false;
  const int result = NextToken(m_peekText);
  m_peekAfter = m_position;
  m_peekLineAfter = m_line;
  m_peekStateAfter = m_inBlockComment;
  m_position = from;
  m_line = line;
  m_inBlockComment = state;
  m_peekValid = true;
  m_peekFrom = from;
  m_peekLineFrom = line;
  m_peekStateFrom = state;
  m_peekResult = result;
  return result;
}

void CTextTokenizer::TakePeeked(std::string& text) {
  // A failure reads no text: the caller's stays.
  if (IsTokenKind(m_peekResult)) SetText(text, m_peekText.data(), m_peekText.size());
  // Applied after a failure as well, so the tokenizer ends where the failed read itself would have
  // left it.
  m_position = m_peekAfter;
  m_line = m_peekLineAfter;
  m_inBlockComment = m_peekStateAfter;
}

void CTextTokenizer::SkipToken() {
  if (m_peekValid && IsPeekedHere(m_peekResult)) {
    m_position = m_peekAfter;
    m_line = m_peekLineAfter;
    m_inBlockComment = m_peekStateAfter;
    return;
  }
  std::string ignored;
  NextToken(ignored);
}

CTokenPosition CTextTokenizer::GetPosition() {
  return CTokenPosition{static_cast<int32_t>(m_position - m_begin), m_line};
}

// The peek needs no dropping: it is ignored while position or line differs from its start, and
// serves again on return there.
void CTextTokenizer::SetPosition(const CTokenPosition& position) {
  // Positions come from GetPosition of this tokenizer; the clamp only keeps a stray one inside.
  m_position = m_begin + std::clamp<std::ptrdiff_t>(position.offset, 0, m_end - m_begin);
  m_line = position.line;
}
