#include "script/values/expression_parser.h"

#include <set>
#include <string>

#include "foundation/exception.h"
#include "foundation/text_encoding.h"
#include "script/values/expression_operators.h"
#include "script/values/operator_table.h"
#include "script/values/script_errors.h"
#include "script/values/token_source.h"
#include "script/values/tokenizer.h"
#include "script/values/typed_literal.h"
#include "script/values/variant.h"

namespace {

constexpr int kExpressionParserSourceFileId = 20604;
constexpr int kNoToken = 1;

[[noreturn]] void FailParse(int line) {
  RaiseScriptSyntaxError(kExpressionParserSourceFileId, line);
}

// Bounds that keep the recursive parse, resolution, evaluation and deletion of a tree within the
// stack: nested productions (parentheses, prefixes, right-hand sides) and the operations one
// inside another in the tree. Real expressions stay far below both. Exceeding either is a syntax
// error of this line.
constexpr int kMaxNesting = 256;
constexpr int kMaxNestedOperations = 512;
constexpr int kTooDeepLine = 800;

ExprNodePtr Limit(ExprNodePtr node) {
  // A leaf is of depth 1: each operation above it adds one.
  if (node->GetDepth() - 1 > kMaxNestedOperations) {
    RaiseScriptSyntaxError(kExpressionParserSourceFileId, kTooDeepLine,
                           "expression too long or too deep: more than " +
                               std::to_string(kMaxNestedOperations) +
                               " operations one inside another");
  }
  return node;
}

// Counts one level of nested productions for as long as it lives; the expression itself, the
// outermost, is no level.
class CNestingGuard {
 public:
  explicit CNestingGuard(int& nesting) : m_nesting(nesting) {
    if (++m_nesting - 1 > kMaxNesting) {
      RaiseScriptSyntaxError(kExpressionParserSourceFileId, kTooDeepLine,
                             "expression too deep: more than " + std::to_string(kMaxNesting) +
                                 " levels of parentheses, prefixes and right-hand sides");
    }
  }
  ~CNestingGuard() { --m_nesting; }
  CNestingGuard(const CNestingGuard&) = delete;
  CNestingGuard& operator=(const CNestingGuard&) = delete;

 private:
  int& m_nesting;
};

// Identifiers that are literals (booleans and colour words) rather than function names.
bool IsLiteralWord(const std::string& word) {
  static const std::set<std::string> kWords = {
      "clear",   "black",  "gray",  "silver", "white", "red",  "lime",   "blue", "yellow", "aqua",
      "fuchsia", "maroon", "green", "navy",   "olive", "teal", "purple", "true", "false"};
  return kWords.count(word) != 0;
}

}  // namespace

CExpressionParser::CExpressionParser(bool acceptCharacterLiterals)
    : m_acceptCharacterLiterals(acceptCharacterLiterals) {}

CExprNode* CExpressionParser::Parse(CTokenSource* source) {
  m_tokenKind = kNoToken;
  m_tokenText.clear();
  m_status = kStatusComplete;
  m_errorText.clear();
  m_atEnd = false;
  m_nesting = 0;
  m_source = source;
  ExprNodePtr tree;
  try {
    Advance();
    tree = ParseAssignment();
  } catch (const CException& error) {
    m_errorText = error.GetMessage();
    m_status = kStatusFailed;
    m_source = nullptr;
    return nullptr;
  }
  m_source = nullptr;
  if (!m_atEnd) {
    m_status = kStatusTrailing;
  }
  return tree.release();
}

const std::string& CExpressionParser::GetIncompleteText() {
  // Most expressions of a script are followed by more of its statement: their text is shared.
  static const std::string kIncomplete = ShiftJisFromUtf8("式を完全に解析できませんでした");
  return kIncomplete;
}

const std::string& CExpressionParser::GetErrorText() const {
  return m_status == kStatusTrailing ? GetIncompleteText() : m_errorText;
}

CExprNode* CExpressionParser::ParseBuffer(const char* text, int length) {
  COperatorTable operators;
  CTokenizer tokenizer(text, length, true);
  tokenizer.SetOperatorTable(operators);
  return Parse(&tokenizer);
}

