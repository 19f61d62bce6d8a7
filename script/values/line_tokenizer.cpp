#include "script/values/line_tokenizer.h"

namespace {

// Source-file id and line of the internal error for a negative text length.
constexpr int kLineTokenizerFileId = 10271;
constexpr int kLineNegativeLength = 439;

}  // namespace

CLineTokenizer::CLineTokenizer(const char* text, int length, bool comments)
    : CTextTokenizer(text, length, comments, kLineTokenizerFileId, kLineNegativeLength),
      m_lineStart(m_begin) {}

bool CLineTokenizer::IsAtEnd() { return m_position >= m_end; }

bool CLineTokenizer::IsAtLineStart() { return m_position == m_lineStart; }

bool CLineTokenizer::IsAtLineEnd() { return SkipBlanks() != kTokenSuccess; }

bool CLineTokenizer::StartsWith(const char* text) {
  for (const char* p = m_position; *text; ++text, ++p) {
    if (p >= m_end) return true;
    if (static_cast<unsigned char>(*text) > 0x7F || *p != *text) return false;
  }
  return true;
}

void CLineTokenizer::MoveToNextLine() {
  while (m_position < m_end && !AtLineEnd()) ++m_position;
  if (m_position >= m_end) return;
  m_position += 2;
  ++m_line;
  m_lineStart = m_position;
}

bool CLineTokenizer::NextLine() {
  if (m_position >= m_end) return true;
  MoveToNextLine();
  for (;;) {
    const int result = SkipBlanks();
    // A block comment still open at the line end runs on into the next line.
    if (result == kTokenLineEnd && m_inBlockComment) {
      MoveToNextLine();
      continue;
    }
    return result != kTokenSuccess;
  }
}

int CLineTokenizer::ReadRestOfLine(std::string& text) {
  if (m_position >= m_end) return kTokenEnd;
  const char* start = m_position;
  while (m_position < m_end && !AtLineEnd()) ++m_position;
  text.assign(start, m_position);
  MoveToNextLine();
  return kTokenSuccess;
}

int CLineTokenizer::SkipBlanks() {
  if (m_inBlockComment && SkipBlockComment(true)) m_inBlockComment = false;
  while (!m_inBlockComment && m_position < m_end) {
    const char c = *m_position;
    if (c == ' ' || c == '\t') {
      ++m_position;
    } else if (m_comments && c == '/' && m_position + 1 < m_end && m_position[1] == '/') {
      // To the CR of the line end, or to the end of the text.
      while (m_position < m_end && !AtLineEnd()) ++m_position;
    } else if (m_comments && c == '/' && m_position + 1 < m_end && m_position[1] == '*') {
      m_position += 2;
      m_inBlockComment = !SkipBlockComment(true);
    } else {
      break;  // a token or the line end
    }
  }
  if (m_position >= m_end) return kTokenEnd;
  if (AtLineEnd()) return kTokenLineEnd;
  return kTokenSuccess;
}
