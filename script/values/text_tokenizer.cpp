#include "script/values/text_tokenizer.h"

#include <algorithm>
#include <cstddef>

#include "foundation/sjis_string.h"
#include "script/values/operator_table.h"
#include "script/values/script_errors.h"

namespace {

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Letters, '_' and the lead byte of a double-byte character start an identifier.
bool IsWordStart(unsigned char c) { return IsLetter(c) || c == '_' || IsSjisLeadByte(c); }
bool IsWordCharacter(unsigned char c) { return IsWordStart(c) || IsDigit(c); }

}  // namespace

CTextTokenizer::CTextTokenizer(const char* text, int length, bool comments, int fatalFileId,
                               int fatalLine)
    : m_fatalFileId(fatalFileId), m_fatalLine(fatalLine) {
  Reset(text, length, comments);
}

void CTextTokenizer::Reset(const char* text, int length, bool comments) {
  if (length < 0) RaiseScriptInternalError(m_fatalFileId, m_fatalLine);
  m_comments = comments;
  m_begin = text;
  m_end = text + length;
  m_position = text;
  m_line = 1;
  DropPeek();
}

int CTextTokenizer::CharacterLength(const char* at) const {
  return IsSjisLeadByte(static_cast<unsigned char>(*at)) && at + 1 < m_end ? 2 : 1;
}

bool CTextTokenizer::SkipBlockComment(bool stopAtLineEnd) {
  while (m_position < m_end) {
    if (m_position[0] == '*' && m_position + 1 < m_end && m_position[1] == '/') {
      m_position += 2;
      return true;
    }
    if (AtLineEnd()) {
      if (stopAtLineEnd) return false;
      m_position += 2;
      ++m_line;
      continue;
    }
    ++m_position;
  }
  return false;
}

int CTextTokenizer::NextToken(std::string& text) {
  if (m_peekValid && IsPeekedHere(m_peekResult)) {
    const int result = m_peekResult;
    TakePeeked(text);
    return result;
  }
  if (const int result = SkipBlanks()) return result;
  const unsigned char c = static_cast<unsigned char>(*m_position);
  int result = 0;
  if (c == '"') {
    result = ReadString(text);
    return result ? result : kTokenString;
  }
  if (c == '\'') {
    result = ReadCharacter(text);
    return result ? result : kTokenCharacter;
  }
  if (IsDigit(c)) {
    if (ReadInteger(text) == kTokenSuccess) return kTokenNumber;
    result = ReadNumber(text);
    return result ? result : kTokenDigitWord;
  }
  if (IsWordStart(c)) {
    result = ReadIdentifier(text);
    return result ? result : kTokenIdentifier;
  }
  result = ReadOperator(text);
  return result ? result : kTokenOperator;
}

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
  while (p < m_end && IsWordCharacter(static_cast<unsigned char>(*p))) p += CharacterLength(p);
  text.assign(m_position, p);
  m_position = p;
}

int CTextTokenizer::ReadIdentifier(std::string& text) {
  if (IsPeekedHere(kTokenIdentifier)) {
    TakePeeked(text);
    return kTokenSuccess;
  }
  if (const int result = SkipBlanks()) return result;
  if (!IsWordStart(static_cast<unsigned char>(*m_position))) return kTokenNoMatch;
  TakeWord(text);
  return kTokenSuccess;
}

int CTextTokenizer::ReadNumber(std::string& text) {
  if (const int result = SkipBlanks()) return result;
  if (!IsDigit(static_cast<unsigned char>(*m_position))) return kTokenNoMatch;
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
  while (p < m_end && IsDigit(static_cast<unsigned char>(*p))) ++p;
  if (p == m_position) return kTokenNoMatch;
  if (p < m_end && IsWordStart(static_cast<unsigned char>(*p))) return kTokenNoMatch;
  text.assign(m_position, p);
  m_position = p;
  return kTokenSuccess;
}

int CTextTokenizer::ReadOperator(std::string& text) {
  if (IsPeekedHere(kTokenOperator)) {
    TakePeeked(text);
    return kTokenSuccess;
  }
  if (const int result = SkipBlanks()) return result;
  const std::string_view op = COperatorTable().MatchAt(m_position, m_end);
  if (op.empty()) return kTokenNoMatch;
  text.assign(op);
  m_position += op.size();
  return kTokenSuccess;
}

int CTextTokenizer::ExpectSymbol(const char* symbol) {
  // A peeked operator that differs takes the long way, which leaves the blanks before it read.
  if (IsPeekedHere(kTokenOperator) && m_peekText == symbol) {
    m_position = m_peekAfter;
    m_line = m_peekLineAfter;
    SetScanState(m_peekStateAfter);
    return kTokenSuccess;
  }
  if (const int result = SkipBlanks()) return result;
  const std::string_view op = COperatorTable().MatchAt(m_position, m_end);
  if (op.empty() || op != symbol) return kTokenNoMatch;
  m_position += op.size();
  return kTokenSuccess;
}

int CTextTokenizer::PeekToken(std::string& text) {
  if (m_peekValid && IsPeekedHere(m_peekResult)) {
    if (IsTokenKind(m_peekResult)) text.assign(m_peekText);
    return m_peekResult;
  }
  const char* from = m_position;
  const int line = m_line;
  const bool state = GetScanState();
  m_peekValid = false;
  const int result = NextToken(m_peekText);
  m_peekAfter = m_position;
  m_peekLineAfter = m_line;
  m_peekStateAfter = GetScanState();
  m_position = from;
  m_line = line;
  SetScanState(state);
  m_peekValid = true;
  m_peekFrom = from;
  m_peekLineFrom = line;
  m_peekStateFrom = state;
  m_peekResult = result;
  if (IsTokenKind(result)) text.assign(m_peekText);
  return result;
}

void CTextTokenizer::TakePeeked(std::string& text) {
  // A failure reads no text: the caller's stays.
  if (IsTokenKind(m_peekResult)) text.assign(m_peekText);
  m_position = m_peekAfter;
  m_line = m_peekLineAfter;
  SetScanState(m_peekStateAfter);
}

void CTextTokenizer::SkipToken() {
  if (m_peekValid && IsPeekedHere(m_peekResult)) {
    m_position = m_peekAfter;
    m_line = m_peekLineAfter;
    SetScanState(m_peekStateAfter);
    return;
  }
  std::string ignored;
  NextToken(ignored);
}

CTokenPosition CTextTokenizer::GetPosition() {
  return CTokenPosition{static_cast<int32_t>(m_position - m_begin), m_line};
}

void CTextTokenizer::SetPosition(const CTokenPosition& position) {
  // Positions come from GetPosition of this tokenizer; the clamp only keeps a stray one inside.
  m_position = m_begin + std::clamp<std::ptrdiff_t>(position.offset, 0, m_end - m_begin);
  m_line = position.line;
}