CExprNode* CExpressionParser::ParseText(const std::string& text) {
  if (text.empty()) FailParse(47);
  return ParseBuffer(text.data(), static_cast<int>(text.size()));
}

void CExpressionParser::Advance() {
  if (m_tokenKind != kNoToken) m_source->SkipToken();
  m_tokenKind = m_source->PeekToken(m_tokenText);
  if (m_tokenKind == kTokenEnd) m_atEnd = true;
  if (m_tokenKind == kTokenNoMatch) FailParse(141);
  m_meanings = &MeaningsOfOperator(
      m_tokenKind == kTokenOperator ? COperatorTable::NumberOf(m_tokenText) : 0);
}

bool CExpressionParser::IsOperator(const char* symbol) const {
  return m_tokenKind == kTokenOperator && IsSameText(m_tokenText, symbol);
}

ExprNodePtr CExpressionParser::ParseAssignment() {
  CNestingGuard guard(m_nesting);
  ExprNodePtr left = ParseConditional();
  const CAssignOperator* op = m_meanings->assign;
  if (op == nullptr) return left;
  Advance();
  ExprNodePtr right = ParseAssignment();
  return Limit(std::make_unique<CAssignNode>(op->code, std::move(left), std::move(right)));
}

ExprNodePtr CExpressionParser::ParseConditional() {
  ExprNodePtr condition = ParseBinary(EOperatorLevel::kLogicalOr);
  if (!IsOperator("?")) return condition;
  Advance();
  ExprNodePtr thenBranch = ParseBinary(EOperatorLevel::kLogicalOr);
  if (!IsOperator(":")) FailParse(203);
  Advance();
  ExprNodePtr elseBranch = ParseBinary(EOperatorLevel::kLogicalOr);
  return Limit(std::make_unique<CConditionalNode>(std::move(condition), std::move(thenBranch),
                                                  std::move(elseBranch)));
}

ExprNodePtr CExpressionParser::ParseBinary(EOperatorLevel level) {
  // Operators are taken by precedence climbing: each operator at or above level joins the left
  // side, its right side reaching only the operators that bind tighter. Left to right within a
  // level, as a descent level by level gives, without a call per level and operand.
  ExprNodePtr left = ParseUnary();
  // At most one comparison per operand of "&&" and "||": "a < b < c" stops before the second
  // one. A comparison that reaches this loop after a comparison or after the right side of
  // "&&" or "||" was already refused there, and is refused here as well.
  bool closed = false;
  for (;;) {
    const CBinaryOperator* op = m_meanings->binary;
    if (op == nullptr || op->level < level) break;
    if (op->level == EOperatorLevel::kComparison && closed) break;
    Advance();
    const auto tighter = static_cast<EOperatorLevel>(static_cast<int>(op->level) + 1);
    left = Limit(std::make_unique<CBinaryNode>(op->code, std::move(left), ParseBinary(tighter)));
    if (op->level <= EOperatorLevel::kComparison) closed = true;
  }
  return left;
}

ExprNodePtr CExpressionParser::ParseUnary() {
  const CUnaryOperator* op = m_meanings->unary;
  if (op == nullptr) return ParseIncrement();
  CNestingGuard guard(m_nesting);
  Advance();
  return Limit(std::make_unique<CUnaryNode>(op->code, ParseUnary()));
}

ExprNodePtr CExpressionParser::ParseIncrement() {
  const CIncDecOperator* prefix = m_meanings->prefix;
  if (prefix != nullptr) {
    CNestingGuard guard(m_nesting);
    Advance();
    return Limit(std::make_unique<CIncDecNode>(prefix->code, ParseIncrement()));
  }
  ExprNodePtr operand = ParsePostfix();
  const CIncDecOperator* postfix = m_meanings->postfix;
  if (postfix == nullptr) return operand;
  Advance();
  return Limit(std::make_unique<CIncDecNode>(postfix->code, std::move(operand)));
}

