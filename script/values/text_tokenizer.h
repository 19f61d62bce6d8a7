#pragma once
// What the two text tokenizers share: the reading of tokens in place from the caller's Shift-JIS
// buffer (which the caller keeps alive and unchanged), the operator match, the peek cache and
// positions. They differ in how blanks, line ends and comments are skipped.

#include <string>

#include "script/values/token_source.h"

class CTextTokenizer : public CTokenSource {
 public:
  int NextToken(std::string& text) override;
  int ReadString(std::string& text) override;
  int ReadCharacter(std::string& text) override;
  int ReadIdentifier(std::string& text) override;
  int ReadNumber(std::string& text) override;
  int ReadInteger(std::string& text) override;
  int ReadOperator(std::string& text) override;
  int PeekToken(std::string& text) override;
  int ExpectSymbol(const char* symbol) override;
  bool NextIs(int kind, const char* text) override;
  int GetLine() override { return m_line; }
  void SkipToken() override;
  CTokenPosition GetPosition() override;
  void SetPosition(const CTokenPosition& position) override;
  void SetOperatorTable(COperatorTable& table) override { m_operators = &table; }

 protected:
  CTextTokenizer(const char* text, int length, bool comments, int fatalFileId, int fatalLine);

  // Points the tokenizer at a new text: position at its start, line 1, no peeked token.
  void Reset(const char* text, int length, bool comments);
  // Skips what comes before a token; returns 0 when a token may start at the position, or the
  // code that every reading operation answers there (end of text, end of line).
  virtual int SkipBlanks() = 0;

  // Moves past a "/*" comment that starts at the position, to just after "*/" (true) or, when
  // stopAtLineEnd is set, to the CR of the line end (false), or to the end of the text (false).
  // Counts the line ends it passes.
  bool SkipBlockComment(bool stopAtLineEnd);
  bool AtLineEnd() const {
    return m_end - m_position >= 2 && m_position[0] == '\r' && m_position[1] == '\n';
  }
  // Whether a blank, a line end or a comment may start with the byte c.
  static bool MayStartBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '/'; }
  // Bytes of the character at the position: 2 for a lead byte with a byte after it, else 1.
  int CharacterLength(const char* at) const;

  bool m_comments = false;
  const char* m_begin = nullptr;
  const char* m_end = nullptr;
  const char* m_position = nullptr;
  int m_line = 1;
  // State beyond position and line that reading a token may change: a block comment left open
  // at a line end (only the line tokenizer leaves one open). A peek restores it and a skip over
  // the peeked token applies it.
  bool m_inBlockComment = false;

 private:
  int ReadQuoted(char quote, std::string& text);
  // Reads a word whose first byte passed its test: letters, digits, '_', double-byte characters.
  void TakeWord(std::string& text);
  // Bytes of the operator that starts at the position, by the tokenizer's table; 0 for none.
  size_t MatchOperator() const;
  // Reads the operator that starts at the position into text; false when none starts there.
  bool TakeOperator(std::string& text);
  // Makes the last peek the one at the position (peeking when it is not) and returns its result.
  int Peek();
  void DropPeek() { m_peekValid = false; }
  // Whether the last peek started where the tokenizer stands, so that its token is the next one:
  // readers that would read the same token hand out the peeked one instead of reading it again.
  bool IsPeekedHere(int result) const {
    return m_peekValid && m_peekResult == result && m_position == m_peekFrom &&
           m_line == m_peekLineFrom && m_inBlockComment == m_peekStateFrom;
  }
  // The peeked token's text (none after a failure), the tokenizer moved past it.
  void TakePeeked(std::string& text);

  // The table operators are matched by: the one SetOperatorTable gave, else the shared one.
  const COperatorTable* m_operators;
  // The last peek: where it started, what it answered and read, and where it ended.
  bool m_peekValid = false;
  const char* m_peekFrom = nullptr;
  int m_peekLineFrom = 0;
  bool m_peekStateFrom = false;
  int m_peekResult = 0;
  std::string m_peekText;
  const char* m_peekAfter = nullptr;
  int m_peekLineAfter = 0;
  bool m_peekStateAfter = false;
  int m_fatalFileId;
  int m_fatalLine;
};
