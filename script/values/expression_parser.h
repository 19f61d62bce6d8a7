#pragma once
// The recursive-descent parser of the expression language. It builds the node tree exactly as
// written: it folds no constants, checks no types and looks no names up.

#include <memory>
#include <string>

#include "script/values/expression_nodes.h"
#include "script/values/expression_operators.h"

class CTokenSource;

class CExpressionParser {
 public:
  // Status after a parse.
  static constexpr int kStatusComplete = 0;  // parsed, and the source is at its end
  static constexpr int kStatusTrailing = 2;  // parsed, but tokens remain after the expression
  static constexpr int kStatusFailed = 3;    // a syntax error

  explicit CExpressionParser(bool acceptCharacterLiterals);
  virtual ~CExpressionParser() = default;

  // Parses one expression starting at the source's next token. Returns null on a syntax error
  // (status 3). With tokens left after the expression the tree is still returned (status 2) and
  // the token after the expression has only been peeked, so the caller goes on from it.
  CExprNode* Parse(CTokenSource* source);
  // Parses text through a tokenizer with comments enabled.
  CExprNode* ParseBuffer(const char* text, int length);
  // An empty text is a syntax error reported at once (it throws to the caller).
  CExprNode* ParseText(const std::string& text);

  int GetStatus() const { return m_status; }
  // Why the parse failed, or that tokens remain (status 2); empty after a complete parse.
  const std::string& GetErrorText() const;
  // The error text of status 2, one text for every parse.
  static const std::string& GetIncompleteText();

 private:
  // Takes the next token; an operator's meanings are looked up once, here.
  void Advance();
  bool IsOperator(const char* symbol) const;

  ExprNodePtr ParseAssignment();
  ExprNodePtr ParseConditional();
  // The binary operators of level and the tighter ones: logical or down to multiplicative.
  ExprNodePtr ParseBinary(EOperatorLevel level);
  ExprNodePtr ParseUnary();
  ExprNodePtr ParseIncrement();
  ExprNodePtr ParsePostfix();
  ExprNodePtr ParseParenthesis();
  ExprNodePtr ParsePrimary();
  ExprNodePtr ParseCommandLiteral();
  ExprNodePtr ParseListLiteral();
  ExprNodePtr ParseLiteral();
  // Arguments after the opening "(": reads up to and past the closing ")". The two lines are
  // the reports for a missing operator and for a wrong one after an argument.
  template <typename Node>
  void ParseArguments(Node& node, int missingOperatorLine, int wrongOperatorLine);

  bool m_acceptCharacterLiterals;
  std::string m_tokenText;
  int m_tokenKind = 1;  // 1: no token held
  // What the current token means as an operator (all null for any other token).
  const COperatorMeanings* m_meanings = &MeaningsOfOperator(0);
  bool m_atEnd = false;
  int m_nesting = 0;  // productions open on the stack
  int m_status = kStatusComplete;
  std::string m_errorText;
  CTokenSource* m_source = nullptr;
};