ExprNodePtr CExpressionParser::ParsePostfix() {
  ExprNodePtr node = ParseParenthesis();
  while (m_tokenKind == kTokenOperator) {
    if (IsOperator(".")) {
      Advance();
      if (m_tokenKind != kTokenIdentifier) FailParse(474);
      const std::string name = m_tokenText;
      Advance();
      if (IsOperator("(")) {
        Advance();
        auto call = std::make_unique<CMethodCallNode>(std::move(node), name);
        ParseArguments(*call, 498, 502);
        node = Limit(std::move(call));
      } else {
        node = Limit(std::make_unique<CMemberNode>(std::move(node), name));
      }
    } else if (IsOperator("[")) {
      Advance();
      ExprNodePtr index = ParseAssignment();
      node = Limit(std::make_unique<CIndexNode>(std::move(node), std::move(index)));
      if (!IsOperator("]")) FailParse(536);
      Advance();
    } else {
      break;
    }
  }
  return node;
}

ExprNodePtr CExpressionParser::ParseParenthesis() {
  if (!IsOperator("(")) return ParsePrimary();
  Advance();
  ExprNodePtr inner = ParseAssignment();
  if (!IsOperator(")")) FailParse(568);
  Advance();
  return inner;
}

ExprNodePtr CExpressionParser::ParsePrimary() {
  if (IsOperator("$")) {
    Advance();
    if (m_tokenKind != kTokenIdentifier) FailParse(635);
    auto variable = std::make_unique<CVariableNode>(m_tokenText);
    Advance();
    return variable;
  }
  if (IsOperator("@")) return ParseCommandLiteral();
  if (IsOperator("{")) return ParseListLiteral();
  if (m_tokenKind == kTokenIdentifier && !IsLiteralWord(m_tokenText)) {
    auto call = std::make_unique<CCallNode>(m_tokenText);
    Advance();
    if (!IsOperator("(")) FailParse(652);
    Advance();
    ParseArguments(*call, 665, 669);
    return Limit(std::move(call));
  }
  return ParseLiteral();
}

template <typename Node>
void CExpressionParser::ParseArguments(Node& node, int missingOperatorLine, int wrongOperatorLine) {
  if (IsOperator(")")) {
    Advance();
    return;
  }
  for (;;) {
    node.AddArgument(ParseAssignment());
    if (m_tokenKind != kTokenOperator) FailParse(missingOperatorLine);
    if (IsOperator(")")) {
      Advance();
      return;
    }
    if (!IsOperator(",")) FailParse(wrongOperatorLine);
    Advance();
  }
}

ExprNodePtr CExpressionParser::ParseCommandLiteral() {
  Advance();
  if (m_tokenKind != kTokenIdentifier) FailParse(690);
  auto command = std::make_unique<CCommandLiteralNode>(m_tokenText);
  Advance();
  if (!IsOperator("(")) FailParse(697);
  Advance();
  if (IsOperator(")")) {
    Advance();
    return command;
  }
  for (;;) {
    if (m_tokenKind != kTokenIdentifier) FailParse(712);
    const std::string name = m_tokenText;
    if (command->HasParameter(name)) FailParse(717);
    Advance();
    if (!IsOperator("=")) FailParse(722);
    Advance();
    command->AddParameter(name, ParseAssignment());
    if (IsOperator(")")) {
      Advance();
      return Limit(std::move(command));
    }
    if (!IsOperator(",")) FailParse(740);
    Advance();
  }
}

ExprNodePtr CExpressionParser::ParseListLiteral() {
  Advance();
  auto list = std::make_unique<CListLiteralNode>();
  if (IsOperator("}")) {
    Advance();
    return list;
  }
  for (;;) {
    list->AddElement(ParseAssignment());
    if (IsOperator("}")) {
      Advance();
      return Limit(std::move(list));
    }
    if (!IsOperator(",")) FailParse(779);
    Advance();
  }
}

ExprNodePtr CExpressionParser::ParseLiteral() {
  CVariant value;
  ParseTypedLiteral(*m_source, value, m_acceptCharacterLiterals, false);
  if (value.GetKind() == kKindUnknown) FailParse(793);
  // The reader consumed the literal's tokens: nothing is held any more.
  m_tokenKind = kNoToken;
  Advance();
  return std::make_unique<CConstantNode>(value);
}
