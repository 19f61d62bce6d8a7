#pragma once
// The one token interface through which every structured text is read: scripts, expressions,
// definition and table files, and pre-tokenised token files.

#include <cstdint>
#include <string>
#include <string_view>

class COperatorTable;

// Results of the reading operations. Callers tell a failure from a token kind by testing whether
// the result is below 100.
constexpr int kTokenSuccess = 0;    // a typed read succeeded
constexpr int kTokenEnd = 2;        // nothing is left to read
constexpr int kTokenNoMatch = 3;    // the next token is of another form, or starts no token
constexpr int kTokenMalformed = 4;  // a tab or line end inside a string or character literal
constexpr int kTokenLineEnd = 5;  // (line tokenizer) only blanks or a comment are left on the line
// Token kinds.
constexpr int kTokenNumber = 128;      // decimal digits
constexpr int kTokenIdentifier = 129;  // letter, '_' or double-byte character, then word characters
constexpr int kTokenDigitWord = 130;   // a digit followed by word characters ("1A2B3C")
constexpr int kTokenString = 131;      // "..." with escapes resolved
constexpr int kTokenCharacter = 132;   // '...' with escapes resolved
constexpr int kTokenOperator = 133;    // an entry of the operator table

inline bool IsTokenKind(int result) { return result >= 100; }

// Whether text is exactly the NUL-terminated symbol, read byte by byte without measuring the
// symbol first (the symbols compared with tokens are one or two bytes long).
inline bool IsSameText(std::string_view text, const char* symbol) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (symbol[i] == '\0' || symbol[i] != text[i]) return false;
  }
  return symbol[text.size()] == '\0';
}

// Where a source stands. Text tokenizers: {byte offset in the text, line number}; token-file
// sources: {unused, token index}. Only ever handed back to the source that produced it.
struct CTokenPosition {
  int32_t offset = 0;
  int32_t line = 0;
};

class CTokenSource {
 public:
  virtual ~CTokenSource() = default;
  // Reads the next token of any kind; returns its kind or a failure code.
  virtual int NextToken(std::string& text) = 0;
  // Typed reads: 0 and the token, or a failure code with nothing consumed.
  virtual int ReadString(std::string& text) = 0;
  virtual int ReadCharacter(std::string& text) = 0;
  virtual int ReadIdentifier(std::string& text) = 0;
  // A digit word (kind 130).
  virtual int ReadNumber(std::string& text) = 0;
  // A number (kind 128).
  virtual int ReadInteger(std::string& text) = 0;
  virtual int ReadOperator(std::string& text) = 0;
  // As NextToken, without consuming.
  virtual int PeekToken(std::string& text) = 0;
  // Consumes the operator symbol when it is exactly the next token: 0, else a failure code.
  virtual int ExpectSymbol(const char* symbol) = 0;
  // Whether the next token (peeked, not consumed) is of that kind and reads exactly text.
  virtual bool NextIs(int kind, const char* text) {
    std::string next;
    return PeekToken(next) == kind && IsSameText(next, text);
  }
  // The current line number (from 1).
  virtual int GetLine() = 0;
  virtual bool IsAtEnd() = 0;
  // Consumes the next token, whatever it is.
  virtual void SkipToken() = 0;
  virtual CTokenPosition GetPosition() = 0;
  virtual void SetPosition(const CTokenPosition& position) = 0;
  // Gives a text tokenizer its operator-table handle; other sources ignore it.
  virtual void SetOperatorTable(COperatorTable&) {}
};
