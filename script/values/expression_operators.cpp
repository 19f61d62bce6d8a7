/*
 * Keeps the operators in four constant tables and finds their rows in two ways. A node's code
 * leads to a row by its position in the table, while a symbol's number leads to an entry that
 * gathers the rows sharing that symbol. The entries are built from the same tables on the first
 * lookup by number. The pointers handed out lead into these tables, which live as long as the
 * program, so callers can keep them.
 */
#include "script/values/expression_operators.h"

#include <array>

#include "script/values/operator_table.h"
#include "script/values/variant_operators.h"

namespace {

using enum EOperatorLevel;

// Division is the one row that sets the divisor flag, and it has no int arithmetic form. For a
// comparison the order bits are the accepted outcomes: ">=" holds 2 | 4 = 6, and 5 against 3 gives
// kIntGreater, 4, which is among them.
constexpr CBinaryOperator kBinaryOperators[] = {
    {kBinaryAdd, "+", kAdditive, ResolveAddType, OpAddInto, false, 0, EIntUpdate::kAdd},
    {kBinarySubtract, "-", kAdditive, ResolveArithmeticType, OpSubtractInto, false, 0,
     EIntUpdate::kSubtract},
    {kBinaryMultiply, "*", kMultiplicative, ResolveArithmeticType, OpMultiplyInto, false, 0,
     EIntUpdate::kMultiply},
    {kBinaryDivide, "/", kMultiplicative, ResolveArithmeticType, OpDivideInto, true, 0,
     EIntUpdate::kNone},
    {kBinaryEqual, "==", kComparison, ResolveEqualityType, OpEqualInto, false, kIntEqual,
     EIntUpdate::kNone},
    {kBinaryNotEqual, "!=", kComparison, ResolveEqualityType, OpNotEqualInto, false,
     kIntLess | kIntGreater, EIntUpdate::kNone},
    {kBinaryGreater, ">", kComparison, ResolveOrderingType, OpGreaterInto, false, kIntGreater,
     EIntUpdate::kNone},
    {kBinaryLess, "<", kComparison, ResolveOrderingType, OpLessInto, false, kIntLess,
     EIntUpdate::kNone},
    {kBinaryGreaterOrEqual, ">=", kComparison, ResolveOrderingType, OpGreaterOrEqualInto, false,
     kIntEqual | kIntGreater, EIntUpdate::kNone},
    {kBinaryLessOrEqual, "<=", kComparison, ResolveOrderingType, OpLessOrEqualInto, false,
     kIntLess | kIntEqual, EIntUpdate::kNone},
    {kBinaryOr, "||", kLogicalOr, ResolveLogicalType, OpOrInto, false, 0, EIntUpdate::kNone},
    {kBinaryAnd, "&&", kLogicalAnd, ResolveLogicalType, OpAndInto, false, 0, EIntUpdate::kNone},
};

constexpr CUnaryOperator kUnaryOperators[] = {
    {kUnaryPlus, "+", ResolveNumericUnaryType, OpPlusInto},
    {kUnaryNegate, "-", ResolveNumericUnaryType, OpNegateInto},
    {kUnaryNot, "!", ResolveNotType, OpNotInto},
};

constexpr CAssignOperator kAssignOperators[] = {
    {kAssignPlain, "=", ResolveAssignType, OpAssignInto, EIntUpdate::kNone},
    {kAssignAdd, "+=", ResolveAddType, OpAddAssignInto, EIntUpdate::kAdd},
    {kAssignSubtract, "-=", ResolveArithmeticType, OpSubtractAssignInto, EIntUpdate::kSubtract},
    {kAssignMultiply, "*=", ResolveArithmeticType, OpMultiplyAssignInto, EIntUpdate::kMultiply},
    {kAssignDivide, "/=", ResolveArithmeticType, OpDivideAssignInto, EIntUpdate::kNone},
};

constexpr CIncDecOperator kIncDecOperators[] = {
    {kPreIncrement, "++", kPrefix, ResolveNumericUnaryType, OpPreIncrementInto, 1},
    {kPreDecrement, "--", kPrefix, ResolveNumericUnaryType, OpPreDecrementInto, -1},
    {kPostIncrement, "++", kPostfix, ResolveNumericUnaryType, OpPostIncrementInto, 1},
    {kPostDecrement, "--", kPostfix, ResolveNumericUnaryType, OpPostDecrementInto, -1},
};

// Each table lists its codes from 1 up, so the row of code c is the table's (c - 1)th.
template <typename Row, size_t N>
const Row* RowOfCode(const Row (&table)[N], int code) {
  // Code 0 has to fail the first test, since it would pass the second and index before the table.
  // With 12 binary rows, code 12 gives table[11], "&&", and code 13 gives null.
  return code >= 1 && static_cast<size_t>(code) <= N ? &table[code - 1] : nullptr;
}

template <typename Row, size_t N>
constexpr bool CodesCountFromOne(const Row (&table)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (table[i].code != static_cast<int>(i + 1)) return false;
  }
  return true;
}
// A row inserted or moved without matching its code stops the build here; otherwise RowOfCode
// would return the wrong operator.
static_assert(CodesCountFromOne(kBinaryOperators) && CodesCountFromOne(kUnaryOperators) &&
              CodesCountFromOne(kAssignOperators) && CodesCountFromOne(kIncDecOperators));

}  // namespace

const CBinaryOperator* FindBinaryOperator(int code) { return RowOfCode(kBinaryOperators, code); }
const CUnaryOperator* FindUnaryOperator(int code) { return RowOfCode(kUnaryOperators, code); }
const CAssignOperator* FindAssignOperator(int code) { return RowOfCode(kAssignOperators, code); }
const CIncDecOperator* FindIncDecOperator(int code) { return RowOfCode(kIncDecOperators, code); }

const COperatorMeanings& MeaningsOfOperator(int number) {
  // Made once: every row entered under the number of its symbol.
  static const auto kMeanings = [] {
    // One element more than there are numbers, so that a number is its own index and entry 0
    // serves those out of range; no row's symbol may therefore have number 0.
    std::array<COperatorMeanings, COperatorTable::kCount + 1> meanings{};
    for (const CBinaryOperator& row : kBinaryOperators)
      meanings[COperatorTable::NumberOf(row.symbol)].binary = &row;
    // "+" and "-" already have their binary row; the unary one goes into another field of the same
    // entry, so neither hides the other.
    for (const CUnaryOperator& row : kUnaryOperators)
      meanings[COperatorTable::NumberOf(row.symbol)].unary = &row;
    for (const CAssignOperator& row : kAssignOperators)
      meanings[COperatorTable::NumberOf(row.symbol)].assign = &row;
    for (const CIncDecOperator& row : kIncDecOperators) {
      // "++" and "--" each have two rows with one symbol, so the level has to choose the field.
      COperatorMeanings& entry = meanings[COperatorTable::NumberOf(row.symbol)];
      (row.level == kPrefix ? entry.prefix : entry.postfix) = &row;
    }
    return meanings;
  }();
  return number >= 1 && number <= COperatorTable::kCount ? kMeanings[number] : kMeanings[0];
}
