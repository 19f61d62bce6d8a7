#include "script/values/tokenizer.h"

namespace {

// Source-file id and line of the internal error for a negative text length.
constexpr int kTokenizerFileId = 10279;
constexpr int kTokenizerLineNegativeLength = 466;

}  // namespace

CTokenizer::CTokenizer(const char* text, int length, bool comments)
    : CTextTokenizer(text, length, comments, kTokenizerFileId, kTokenizerLineNegativeLength) {}

CTokenizer::CTokenizer(const std::string& text, bool comments)
    : CTextTokenizer(text.data(), static_cast<int>(text.size()), comments, kTokenizerFileId,
                     kTokenizerLineNegativeLength) {}

void CTokenizer::SetBuffer(const char* text, int length, bool comments) {
  Reset(text, length, comments);
}

bool CTokenizer::IsAtEnd() { return SkipBlanks() == kTokenEnd; }

int CTokenizer::ReadRawCharacter(std::string& text) {
  if (m_position >= m_end) return kTokenEnd;
  const int length = CharacterLength(m_position);
  text.assign(m_position, static_cast<size_t>(length));
  m_position += length;
  return kTokenSuccess;
}

int CTokenizer::SkipBlanks() {
  // Most tokens follow the last one directly: a byte that starts no blank, line end or comment
  // ends the skip at once.
  if (m_position < m_end && !MayStartBlank(*m_position)) return kTokenSuccess;
  while (m_position < m_end) {
    const char c = *m_position;
    if (c == ' ' || c == '\t') {
      ++m_position;
    } else if (AtLineEnd()) {
      m_position += 2;
      ++m_line;
    } else if (m_comments && c == '/' && m_position + 1 < m_end && m_position[1] == '/') {
      // To just after the next line end, or to the end of the text.
      while (m_position < m_end && !AtLineEnd()) ++m_position;
    } else if (m_comments && c == '/' && m_position + 1 < m_end && m_position[1] == '*') {
      m_position += 2;
      SkipBlockComment(false);
    } else {
      break;  // a token starts (a lead byte among them)
    }
  }
  return m_position < m_end ? kTokenSuccess : kTokenEnd;
}
