#pragma once
// Reads free-form text from a memory buffer: line ends are blanks like any other, and with
// comments on, "//" and "/*" comments are skipped as blanks.

#include <string>

#include "script/values/text_tokenizer.h"

class CTokenizer : public CTextTokenizer {
 public:
  // length in bytes; a negative length is an internal error.
  CTokenizer(const char* text, int length, bool comments);
  // Reads the string's characters in place; the string must outlive the tokenizer.
  CTokenizer(const std::string& text, bool comments);
  CTokenizer(std::string&& text, bool comments) = delete;

  // Points the tokenizer at a new text; a negative length is an internal error.
  void SetBuffer(const char* text, int length, bool comments);
  // Trailing blanks and comments count as the end.
  bool IsAtEnd() override;
  // Takes the one character at the position (both bytes of a double-byte character) without
  // skipping anything: 0, or 2 at the end of the text.
  int ReadRawCharacter(std::string& text);

 protected:
  int SkipBlanks() override;
};
