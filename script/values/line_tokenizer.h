#pragma once
// Reads the same tokens as CTokenizer but stops at every line end (CR LF), so that a reader can
// take each line as one record. A "/*" comment may run over several lines.

#include <string>

#include "script/values/text_tokenizer.h"

class CLineTokenizer : public CTextTokenizer {
 public:
  // length in bytes; a negative length is an internal error.
  CLineTokenizer(const char* text, int length, bool comments);

  // The position is at the end of the text (nothing is skipped).
  bool IsAtEnd() override;
  // The position is where the current line starts.
  virtual bool IsAtLineStart();
  // Skips blanks and comments on the line; true when only a line end, a comment or nothing is
  // left on it, or at the end of the text.
  virtual bool IsAtLineEnd();
  virtual bool IsEndOfLine() { return IsAtLineEnd(); }
  // The bytes at the position equal the ASCII text, up to the end of the text; nothing moves.
  virtual bool StartsWith(const char* text);
  // Moves to the start of the next line and skips its blanks; true when that line is blank or
  // holds only a comment.
  virtual bool NextLine();
  // Everything up to the line end (without the CR LF), moving past it: 0, or 2 at the end.
  virtual int ReadRestOfLine(std::string& text);

 protected:
  int SkipBlanks() override;

 private:
  // Moves past the next CR LF, counting the line, or to the end of the text.
  void MoveToNextLine();

  const char* m_lineStart = nullptr;
};
