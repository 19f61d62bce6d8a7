/*
 * Implements the script operators on CVariant values, in three layers. Resolve functions take
 * operand types alone and give the result type; the Into functions check the actual values again,
 * compute and write to a caller's variant; the by-value forms wrap the Into functions. Operands
 * are never converted to match each other: mixed types are refused, and conversion happens through
 * the As methods at the end. Refusals made here go through one function that throws
 * CException_Variant, so a rule changed for an operator usually has to change both in its Resolve
 * function and in its run-time switch.
 */
#include "script/values/variant_operators.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

#include "foundation/exception.h"
#include "script/values/command_value.h"
#include "script/values/script_containers.h"
#include "script/values/variable.h"

namespace {

// Being noreturn, it can end a switch in a function that returns a value, with no dummy return
// after it.
[[noreturn]] void RefuseOperands() { throw CException_Variant(""); }

// Bool and color are left out, so adding, ordering or stepping them is refused.
bool IsNumericKind(int kind) {
  return kind == kKindInt || kind == kKindFloat || kind == kKindPercent;
}

// Two's complement arithmetic on 32 bits, computed in unsigned arithmetic so that overflow wraps
// instead of being undefined.
int32_t WrapAdd(int32_t a, int32_t b) {
  // 2147483647 + 1 gives -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSubtract(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t WrapMultiply(int32_t a, int32_t b) {
  // The low 32 bits of a product are the same for signed and unsigned factors, so negative
  // operands come out right; 65536 * 65536 wraps to 0.
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int32_t WrapNegate(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
// Truncates toward zero; the one quotient that does not fit, INT_MIN / -1, wraps to INT_MIN.
int32_t WrapDivide(int32_t a, int32_t b) {
  // Division by -1 is taken out first because INT_MIN / -1 is undefined in C++ and can trap. A
  // zero divisor must be refused before the call, as ComputeInt does.
  if (b == -1) return WrapNegate(a);
  return a / b;
}

// Both doubles rounded to single precision, then equal when they differ by less than 2^-23.
bool FloatNearlyEqual(double a, double b) {
  // The tolerance is absolute, so it matters only for small numbers: between floats of 1 and above
  // the gap is at least 2^-23, and they must round to the same float. The rounding itself also
  // merges values: 16777217.0 and 16777216.0 both become 16777216 and count as equal. A NaN makes
  // the comparison false.
  return std::fabs(static_cast<float>(a) - static_cast<float>(b)) < 1.1920929e-7f;
}

// The operand types must be equal, and of a kind the rule accepts.
template <typename Accepts>
const CScriptType& CheckOperands(const CScriptType& a, const CScriptType& b, Accepts accepts) {
  // Testing the kind of one operand is enough once the types are equal. The reference returned is
  // to the caller's own a, which lets the rules that keep the operand type assign it straight to
  // their result.
  if (a != b || !accepts(a.GetKind())) RefuseOperands();
  return a;
}

// An int and a float do not mix: 1 + 1.0 is refused here, and the script has to convert one side
// first. After this check a switch on the kind of a alone also holds for b.
void RequireSameType(const CVariant& a, const CVariant& b) {
  if (a.GetType() != b.GetType()) RefuseOperands();
}

// The arithmetic of + - * / by kind; the results keep the operands' kind.
enum class Arithmetic { Add, Subtract, Multiply, Divide };

// The int arithmetic; a division by 0 is refused.
int32_t ComputeInt(Arithmetic op, int32_t x, int32_t y) {
  // Without a default, the compiler can warn when a new operation lacks a case; the refusal after
  // the switch covers a value outside the enum.
  switch (op) {
    case Arithmetic::Add: return WrapAdd(x, y);
    case Arithmetic::Subtract: return WrapSubtract(x, y);
    case Arithmetic::Multiply: return WrapMultiply(x, y);
    case Arithmetic::Divide:
      // Must come before WrapDivide, whose plain division is undefined for 0.
      if (y == 0) RefuseOperands();
      return WrapDivide(x, y);
  }
  RefuseOperands();
}

// Compute for every case but two plain ints.
[[gnu::noinline]] void ComputeValue(Arithmetic op, const CVariant& a, const CVariant& b,
                                    CVariant& out) {
  // Mixed pairs such as int and float also arrive here from Compute, and this line is what turns
  // them away.
  RequireSameType(a, b);
  switch (a.GetKind()) {
    case kKindInt: out.SetInt(ComputeInt(op, a.GetInt(), b.GetInt())); return;
    case kKindFloat:
    case kKindPercent: {
      const bool percent = a.GetKind() == kKindPercent;
      // GetFloat serves percents too, since both kinds keep their number in the same double of the
      // cell. Taking both numbers into locals before out is set is what allows out to be a or b.
      const double x = a.GetFloat(), y = b.GetFloat();
      double r = 0.0;
      switch (op) {
        case Arithmetic::Add: r = x + y; break;
        case Arithmetic::Subtract: r = x - y; break;
        // Percent values keep their unit: 50% * 50% is 25%, 50% / 25% is 200%.
        case Arithmetic::Multiply: r = percent ? x * y * 0.01 : x * y; break;
        case Arithmetic::Divide:
          // Negative zero compares equal to 0.0 and is refused as well. A NaN divisor passes and
          // gives NaN.
          if (y == 0.0) RefuseOperands();
          r = percent ? x / y * 100.0 : x / y;
          break;
      }
      if (percent) {
        out.SetPercent(r);
      } else {
        out.SetFloat(r);
      }
      return;
    }
    case kKindString:
      if (op == Arithmetic::Add) {
        // The joined text is a temporary, complete before SetString touches out, so s = s + s
        // works in place. SetString applies the limits on text size.
        out.SetString(a.GetString() + b.GetString());
        return;
      }
      // Strings support only +; the other operations leave the switch and reach the refusal below.
      break;
    default: break;
  }
  RefuseOperands();
}

// Writes the result to out, which may be an operand: both are read before out changes.
void Compute(Arithmetic op, const CVariant& a, const CVariant& b, CVariant& out) {
  // Two ints have nothing left to check, so they skip the type comparison and the out-of-line
  // call; everything else pays for both.
  if (!a.GetType().IsKind(kKindInt) || !b.GetType().IsKind(kKindInt)) {
    ComputeValue(op, a, b, out);
    return;
  }
  out.SetInt(ComputeInt(op, a.GetInt(), b.GetInt()));
}

// Equality of == and !=: floats and percents with the single-precision tolerance.
bool ScriptEqual(const CVariant& a, const CVariant& b) {
  // Equal types also guarantee that both command pointers below are non-null, since GetCommand
  // gives null only for another kind. Containers and structs have no script equality and are
  // refused.
  RequireSameType(a, b);
  switch (a.GetKind()) {
    case kKindBool: return a.GetBoolByte() == b.GetBoolByte();
    case kKindInt: return a.GetInt() == b.GetInt();
    case kKindColor: return a.GetColor() == b.GetColor();
    case kKindFloat:
    case kKindPercent: return FloatNearlyEqual(a.GetFloat(), b.GetFloat());
    case kKindString: return a.GetString() == b.GetString();
    case kKindCommand: return *a.GetCommand() == *b.GetCommand();
    default: RefuseOperands();
  }
}

// The ordering operators: ints as signed 32 bits, floats and percents as doubles, exactly.
template <typename Compare>
void CompareNumbers(const CVariant& a, const CVariant& b, CVariant& out, Compare compare) {
  // The comparators are the transparent std ones, so one template compares ints as ints and
  // doubles as doubles. Because no tolerance applies here, 0.1 + 0.2 is greater than 0.3 and yet
  // == to it. With a NaN all four orderings are false.
  RequireSameType(a, b);
  switch (a.GetKind()) {
    case kKindInt: out.SetBool(compare(a.GetInt(), b.GetInt())); return;
    case kKindFloat:
    case kKindPercent: out.SetBool(compare(a.GetFloat(), b.GetFloat())); return;
    default: RefuseOperands();
  }
}

bool RequireBool(const CVariant& a) {
  // GetBool reads a byte of the cell whatever the kind, so the kind has to be tested first.
  if (a.GetKind() != kKindBool) RefuseOperands();
  return a.GetBool();
}

// The type of target and of source must be equal for a compound assignment.
void CompoundAssign(Arithmetic op, const CScriptType& targetType, CVariant& target,
                    const CVariant& source, CVariant& out) {
  // targetType is the declared type of the variable, which can differ from the type of the value
  // it holds. A variable declared as variant therefore refuses += with an int even while it holds
  // an int.
  if (targetType != source.GetType()) RefuseOperands();
  if (targetType.IsKind(kKindInt) && target.GetType().IsKind(kKindInt)) {
    // The usual case, without copying the value: an int variable changed by an int.
    const int32_t result = ComputeInt(op, target.GetInt(), source.GetInt());
    // The result is complete before either store, so a refused division leaves target as it was,
    // and x += x reads the old x on both sides.
    target.SetInt(result);
    out.SetInt(result);
    return;
  }
  // The target is both left operand and destination, which Compute allows. If the value held does
  // not match the declared type, the type check in ComputeValue refuses it.
  Compute(op, target, source, target);
  CopyVariant(target, out);
}

// Step for every case but an int variable holding an int.
[[gnu::noinline]] void StepValue(const CScriptType& type, CVariant& target, int delta, bool post,
                                 CVariant& out) {
  const int kind = type.GetKind();
  CVariant old = target;
  // The declared type picks the arithmetic, so target must already hold a value of that kind.
  switch (kind) {
    case kKindInt: target.SetInt(WrapAdd(target.GetInt(), delta)); break;
    case kKindFloat: target.SetFloat(target.GetFloat() + delta); break;
    // A step on a percent is one percentage point: 12.5% becomes 13.5%, not 112.5%.
    case kKindPercent: target.SetPercent(target.GetPercent() + delta); break;
    default: RefuseOperands();
  }
  if (post) {
    // The saved value is no longer needed, so it is handed over instead of copied; what out held
    // before is destroyed with old.
    out.Swap(old);
  } else {
    CopyVariant(target, out);
  }
}

// Adds delta (1 or -1) to a numeric target; out receives the old value when post is set, else the
// new one.
void Step(const CScriptType& type, CVariant& target, int delta, bool post, CVariant& out) {
  // Both the declared type and the held value must be int, because the short path reads the cell
  // as an int without further checks.
  if (type.GetKind() != kKindInt || target.GetKind() != kKindInt) {
    StepValue(type, target, delta, post, out);
    return;
  }
  // The usual case, without copying the value: a counter of an int variable.
  const int32_t old = target.GetInt();
  // Counters wrap like the other int arithmetic: 2147483647 stepped by 1 becomes -2147483648.
  target.SetInt(WrapAdd(old, delta));
  out.SetInt(post ? old : target.GetInt());
}

// The by-value form of an in-place operator.
template <auto Into, typename... Operands>
CVariant Returned(Operands&&... operands) {
  // The result is passed last, so each Into function must keep out as its final parameter.
  // Forwarding keeps a target argument a reference, so the assignment and step operators change
  // the caller's variable and not a copy.
  CVariant result;
  Into(std::forward<Operands>(operands)..., result);
  return result;
}

}  // namespace

// Out-of-range numbers are clamped, unlike int arithmetic, which wraps: 3e9 gives 2147483647,
// while 2.9 gives 2 and -2.9 gives -2. The tests must precede the cast, which is undefined for NaN
// and for values an int cannot hold.
int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value <= -2147483648.0) return std::numeric_limits<int>::min();
  if (value >= 2147483647.0) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

// ---- Result-type rules ----

CScriptType& ResolveEqualityType(CScriptType& result, const CScriptType& a, const CScriptType& b) {
  // Works on types only, so an expression can be typed without its values. The accepted kinds have
  // to stay in step with the cases of ScriptEqual. On a refusal result is left unchanged, as in
  // the rules below.
  CheckOperands(a, b,
                [](int k) { return (k >= kKindBool && k <= kKindString) || k == kKindCommand; });
  return result = CScriptType(kKindBool);
}

CScriptType& ResolveOrderingType(CScriptType& result, const CScriptType& a, const CScriptType& b) {
  CheckOperands(a, b, IsNumericKind);
  return result = CScriptType(kKindBool);
}

CScriptType& ResolveAddType(CScriptType& result, const CScriptType& a, const CScriptType& b) {
  // The one arithmetic rule that admits strings, matching the string case in ComputeValue; the
  // result keeps the operands' type.
  return result = CheckOperands(a, b, [](int k) { return IsNumericKind(k) || k == kKindString; });
}

CScriptType& ResolveArithmeticType(CScriptType& result, const CScriptType& a,
                                   const CScriptType& b) {
  return result = CheckOperands(a, b, IsNumericKind);
}

CScriptType& ResolveLogicalType(CScriptType& result, const CScriptType& a, const CScriptType& b) {
  CheckOperands(a, b, [](int k) { return k == kKindBool; });
  return result = CScriptType(kKindBool);
}

CScriptType& ResolveNotType(CScriptType& result, const CScriptType& operand) {
  // The operand is passed twice to reuse the two-operand check, leaving only the kind test to
  // decide.
  CheckOperands(operand, operand, [](int k) { return k == kKindBool; });
  return result = CScriptType(kKindBool);
}

CScriptType& ResolveNumericUnaryType(CScriptType& result, const CScriptType& operand) {
  return result = CheckOperands(operand, operand, IsNumericKind);
}

namespace {

// Scalars and commands need the exact type, while containers are compared element by element, down
// through nested ones. A vector of variant thus accepts a vector of int, but a vector of float
// does not. Struct, unknown and void targets fall through to false.
bool IsAssignableForScript(const CScriptType& target, const CScriptType& source) {
  if (target.IsKind(kKindVariant)) return source.GetKind() != kKindVoid;
  const int kind = target.GetKind();
  if ((kind >= kKindBool && kind <= kKindString) || kind == kKindCommand) return source == target;
  if (kind == kKindVector || kind == kKindList || kind == kKindSet) {
    return source.GetKind() == kind && IsAssignableForScript(target.GetElementTypeOrUnknown(0),
                                                             source.GetElementTypeOrUnknown(0));
  }
  if (kind == kKindMap) {
    // Keys and values must both be assignable; a match on one alone is not enough.
    return source.GetKind() == kKindMap &&
           IsAssignableForScript(target.GetElementTypeOrUnknown(0),
                                 source.GetElementTypeOrUnknown(0)) &&
           IsAssignableForScript(target.GetElementTypeOrUnknown(1),
                                 source.GetElementTypeOrUnknown(1));
  }
  return false;
}

}  // namespace

CScriptType& ResolveAssignType(CScriptType& result, const CScriptType& target,
                               const CScriptType& source) {
  if (!IsAssignableForScript(target, source)) RefuseOperands();
  // The result is the target's type, not the source's: assigning an int to a variant variable
  // yields the variant type.
  return result = target;
}

// ---- Binary and unary operators ----

void OpEqualInto(const CVariant& a, const CVariant& b, CVariant& out) {
  out.SetBool(ScriptEqual(a, b));
}
void OpNotEqualInto(const CVariant& a, const CVariant& b, CVariant& out) {
  // As the exact opposite of ==, it is true when an operand is NaN.
  out.SetBool(!ScriptEqual(a, b));
}
void OpGreaterInto(const CVariant& a, const CVariant& b, CVariant& out) {
  CompareNumbers(a, b, out, std::greater<>());
}
void OpGreaterOrEqualInto(const CVariant& a, const CVariant& b, CVariant& out) {
  CompareNumbers(a, b, out, std::greater_equal<>());
}
void OpLessInto(const CVariant& a, const CVariant& b, CVariant& out) {
  CompareNumbers(a, b, out, std::less<>());
}
void OpLessOrEqualInto(const CVariant& a, const CVariant& b, CVariant& out) {
  CompareNumbers(a, b, out, std::less_equal<>());
}

void OpAndInto(const CVariant& a, const CVariant& b, CVariant& out) {
  // Both operands arrive already evaluated and both are checked, so a non-bool right side is
  // refused even when the left side is false. Any short-circuiting has to happen before this call.
  RequireSameType(a, b);
  const bool x = RequireBool(a);
  const bool y = RequireBool(b);
  out.SetBool(x && y);
}

void OpOrInto(const CVariant& a, const CVariant& b, CVariant& out) {
  RequireSameType(a, b);
  const bool x = RequireBool(a);
  const bool y = RequireBool(b);
  out.SetBool(x || y);
}

void OpAddInto(const CVariant& a, const CVariant& b, CVariant& out) {
  Compute(Arithmetic::Add, a, b, out);
}
void OpSubtractInto(const CVariant& a, const CVariant& b, CVariant& out) {
  Compute(Arithmetic::Subtract, a, b, out);
}
void OpMultiplyInto(const CVariant& a, const CVariant& b, CVariant& out) {
  Compute(Arithmetic::Multiply, a, b, out);
}
void OpDivideInto(const CVariant& a, const CVariant& b, CVariant& out) {
  Compute(Arithmetic::Divide, a, b, out);
}

void OpNotInto(const CVariant& a, CVariant& out) { out.SetBool(!RequireBool(a)); }

void OpPlusInto(const CVariant& a, CVariant& out) {
  // CopyVariant takes any kind, so this test is what keeps unary plus to numbers.
  if (!IsNumericKind(a.GetKind())) RefuseOperands();
  CopyVariant(a, out);
}

void OpNegateInto(const CVariant& a, CVariant& out) {
  switch (a.GetKind()) {
    // Negating -2147483648 gives the same number back, since its positive counterpart does not
    // fit.
    case kKindInt: out.SetInt(WrapNegate(a.GetInt())); return;
    case kKindFloat: out.SetFloat(-a.GetFloat()); return;
    case kKindPercent: out.SetPercent(-a.GetPercent()); return;
    default: RefuseOperands();
  }
}

CVariant OpEqual(const CVariant& a, const CVariant& b) { return Returned<OpEqualInto>(a, b); }
CVariant OpNotEqual(const CVariant& a, const CVariant& b) { return Returned<OpNotEqualInto>(a, b); }
CVariant OpGreater(const CVariant& a, const CVariant& b) { return Returned<OpGreaterInto>(a, b); }
CVariant OpGreaterOrEqual(const CVariant& a, const CVariant& b) {
  return Returned<OpGreaterOrEqualInto>(a, b);
}
CVariant OpLess(const CVariant& a, const CVariant& b) { return Returned<OpLessInto>(a, b); }
CVariant OpLessOrEqual(const CVariant& a, const CVariant& b) {
  return Returned<OpLessOrEqualInto>(a, b);
}
CVariant OpAnd(const CVariant& a, const CVariant& b) { return Returned<OpAndInto>(a, b); }
CVariant OpOr(const CVariant& a, const CVariant& b) { return Returned<OpOrInto>(a, b); }
CVariant OpAdd(const CVariant& a, const CVariant& b) { return Returned<OpAddInto>(a, b); }
CVariant OpSubtract(const CVariant& a, const CVariant& b) { return Returned<OpSubtractInto>(a, b); }
CVariant OpMultiply(const CVariant& a, const CVariant& b) { return Returned<OpMultiplyInto>(a, b); }
CVariant OpDivide(const CVariant& a, const CVariant& b) { return Returned<OpDivideInto>(a, b); }
CVariant OpNot(const CVariant& a) { return Returned<OpNotInto>(a); }
CVariant OpPlus(const CVariant& a) { return Returned<OpPlusInto>(a); }
CVariant OpNegate(const CVariant& a) { return Returned<OpNegateInto>(a); }

// ---- Assignments ----

void OpAssignInto(const CScriptType& targetType, CVariant& target, const CVariant& source,
                  CVariant& out) {
  // A variant variable takes over the source's type along with its value, so it may hold an int
  // now and a string after the next assignment.
  if (targetType.IsKind(kKindVariant)) {
    // A source that holds no value (unknown, variant or void) has nothing to copy; refusing it
    // here keeps the operator's one failure mode instead of the value's internal error.
    const int kind = source.GetKind();
    if (kind == kKindUnknown || kind == kKindVariant || kind == kKindVoid) RefuseOperands();
    target = source;
    CopyVariant(target, out);
    return;
  }
  switch (targetType.GetKind()) {
    // Containers and structs take the source's contents; the target keeps its own type.
    case kKindVector:
      // The getters return null for any other kind, so the null tests double as kind checks and
      // protect the dereferences below. Element types are not compared in this function, unlike in
      // ResolveAssignType.
      if (!target.GetVector() || !source.GetVector()) RefuseOperands();
      *target.GetVector() = *source.GetVector();
      // CopyVariant makes out a separate deep copy, so later changes to the target do not show in
      // the result of the expression.
      CopyVariant(target, out);
      return;
    case kKindList:
      if (!target.GetList() || !source.GetList()) RefuseOperands();
      *target.GetList() = *source.GetList();
      CopyVariant(target, out);
      return;
    case kKindSet:
      if (!target.GetSet() || !source.GetSet()) RefuseOperands();
      *target.GetSet() = *source.GetSet();
      CopyVariant(target, out);
      return;
    case kKindMap:
      if (!target.GetMap() || !source.GetMap()) RefuseOperands();
      *target.GetMap() = *source.GetMap();
      CopyVariant(target, out);
      return;
    case kKindStruct:
      if (!target.GetStruct() || !source.GetStruct()) RefuseOperands();
      *target.GetStruct() = *source.GetStruct();
      CopyVariant(target, out);
      return;
    default: break;
  }
  // No widening takes place: an int assigned to a float variable is refused, not converted.
  if (source.GetType() != targetType) RefuseOperands();
  // Equal types are not sufficient, since both could be unknown or void. Listing the kinds that
  // hold a value keeps those away from operator=, which treats them as an internal error.
  switch (source.GetKind()) {
    case kKindBool:
    case kKindInt:
    case kKindFloat:
    case kKindPercent:
    case kKindColor:
    case kKindString:
    case kKindCommand:
      target = source;
      CopyVariant(target, out);
      return;
    default: RefuseOperands();
  }
}

void OpAddAssignInto(const CScriptType& targetType, CVariant& target, const CVariant& source,
                     CVariant& out) {
  CompoundAssign(Arithmetic::Add, targetType, target, source, out);
}
void OpSubtractAssignInto(const CScriptType& targetType, CVariant& target, const CVariant& source,
                          CVariant& out) {
  CompoundAssign(Arithmetic::Subtract, targetType, target, source, out);
}
void OpMultiplyAssignInto(const CScriptType& targetType, CVariant& target, const CVariant& source,
                          CVariant& out) {
  CompoundAssign(Arithmetic::Multiply, targetType, target, source, out);
}
void OpDivideAssignInto(const CScriptType& targetType, CVariant& target, const CVariant& source,
                        CVariant& out) {
  CompoundAssign(Arithmetic::Divide, targetType, target, source, out);
}

CVariant OpAssign(const CScriptType& targetType, CVariant& target, const CVariant& source) {
  return Returned<OpAssignInto>(targetType, target, source);
}
CVariant OpAddAssign(const CScriptType& targetType, CVariant& target, const CVariant& source) {
  return Returned<OpAddAssignInto>(targetType, target, source);
}
CVariant OpSubtractAssign(const CScriptType& targetType, CVariant& target, const CVariant& source) {
  return Returned<OpSubtractAssignInto>(targetType, target, source);
}
CVariant OpMultiplyAssign(const CScriptType& targetType, CVariant& target, const CVariant& source) {
  return Returned<OpMultiplyAssignInto>(targetType, target, source);
}
CVariant OpDivideAssign(const CScriptType& targetType, CVariant& target, const CVariant& source) {
  return Returned<OpDivideAssignInto>(targetType, target, source);
}

void OpPreIncrementInto(const CScriptType& type, CVariant& target, CVariant& out) {
  Step(type, target, 1, false, out);
}
void OpPreDecrementInto(const CScriptType& type, CVariant& target, CVariant& out) {
  Step(type, target, -1, false, out);
}
// With a variable at 5, the postfix form puts 5 in out and the prefix form 6; the variable ends at
// 6 either way.
void OpPostIncrementInto(const CScriptType& type, CVariant& target, CVariant& out) {
  Step(type, target, 1, true, out);
}
void OpPostDecrementInto(const CScriptType& type, CVariant& target, CVariant& out) {
  Step(type, target, -1, true, out);
}

CVariant OpPreIncrement(const CScriptType& type, CVariant& target) {
  return Returned<OpPreIncrementInto>(type, target);
}
CVariant OpPreDecrement(const CScriptType& type, CVariant& target) {
  return Returned<OpPreDecrementInto>(type, target);
}
CVariant OpPostIncrement(const CScriptType& type, CVariant& target) {
  return Returned<OpPostIncrementInto>(type, target);
}
CVariant OpPostDecrement(const CScriptType& type, CVariant& target) {
  return Returned<OpPostDecrementInto>(type, target);
}

// ---- Conversions ----

CVariant CVariant::AsBool() const {
  switch (GetKind()) {
    case kKindBool: return *this;
    case kKindInt: return MakeBoolVariant(GetInt() != 0);
    case kKindFloat:
    // Compared exactly, without the tolerance of ==: 1e-9 converts to true although the script
    // finds 1e-9 == 0.0. NaN converts to true as well.
    case kKindPercent: return MakeBoolVariant(GetFloat() != 0.0);
    default: RefuseOperands();
  }
}

CVariant CVariant::AsInt() const {
  switch (GetKind()) {
    case kKindBool: return MakeIntVariant(GetBool() ? 1 : 0);
    case kKindInt: return *this;
    case kKindFloat: return MakeIntVariant(TruncateToInt(GetFloat()));
    // The percent becomes a plain ratio before truncation, so 250% gives 2 and 99% gives 0.
    case kKindPercent: return MakeIntVariant(TruncateToInt(GetPercent() * 0.01));
    default: RefuseOperands();
  }
}

CVariant CVariant::AsFloat() const {
  switch (GetKind()) {
    case kKindBool: return MakeFloatVariant(GetBool() ? 1.0 : 0.0);
    // Exact for every int, as a double holds all 32-bit integers.
    case kKindInt: return MakeFloatVariant(GetInt());
    case kKindFloat: return *this;
    case kKindPercent: return MakeFloatVariant(GetPercent() * 0.01);
    default: RefuseOperands();
  }
}

CVariant CVariant::AsPercent() const {
  switch (GetKind()) {
    case kKindBool: return MakePercentVariant(GetBool() ? 100.0 : 0.0);
    // Multiplying by a double avoids int overflow: 2147483647 becomes 214748364700%.
    case kKindInt: return MakePercentVariant(GetInt() * 100.0);
    case kKindFloat: return MakePercentVariant(GetFloat() * 100.0);
    case kKindPercent: return *this;
    default: RefuseOperands();
  }
}

CVariant CVariant::AsString() const {
  switch (GetKind()) {
    // A string is passed on as it is, because ToString would add quotation marks around it.
    case kKindString: return MakeStringVariant(GetString());
    case kKindUnknown:
    case kKindVariant:
    // These kinds hold no value, and ToString would turn them into "?", so they are refused
    // instead.
    case kKindVoid: RefuseOperands();
    default: return MakeStringVariant(ToString());
  }
}

CVariant CVariant::AsColor() const {
  // No other kind converts to a color; the method acts as a checked copy, as AsCommand does for
  // commands.
  if (GetKind() != kKindColor) RefuseOperands();
  return *this;
}

CVariant CVariant::AsCommand() const {
  if (GetKind() != kKindCommand) RefuseOperands();
  return *this;
}
