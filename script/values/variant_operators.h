#pragma once
// The script operators over values and their result-type rules. The language has no implicit
// conversion: every binary operator wants two operands of the same type. Every refusal throws
// CException_Variant with an empty message, before any value changes. Integer arithmetic wraps
// in 32-bit two's complement; percent values keep their unit (50% * 50% is 25%).

#include "script/values/script_type.h"
#include "script/values/variant.h"

// Result-type rules: fill result from the operand types (or throw) and return it.
CScriptType& ResolveEqualityType(CScriptType& result, const CScriptType& a, const CScriptType& b);    // == !=
CScriptType& ResolveOrderingType(CScriptType& result, const CScriptType& a, const CScriptType& b);    // < > <= >=
CScriptType& ResolveAddType(CScriptType& result, const CScriptType& a, const CScriptType& b);         // + +=
CScriptType& ResolveArithmeticType(CScriptType& result, const CScriptType& a, const CScriptType& b);  // - * / -= *= /=
CScriptType& ResolveLogicalType(CScriptType& result, const CScriptType& a, const CScriptType& b);     // && ||
CScriptType& ResolveNotType(CScriptType& result, const CScriptType& operand);                         // !
CScriptType& ResolveNumericUnaryType(CScriptType& result, const CScriptType& operand);  // unary + -, ++ --
CScriptType& ResolveAssignType(CScriptType& result, const CScriptType& target, const CScriptType& source);  // =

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

// A double truncated toward zero into an int: values beyond the int range saturate, NaN gives 0.
int TruncateToInt(double value);
