#pragma once
// The script operators over values and their result-type rules. The language has no implicit
// conversion: every binary operator wants two operands of the same type. Every refusal throws
// CException_Variant with an empty message, before any value changes. Integer arithmetic wraps
// in 32-bit two's complement; percent values keep their unit (50% * 50% is 25%).

#include <cstdint>

#include "script/values/script_type.h"
#include "script/values/variant.h"

// Result-type rules: fill result from the operand types (or throw) and return it.
CScriptType& ResolveEqualityType(CScriptType& result, const CScriptType& a,
                                 const CScriptType& b);  // == !=
CScriptType& ResolveOrderingType(CScriptType& result, const CScriptType& a,
                                 const CScriptType& b);  // < > <= >=
CScriptType& ResolveAddType(CScriptType& result, const CScriptType& a,
                            const CScriptType& b);  // + +=
CScriptType& ResolveArithmeticType(CScriptType& result, const CScriptType& a,
                                   const CScriptType& b);  // - * / -= *= /=
CScriptType& ResolveLogicalType(CScriptType& result, const CScriptType& a,
                                const CScriptType& b);                         // && ||
CScriptType& ResolveNotType(CScriptType& result, const CScriptType& operand);  // !
CScriptType& ResolveNumericUnaryType(CScriptType& result,
                                     const CScriptType& operand);  // unary + -, ++ --
CScriptType& ResolveAssignType(CScriptType& result, const CScriptType& target,
                               const CScriptType& source);  // =

// Binary operators.
CVariant OpEqual(const CVariant& a, const CVariant& b);
CVariant OpNotEqual(const CVariant& a, const CVariant& b);
CVariant OpGreater(const CVariant& a, const CVariant& b);
CVariant OpGreaterOrEqual(const CVariant& a, const CVariant& b);
CVariant OpLess(const CVariant& a, const CVariant& b);
CVariant OpLessOrEqual(const CVariant& a, const CVariant& b);
CVariant OpAnd(const CVariant& a, const CVariant& b);
CVariant OpOr(const CVariant& a, const CVariant& b);
CVariant OpAdd(const CVariant& a, const CVariant& b);
CVariant OpSubtract(const CVariant& a, const CVariant& b);
CVariant OpMultiply(const CVariant& a, const CVariant& b);
CVariant OpDivide(const CVariant& a, const CVariant& b);

// Unary operators.
CVariant OpNot(const CVariant& a);
CVariant OpPlus(const CVariant& a);
CVariant OpNegate(const CVariant& a);

// Assignments: change target in place and return a copy of it.
CVariant OpAssign(const CScriptType& targetType, CVariant& target, const CVariant& source);
CVariant OpAddAssign(const CScriptType& targetType, CVariant& target, const CVariant& source);
CVariant OpSubtractAssign(const CScriptType& targetType, CVariant& target, const CVariant& source);
CVariant OpMultiplyAssign(const CScriptType& targetType, CVariant& target, const CVariant& source);
CVariant OpDivideAssign(const CScriptType& targetType, CVariant& target, const CVariant& source);

// Increments and decrements look only at the kind of type: the prefix forms return the new
// value, the postfix forms the old one.
CVariant OpPreIncrement(const CScriptType& type, CVariant& target);
CVariant OpPreDecrement(const CScriptType& type, CVariant& target);
CVariant OpPostIncrement(const CScriptType& type, CVariant& target);
CVariant OpPostDecrement(const CScriptType& type, CVariant& target);

// The in-place forms of the operators above, which the expression nodes run: each writes what its
// by-value form returns to out and refuses alike. out may be an operand (operands are read before
// out changes), never an assignment's or step's target.
void OpEqualInto(const CVariant& a, const CVariant& b, CVariant& out);
void OpNotEqualInto(const CVariant& a, const CVariant& b, CVariant& out);
void OpGreaterInto(const CVariant& a, const CVariant& b, CVariant& out);
void OpGreaterOrEqualInto(const CVariant& a, const CVariant& b, CVariant& out);
void OpLessInto(const CVariant& a, const CVariant& b, CVariant& out);
void OpLessOrEqualInto(const CVariant& a, const CVariant& b, CVariant& out);
void OpAndInto(const CVariant& a, const CVariant& b, CVariant& out);
void OpOrInto(const CVariant& a, const CVariant& b, CVariant& out);
void OpAddInto(const CVariant& a, const CVariant& b, CVariant& out);
void OpSubtractInto(const CVariant& a, const CVariant& b, CVariant& out);
void OpMultiplyInto(const CVariant& a, const CVariant& b, CVariant& out);
void OpDivideInto(const CVariant& a, const CVariant& b, CVariant& out);
void OpNotInto(const CVariant& a, CVariant& out);
void OpPlusInto(const CVariant& a, CVariant& out);
void OpNegateInto(const CVariant& a, CVariant& out);
void OpAssignInto(const CScriptType& targetType, CVariant& target, const CVariant& source,
                  CVariant& out);
void OpAddAssignInto(const CScriptType& targetType, CVariant& target, const CVariant& source,
                     CVariant& out);
void OpSubtractAssignInto(const CScriptType& targetType, CVariant& target, const CVariant& source,
                          CVariant& out);
void OpMultiplyAssignInto(const CScriptType& targetType, CVariant& target, const CVariant& source,
                          CVariant& out);
void OpDivideAssignInto(const CScriptType& targetType, CVariant& target, const CVariant& source,
                        CVariant& out);
void OpPreIncrementInto(const CScriptType& type, CVariant& target, CVariant& out);
void OpPreDecrementInto(const CScriptType& type, CVariant& target, CVariant& out);
void OpPostIncrementInto(const CScriptType& type, CVariant& target, CVariant& out);
void OpPostDecrementInto(const CScriptType& type, CVariant& target, CVariant& out);

// A double truncated toward zero into an int: values beyond the int range saturate, NaN gives 0.
int TruncateToInt(double value);

// value * multiplier + addend in two's complement on 32 bits, computed in unsigned arithmetic so
// that overflow wraps instead of being undefined, as the int arithmetic of the operators above:
// a sum, a difference and a product of two ints are each one such form.
inline int32_t WrapMultiplyAdd(int32_t value, int32_t multiplier, int32_t addend) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) * static_cast<uint32_t>(multiplier) +
                              static_cast<uint32_t>(addend));
}
