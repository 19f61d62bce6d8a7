#pragma once
// The operators of the expression language, one row each: the code its node stores, its symbol,
// its level in the grammar, its result-type rule and its evaluation. The parser finds an
// operator here by level and symbol; a node finds its row by code once, when it is built, and
// from then on resolves, evaluates and prints through that row.

#include <cstdint>
#include <string>

#include "script/values/script_type.h"
#include "script/values/variant.h"

// The levels of the grammar that have operators, from the loosest binding to the tightest.
enum class EOperatorLevel {
  kAssignment,      // = += -= *= /=, right to left
  kLogicalOr,       // ||, left to right
  kLogicalAnd,      // &&, left to right
  kComparison,      // < <= > >= == !=, at most one
  kAdditive,        // + -, left to right
  kMultiplicative,  // * /, left to right
  kUnary,           // prefix + - !, repeatable
  kPrefix,          // prefix ++ --
  kPostfix,         // postfix ++ --, at most one
};

// The codes of the binary operator node.
enum EBinaryOperatorCode : int {
  kBinaryAdd = 1,
  kBinarySubtract = 2,
  kBinaryMultiply = 3,
  kBinaryDivide = 4,
  kBinaryEqual = 5,
  kBinaryNotEqual = 6,
  kBinaryGreater = 7,
  kBinaryLess = 8,
  kBinaryGreaterOrEqual = 9,
  kBinaryLessOrEqual = 10,
  kBinaryOr = 11,
  kBinaryAnd = 12,
};

// The codes of the unary operator node.
enum EUnaryOperatorCode : int {
  kUnaryPlus = 1,
  kUnaryNegate = 2,
  kUnaryNot = 3,
};

// The codes of the assignment node.
enum EAssignOperatorCode : int {
  kAssignPlain = 1,
  kAssignAdd = 2,
  kAssignSubtract = 3,
  kAssignMultiply = 4,
  kAssignDivide = 5,
};

// The codes of the increment and decrement node.
enum EIncDecOperatorCode : int {
  kPreIncrement = 1,
  kPreDecrement = 2,
  kPostIncrement = 3,
  kPostDecrement = 4,
};

// The orders of a left int against a right one, as bits, for the comparisons' int forms.
enum EIntOrder : uint8_t { kIntLess = 1, kIntEqual = 2, kIntGreater = 4 };

// The order of left against right, as its EIntOrder bit.
inline unsigned IntOrderOf(int32_t left, int32_t right) {
  return left < right ? kIntLess : left == right ? kIntEqual : kIntGreater;
}

// The int forms of the arithmetic operators (+ - *) and of the compound assignments and steps:
// the new value is left * right + 0 or left + (+/-) right, wrapping.
enum class EIntUpdate : uint8_t { kNone, kAdd, kSubtract, kMultiply };

// The multiplier and addend that make an int form's new value left * multiplier + addend for
// the right operand (kNone: left unchanged).
struct CIntMultiplyAdd {
  int32_t multiplier;
  int32_t addend;
};
[[gnu::always_inline]] inline CIntMultiplyAdd IntMultiplyAddOf(EIntUpdate form, int32_t right) {
  switch (form) {
    case EIntUpdate::kAdd: return {1, right};
    // The negation wraps: subtracting INT32_MIN adds it.
    case EIntUpdate::kSubtract: return {1, static_cast<int32_t>(0u - static_cast<uint32_t>(right))};
    case EIntUpdate::kMultiply: return {right, 0};
    case EIntUpdate::kNone: break;
  }
  return {1, 0};
}

struct CBinaryOperator {
  int code;
  const char* symbol;
  EOperatorLevel level;
  CScriptType& (*resolve)(CScriptType& result, const CScriptType& left, const CScriptType& right);
  // Writes the result to out, which may be an operand.
  void (*evaluate)(const CVariant& left, const CVariant& right, CVariant& out);
  // The right operand is a divisor: zero is refused when the tree is resolved (a constant
  // divisor) and before evaluating (any other).
  bool divides;
  // For the comparisons, the orders of two plain ints (EIntOrder bits) that make them true; 0 for
  // the other operators.
  uint8_t intOrders;
  // For + - and *, how two plain ints combine; kNone for the others.
  EIntUpdate intArithmetic;
};

struct CUnaryOperator {
  int code;
  const char* symbol;
  CScriptType& (*resolve)(CScriptType& result, const CScriptType& operand);
  void (*evaluate)(const CVariant& operand, CVariant& out);
};

struct CAssignOperator {
  int code;
  const char* symbol;
  // Given the target's type with its assignable flag cleared.
  CScriptType& (*resolve)(CScriptType& result, const CScriptType& target,
                          const CScriptType& source);
  // Stores into target and writes a copy of the stored value to out, which may be the source.
  void (*evaluate)(const CScriptType& targetType, CVariant& target, const CVariant& source,
                   CVariant& out);
  // For "+=", "-=" and "*=", how an int target takes an int source; kNone for the others.
  EIntUpdate intUpdate;
};

struct CIncDecOperator {
  int code;
  const char* symbol;
  EOperatorLevel level;  // kPrefix or kPostfix
  // Given the operand's type with its assignable flag cleared.
  CScriptType& (*resolve)(CScriptType& result, const CScriptType& operand);
  // Steps target and writes the old or new value to out.
  void (*evaluate)(const CScriptType& type, CVariant& target, CVariant& out);
  // What the step adds: 1 or -1.
  int delta;
};

// The row of a node's code; null for a code outside the table.
const CBinaryOperator* FindBinaryOperator(int code);
const CUnaryOperator* FindUnaryOperator(int code);
const CAssignOperator* FindAssignOperator(int code);
const CIncDecOperator* FindIncDecOperator(int code);

// What one operator symbol means in the grammar: its binary row (of whichever level), its
// unary, assignment, prefix and postfix rows; null where it has none.
struct COperatorMeanings {
  const CBinaryOperator* binary = nullptr;
  const CUnaryOperator* unary = nullptr;
  const CAssignOperator* assign = nullptr;
  const CIncDecOperator* prefix = nullptr;
  const CIncDecOperator* postfix = nullptr;
};

// The meanings of the operator of that COperatorTable number (0 and unknown numbers: none).
const COperatorMeanings& MeaningsOfOperator(int number);
