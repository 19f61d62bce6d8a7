/*
 * Implements the functions built into script expressions as one table of rows, each pairing a name
 * with a signature, a body and in some rows a direct integer form. On its first call
 * RegisterBuiltinFunctions wraps each row in a CBuiltinFunction and hands it to a table that lives
 * for the whole run. A call relies on two stages: CheckSignature tests the argument kinds and
 * gives the result kind, then CallInPlace runs the body on the values. Bodies read arguments by
 * position without testing them again. The random functions and Operate reach their changing
 * state, the generator and the nesting budget, through the evaluation context.
 */
#include "script/values/builtin_functions.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/markup_escape.h"
#include "foundation/math2d.h"
#include "foundation/sjis_string.h"
#include "raster/color_space.h"
#include "script/values/eval_context.h"
#include "script/values/expression_nodes.h"
#include "script/values/native_function.h"
#include "script/values/script_errors.h"
#include "script/values/script_interfaces.h"
#include "script/values/variant.h"

namespace {

// Passed together with a line number to the error raisers, so that a report identifies the place
// that raised it.
constexpr int kSourceFileId = 20606;
constexpr int kLineConversionRefused = 330;

using ArgumentTypes = std::vector<CScriptType>;
using Arguments = std::span<const CVariant>;

// A signature: the argument check (kind codes through CheckFunctionArguments) and the result kind.
struct CBuiltinSignature {
  // A plain function pointer, so only a lambda without captures fits here. It returns nothing,
  // which leaves raising an error as the only way to report a mismatch.
  void (*check)(const ArgumentTypes& types);
  int resultKind;
};

// The signatures from here on are constants shared by the rows of kBuiltins. The list of kinds
// must cover each position the row's body reads, because the body does not check the argument
// count.
constexpr CBuiltinSignature kIntToInt{
    [](const ArgumentTypes& t) { CheckFunctionArguments(t, {kKindInt}); }, kKindInt};
constexpr CBuiltinSignature kIntToVoid{
    [](const ArgumentTypes& t) { CheckFunctionArguments(t, {kKindInt}); }, kKindVoid};
constexpr CBuiltinSignature kNoneToVoid{
    [](const ArgumentTypes& t) { CheckFunctionArguments(t, {}); }, kKindVoid};
constexpr CBuiltinSignature kIntIntToInt{[](const ArgumentTypes& t) {
                                           CheckFunctionArguments(t, {kKindInt, kKindInt});
                                         },
                                         kKindInt};
constexpr CBuiltinSignature kFloatToFloat{
    [](const ArgumentTypes& t) { CheckFunctionArguments(t, {kKindFloat}); }, kKindFloat};
constexpr CBuiltinSignature kFloatFloatToFloat{
    [](const ArgumentTypes& t) {
      CheckFunctionArguments(t, {kKindFloat, kKindFloat});
    },
    kKindFloat};
constexpr CBuiltinSignature kFloatToInt{
    [](const ArgumentTypes& t) { CheckFunctionArguments(t, {kKindFloat}); }, kKindInt};
constexpr CBuiltinSignature kNoneToFloat{
    [](const ArgumentTypes& t) { CheckFunctionArguments(t, {}); }, kKindFloat};
constexpr CBuiltinSignature kNoneToInt{
    [](const ArgumentTypes& t) { CheckFunctionArguments(t, {}); }, kKindInt};
// Takes one argument declared as kKindVariant, for the kind tests and conversions that inspect the
// value themselves. The lambda does not use resultKind, so it needs no capture and still converts
// to the check pointer; the kind travels in the second field.
constexpr CBuiltinSignature kAnyTo(int resultKind) {
  return {[](const ArgumentTypes& t) { CheckFunctionArguments(t, {kKindVariant}); }, resultKind};
}
constexpr CBuiltinSignature kThreeIntsToColor{
    [](const ArgumentTypes& t) {
      CheckFunctionArguments(t, {kKindInt, kKindInt, kKindInt});
    },
    kKindColor};
constexpr CBuiltinSignature kFourIntsToColor{
    [](const ArgumentTypes& t) {
      CheckFunctionArguments(t, {kKindInt, kKindInt, kKindInt, kKindInt});
    },
    kKindColor};
constexpr CBuiltinSignature kColorToInt{
    [](const ArgumentTypes& t) { CheckFunctionArguments(t, {kKindColor}); }, kKindInt};
// The result is declared kKindVariant because its real kind depends on the text, which is compiled
// only when the call runs.
constexpr CBuiltinSignature kStringToVariant{
    [](const ArgumentTypes& t) { CheckFunctionArguments(t, {kKindString}); }, kKindVariant};
constexpr CBuiltinSignature kThreeStringsToString{
    [](const ArgumentTypes& t) {
      CheckFunctionArguments(t, {kKindString, kKindString, kKindString});
    },
    kKindString};

using BuiltinBody = CVariant (*)(CEvalContext& context, const Arguments& arguments);
using IntForm = CNativeFunction::IntForm;

// Adapts one row of kBuiltins to the native function interface. It holds only constant data from
// the row and no state between calls, so one object can serve nested calls, as when Operate
// evaluates a text that calls Operate again.
class CBuiltinFunction : public CNativeFunction {
 public:
  CBuiltinFunction(const CBuiltinSignature& signature, bool sideEffects, BuiltinBody body,
                   IntForm intForm)
      : m_signature(signature), m_sideEffects(sideEffects), m_body(body), m_intForm(intForm) {}

  // The unnamed third parameter, the object's type, is ignored: the object of a built-in is the
  // evaluation context, which has no script type to check.
  CScriptType& CheckSignature(CScriptType& result, const ArgumentTypes& argumentTypes,
                              const CScriptType*) const override {
    m_signature.check(argumentTypes);
    result = CScriptType(m_signature.resultKind);
    return result;
  }
  bool HasSideEffects() const override { return m_sideEffects; }
  CVariant& Call(CVariant& result, void* object,
                 const std::vector<CVariant>& arguments) const override {
    // The vector converts to a span over the same elements, so both call forms run the same code
    // without copying the arguments.
    return CallInPlace(result, object, arguments);
  }
  CVariant& CallInPlace(CVariant& result, void* object, Arguments arguments) const override {
    // The cast from void* is unchecked, so the caller must pass a pointer that was a CEvalContext*
    // before it became void*. The body writes to a local value first: if it throws, result keeps
    // its old content, and result may even be one of the arguments, since they are read before the
    // swap.
    CVariant value = m_body(*static_cast<CEvalContext*>(object), arguments);
    result.Swap(value);
    return result;
  }
  IntForm GetIntForm() const override { return m_intForm; }

 private:
  // Stored by value; it is only a function pointer and an int, so the copy is cheap and does not
  // depend on the row.
  CBuiltinSignature m_signature;
  bool m_sideEffects;
  BuiltinBody m_body;
  IntForm m_intForm;
};

// The body of a built-in of N plain ints to a plain int, on argument values: its int form on
// their numbers, so that both forms are one piece of code.
template <IntForm Form, size_t N>
CVariant IntFormBody(CEvalContext&, const Arguments& a) {
  // N must equal the number of ints in the row's signature. A larger N would read past the
  // arguments, and a smaller one would give Form too few numbers.
  int32_t numbers[N];
  for (size_t i = 0; i < N; ++i) numbers[i] = a[i].GetInt();
  return MakeIntVariant(Form(std::span<const int32_t>(numbers, N)));
}

// A conversion of a value whose kind it refuses ends the script with a "Script Error" naming the
// conversion and the value.
template <CVariant (CVariant::*Conversion)() const>
CVariant Convert(const char* name, const CVariant& value) {
  // Only CException_Variant, the refusal of a conversion, is turned into a script error here;
  // other exceptions from the conversion pass through unchanged.
  try {
    return (value.*Conversion)();
  } catch (const CException_Variant&) {
    // Declared outside the inner try so that it is still an empty string when ToString throws. A
    // refused Int conversion of a value whose text is abc is reported as "Int(abc)", and one
    // without text as "Int()".
    std::string text;
    try {
      text = value.ToString();
    } catch (const CException&) {
      // A value with no text form is named by the conversion alone.
    }
    RaiseScriptError(kSourceFileId, kLineConversionRefused, std::string(name) + "(" + text + ")");
  }
}

// The index is not checked: the signature check has to have established that position i exists and
// holds an int.
int IntArg(const Arguments& a, size_t i) { return a[i].GetInt(); }
double FloatArg(const Arguments& a, size_t i) { return a[i].GetFloat(); }
// Conversion to unsigned works modulo 2^32, so a negative argument becomes a large number: -1
// gives 4294967295. Seeds and colour channels use this form.
uint32_t UnsignedArg(const Arguments& a, size_t i) { return static_cast<uint32_t>(a[i].GetInt()); }

// r, g, b (and a) joined by OR and shifts in 32 bits: channels are neither clamped nor masked,
// so a value past 255 spills into the channel above.
uint32_t PackRgb(uint32_t r, uint32_t g, uint32_t b) {
  // The leading ones move up by 16 bits and end as alpha 0xFF. For r=0x12, g=0x34, b=0x56 the
  // steps are 0xFFFFFF12, 0xFFFF1234 and 0xFF123456. With r=0, g=256, b=0 the result is
  // 0xFF010000: the extra bit of green lands in red. Alpha stays 255 for any arguments, since OR
  // cannot clear its bits.
  return ((((0xFFFFFF00u | r) << 8) | g) << 8) | b;
}
uint32_t PackRgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  // Alpha is shifted by 24 bits in all, so its bits above the low eight fall off the top: 0x180
  // packs as 0x80. A red of 256 with alpha 0 gives alpha 1, because red's ninth bit is ORed into
  // it.
  return ((((((a << 8) | r) << 8) | g) << 8) | b);
}

// One component of the colour argument in HSV: 0 hue, 1 saturation, 2 value (brightness).
CVariant HsvComponent(const Arguments& a, int component) {
  // The alpha byte is left out of the conversion, so colours that differ only in alpha have the
  // same components.
  const uint32_t c = a[0].GetColor();
  int hsv[3] = {0, 0, 0};
  RgbToHsv(static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
           static_cast<int>(c & 0xFF), hsv[0], hsv[1], hsv[2]);
  // component is used as an index without a check; it must be 0, 1 or 2, as in the three rows that
  // call this.
  return MakeIntVariant(hsv[component]);
}

// HSV components (hue around its circle, saturation and value clamped) packed with alpha.
CVariant PackHsb(const Arguments& a, uint32_t alpha) {
  int r = 0, g = 0, b = 0;
  // Only the first three arguments are read here, which lets the three-argument and the
  // four-argument function share this code; alpha comes in separately.
  HsvToRgb(IntArg(a, 0), IntArg(a, 1), IntArg(a, 2), r, g, b);
  return MakeColorVariant(PackRgba(static_cast<uint32_t>(r), static_cast<uint32_t>(g),
                                   static_cast<uint32_t>(b), alpha));
}

// For n = 5 the divisor is 6, so a draw of 10 gives 4 and the results lie in 0..5. The remainder
// takes the sign of the draw, which is not negative, so a negative n also gives results from 0 up:
// for n = -5 the divisor is -4 and a draw of 10 gives 2.
CVariant RandomBelowOrEqual(CEvalContext& context, const Arguments& a) {
  // The C remainder by n + 1, computed in 64 bits: n = -1 (a remainder by zero) gives 0, and
  // n = 2147483647 does not overflow.
  const int64_t divisor = static_cast<int64_t>(IntArg(a, 0)) + 1;
  const int64_t draw = context.GetRandom().Next();
  // The cast back to int loses nothing, because a remainder is never larger than the draw, which
  // fits in 31 bits.
  return MakeIntVariant(divisor == 0 ? 0 : static_cast<int>(draw % divisor));
}

int32_t Modulo(std::span<const int32_t> n) {
  // A remainder by zero has no value: 0. INT_MIN % -1 is 0, computed without the trap.
  if (n[1] == 0 || n[1] == -1) return 0;
  // The remainder has the sign of the first number, since C++ division truncates toward zero: -7
  // and 3 give -1, while 7 and -3 give 1.
  return n[0] % n[1];
}

int32_t Absolute(std::span<const int32_t> n) {
  // In unsigned arithmetic, so -2147483648 stays -2147483648 without overflow.
  const uint32_t value = static_cast<uint32_t>(n[0]);
  // For -5, value is 4294967291, and 0 minus that wraps around to 5.
  return static_cast<int32_t>(n[0] < 0 ? 0u - value : value);
}

// Zero counts as positive, so the result is -1 or 1 and never 0.
int32_t Sign(std::span<const int32_t> n) { return n[0] < 0 ? -1 : 1; }

// How deeply Operate may run inside itself. A text that evaluates itself again (for example
// Operate($s = "Operate($s)")) would otherwise recurse until the stack ran out. Each text's tree
// recurses as deep as the tree is, so the trees being evaluated by nested calls also share one
// budget of depth: a deep text that evaluates itself again reaches it long before the nesting
// count does. The budget is the calling context's, which every nested Operate shares.
constexpr int kMaxOperateNesting = 32;
// The limit is inclusive: a total of exactly 512 is accepted. With trees of depth 100, five nested
// calls hold 500 levels and the sixth is refused, as it would need 600.
constexpr int kMaxOperateTreeDepth = 512;
constexpr int kLineOperateTooDeep = 1210;

// Holds one running Operate's share of the budget and gives it back in its destructor, so the
// share is also returned when compiling or evaluating throws. It cannot be copied, because a
// second destructor would return the same share twice.
class COperateNesting {
 public:
  explicit COperateNesting(CEvalContext::COperateBudget& budget) : m_budget(budget) {
    // The test comes before the increment because a constructor left by an exception runs no
    // destructor, and an increment made earlier would never be undone. With 32 calls already
    // running, the 33rd is refused.
    if (m_budget.nesting >= kMaxOperateNesting)
      RaiseScriptInternalError(kSourceFileId, kLineOperateTooDeep);
    ++m_budget.nesting;
  }
  ~COperateNesting() {
    --m_budget.nesting;
    // m_treeDepth is still 0 if AddTree was not reached or refused the tree, so only depth that
    // was really taken is given back.
    m_budget.treeDepth -= m_treeDepth;
  }
  COperateNesting(const COperateNesting&) = delete;
  COperateNesting& operator=(const COperateNesting&) = delete;

  // Takes the depth of the compiled text's tree from the budget for this call's lifetime.
  void AddTree(int depth) {
    // Must be called at most once per object: m_treeDepth remembers a single depth, and a second
    // call would overwrite it and leave the first in the budget for good.
    if (m_budget.treeDepth + depth > kMaxOperateTreeDepth) {
      RaiseScriptInternalError(kSourceFileId, kLineOperateTooDeep);
    }
    m_budget.treeDepth += depth;
    m_treeDepth = depth;
  }

 private:
  // A reference, so the budget must outlive this object; the context that owns it does, as it is
  // running the call.
  CEvalContext::COperateBudget& m_budget;
  int m_treeDepth = 0;
};

// Compiles the text and evaluates it at once in the calling context, so the text is compiled anew
// on each call. The count of nested calls is raised before compiling, the tree depth added before
// evaluating.
CVariant Operate(CEvalContext& context, const Arguments& a) {
  // Declared first so that it is destroyed last: the share is returned only after the result and
  // the expression tree are gone.
  COperateNesting nesting(context.GetOperateBudget());
  CExpression expression;
  context.CompileExpressionText(expression, a[0].GetString(), 0);
  // Has to come before the next line, which uses the root to ask for its depth.
  if (expression.GetRoot() == nullptr) RaiseScriptInternalError(kSourceFileId, 1217);
  // The depth is known only once the text has been compiled, but it must be charged before
  // Evaluate, since that is where the recursion happens.
  nesting.AddTree(expression.GetRoot()->GetDepth());
  CVariant result;
  context.Evaluate(result, expression);
  // kKindUnknown marks a result without a value, which must not get out into the surrounding
  // expression.
  if (result.GetKind() == kKindUnknown) RaiseScriptInternalError(kSourceFileId, 1220);
  return result;
}

// One row of kBuiltins. When intForm is set, body must be IntFormBody of the same function, or the
// two ways of calling it could give different answers.
struct CBuiltinEntry {
  const char* name;
  CBuiltinSignature signature;
  bool sideEffects;
  BuiltinBody body;
  // The body's int form, for the functions of plain ints to a plain int built on one; or null.
  IntForm intForm = nullptr;
};

// Rows are matched to their bodies only by hand: the compiler does not check that a body reads the
// kinds its signature names or returns the declared result kind. RegisterBuiltinFunctions also
// uses the first row as the sign that filling has just begun.
const CBuiltinEntry kBuiltins[] = {
    {"random", kIntToInt, false, RandomBelowOrEqual},
    {"srand", kIntToVoid, true,
     [](CEvalContext& context, const Arguments& a) {
       // Seeds the generator of the calling context, which is the shared one unless the context
       // has its own. A negative seed wraps to unsigned.
       context.GetRandom().Seed(UnsignedArg(a, 0));
       return MakeVoidValue();
     }},
    {"randomize", kNoneToVoid, true,
     [](CEvalContext& context, const Arguments&) {
       context.GetRandom().SeedFromClock();
       return MakeVoidValue();
     }},
    {"abs", kIntToInt, false, IntFormBody<Absolute, 1>, Absolute},
    {"fabs", kFloatToFloat, false,
     [](CEvalContext&, const Arguments& a) { return MakeFloatVariant(std::fabs(FloatArg(a, 0))); }},
    {"mod", kIntIntToInt, false, IntFormBody<Modulo, 2>, Modulo},
    {"fmod", kFloatFloatToFloat, false,
     [](CEvalContext&, const Arguments& a) {
       // The result keeps the sign of the first argument: -7.5 and 2 give -1.5. Unlike the integer
       // remainder, a zero divisor gives NaN, not 0.
       return MakeFloatVariant(std::fmod(FloatArg(a, 0), FloatArg(a, 1)));
     }},
    {"sin", kFloatToFloat, false,
     [](CEvalContext&, const Arguments& a) { return MakeFloatVariant(std::sin(FloatArg(a, 0))); }},
    {"cos", kFloatToFloat, false,
     [](CEvalContext&, const Arguments& a) { return MakeFloatVariant(std::cos(FloatArg(a, 0))); }},
    {"tan", kFloatToFloat, false,
     [](CEvalContext&, const Arguments& a) { return MakeFloatVariant(std::tan(FloatArg(a, 0))); }},
    {"asin", kFloatToFloat, false,
     [](CEvalContext&, const Arguments& a) { return MakeFloatVariant(std::asin(FloatArg(a, 0))); }},
    {"acos", kFloatToFloat, false,
     [](CEvalContext&, const Arguments& a) { return MakeFloatVariant(std::acos(FloatArg(a, 0))); }},
    {"atan", kFloatToFloat, false,
     [](CEvalContext&, const Arguments& a) {
       // With the second argument fixed at a positive 1.0 this is the plain arc tangent, with
       // results from -pi/2 to pi/2.
       return MakeFloatVariant(std::atan2(FloatArg(a, 0), 1.0));
     }},
    {"atan2", kFloatFloatToFloat, false,
     [](CEvalContext&, const Arguments& a) {
       // The order is y, then x, as in the C library; the signs of both choose the quadrant, so -1
       // and -1 give -3*pi/4.
       return MakeFloatVariant(std::atan2(FloatArg(a, 0), FloatArg(a, 1)));
     }},
    {"log", kFloatToFloat, false,
     [](CEvalContext&, const Arguments& a) { return MakeFloatVariant(std::log(FloatArg(a, 0))); }},
    {"log10", kFloatToFloat, false,
     [](CEvalContext&, const Arguments& a) {
       return MakeFloatVariant(std::log10(FloatArg(a, 0)));
     }},
    {"sqrt", kFloatToFloat, false,
     [](CEvalContext&, const Arguments& a) { return MakeFloatVariant(std::sqrt(FloatArg(a, 0))); }},
    {"ceil", kFloatToFloat, false,
     [](CEvalContext&, const Arguments& a) { return MakeFloatVariant(std::ceil(FloatArg(a, 0))); }},
    {"floor", kFloatToFloat, false,
     [](CEvalContext&, const Arguments& a) {
       // Rounds toward minus infinity and stays a float: -2.5 gives -3.0.
       return MakeFloatVariant(std::floor(FloatArg(a, 0)));
     }},
    {"hypot", kFloatFloatToFloat, false,
     [](CEvalContext&, const Arguments& a) {
       return MakeFloatVariant(std::hypot(FloatArg(a, 0), FloatArg(a, 1)));
     }},
    {"pow", kFloatFloatToFloat, false,
     [](CEvalContext&, const Arguments& a) {
       // A negative base with an exponent that is not a whole number gives NaN; an exponent of 0
       // gives 1 for any base.
       return MakeFloatVariant(std::pow(FloatArg(a, 0), FloatArg(a, 1)));
     }},
    {"round", kFloatToInt, false,
     [](CEvalContext&, const Arguments& a) { return MakeIntVariant(RoundToInt(FloatArg(a, 0))); }},
    {"sign", kIntToInt, false, IntFormBody<Sign, 1>, Sign},
    {"fsign", kFloatToFloat, false,
     [](CEvalContext&, const Arguments& a) {
       // Zero, negative zero and NaN all fail the comparison and give 1.0, so zero counts as
       // positive here as it does in Sign.
       return MakeFloatVariant(FloatArg(a, 0) < 0.0 ? -1.0 : 1.0);
     }},
    {"pi", kNoneToFloat, false,
     [](CEvalContext&, const Arguments&) { return MakeFloatVariant(3.141592653589793); }},
    {"radian", kFloatToFloat, false,
     [](CEvalContext&, const Arguments& a) {
       return MakeFloatVariant(FloatArg(a, 0) * kRadiansPerDegree);
     }},
    {"degree", kFloatToFloat, false,
     [](CEvalContext&, const Arguments& a) {
       return MakeFloatVariant(FloatArg(a, 0) * kDegreesPerRadian);
     }},
    {"IsBool", kAnyTo(kKindBool), false,
     [](CEvalContext&, const Arguments& a) {
       // The kind tests look only at the kind the value has now and convert nothing, so an int 1
       // is not a bool.
       return MakeBoolVariant(a[0].GetKind() == kKindBool);
     }},
    {"IsInt", kAnyTo(kKindBool), false,
     [](CEvalContext&, const Arguments& a) { return MakeBoolVariant(a[0].GetKind() == kKindInt); }},
    {"IsFloat", kAnyTo(kKindBool), false,
     [](CEvalContext&, const Arguments& a) {
       return MakeBoolVariant(a[0].GetKind() == kKindFloat);
     }},
    {"IsPercent", kAnyTo(kKindBool), false,
     [](CEvalContext&, const Arguments& a) {
       return MakeBoolVariant(a[0].GetKind() == kKindPercent);
     }},
    {"IsString", kAnyTo(kKindBool), false,
     [](CEvalContext&, const Arguments& a) {
       return MakeBoolVariant(a[0].GetKind() == kKindString);
     }},
    {"IsColor", kAnyTo(kKindBool), false,
     [](CEvalContext&, const Arguments& a) {
       return MakeBoolVariant(a[0].GetKind() == kKindColor);
     }},
    {"IsCommand", kAnyTo(kKindBool), false,
     [](CEvalContext&, const Arguments& a) {
       return MakeBoolVariant(a[0].GetKind() == kKindCommand);
     }},
    {"Bool", kAnyTo(kKindBool), false,
     [](CEvalContext&, const Arguments& a) { return Convert<&CVariant::AsBool>("Bool", a[0]); }},
    {"Int", kAnyTo(kKindInt), false,
     [](CEvalContext&, const Arguments& a) { return Convert<&CVariant::AsInt>("Int", a[0]); }},
    {"Float", kAnyTo(kKindFloat), false,
     [](CEvalContext&, const Arguments& a) { return Convert<&CVariant::AsFloat>("Float", a[0]); }},
    {"Percent", kAnyTo(kKindPercent), false,
     [](CEvalContext&, const Arguments& a) {
       return Convert<&CVariant::AsPercent>("Percent", a[0]);
     }},
    {"String", kAnyTo(kKindString), false,
     [](CEvalContext&, const Arguments& a) {
       return Convert<&CVariant::AsString>("String", a[0]);
     }},
    {"Text", kAnyTo(kKindString), false,
     [](CEvalContext&, const Arguments& a) {
       // Converts as String does and then escapes the text for markup. The conversion is given the
       // name Text so that an error names the function the script called.
       return MakeStringVariant(
           EscapeMarkupText(Convert<&CVariant::AsString>("Text", a[0]).GetString()));
     }},
    {"Color", kAnyTo(kKindColor), false,
     [](CEvalContext&, const Arguments& a) { return Convert<&CVariant::AsColor>("Color", a[0]); }},
    {"Command", kAnyTo(kKindCommand), false,
     [](CEvalContext&, const Arguments& a) {
       return Convert<&CVariant::AsCommand>("Command", a[0]);
     }},
    {"RGB", kThreeIntsToColor, false,
     [](CEvalContext&, const Arguments& a) {
       return MakeColorVariant(PackRgb(UnsignedArg(a, 0), UnsignedArg(a, 1), UnsignedArg(a, 2)));
     }},
    {"RGBA", kFourIntsToColor, false,
     [](CEvalContext&, const Arguments& a) {
       return MakeColorVariant(
           PackRgba(UnsignedArg(a, 0), UnsignedArg(a, 1), UnsignedArg(a, 2), UnsignedArg(a, 3)));
     }},
    {"ColorRed", kColorToInt, false,
     [](CEvalContext&, const Arguments& a) {
       // For the colour 0xFF123456 the shift leaves 0xFF12 and the mask keeps 0x12, so red is 18;
       // green is then 52 and blue 86.
       return MakeIntVariant(static_cast<int>((a[0].GetColor() >> 16) & 0xFF));
     }},
    {"ColorGreen", kColorToInt, false,
     [](CEvalContext&, const Arguments& a) {
       return MakeIntVariant(static_cast<int>((a[0].GetColor() >> 8) & 0xFF));
     }},
    {"ColorBlue", kColorToInt, false,
     [](CEvalContext&, const Arguments& a) {
       return MakeIntVariant(static_cast<int>(a[0].GetColor() & 0xFF));
     }},
    {"ColorAlpha", kColorToInt, false,
     [](CEvalContext&, const Arguments& a) {
       // Needs no mask: an unsigned shift by 24 leaves just the top eight bits, 0..255.
       return MakeIntVariant(static_cast<int>(a[0].GetColor() >> 24));
     }},
    // The colour-space conversion takes any hue around its circle and clamps saturation and
    // brightness, so every argument gives a defined colour. HSB packs with alpha 255, which is
    // what RGB's leading all-ones word gives for channels in 0..255.
    {"HSB", kThreeIntsToColor, false,
     [](CEvalContext&, const Arguments& a) { return PackHsb(a, 0xFFu); }},
    {"HSBA", kFourIntsToColor, false,
     [](CEvalContext&, const Arguments& a) { return PackHsb(a, UnsignedArg(a, 3)); }},
    {"ColorHue", kColorToInt, false,
     [](CEvalContext&, const Arguments& a) { return HsvComponent(a, 0); }},
    {"ColorSaturation", kColorToInt, false,
     [](CEvalContext&, const Arguments& a) { return HsvComponent(a, 1); }},
    {"ColorBrightness", kColorToInt, false,
     [](CEvalContext&, const Arguments& a) { return HsvComponent(a, 2); }},
    {"GetCPUTime", kNoneToInt, false,
     [](CEvalContext&, const Arguments&) { return MakeIntVariant(static_cast<int>(GetTimeMs())); }},
    {"GetTime_Year", kNoneToInt, false,
     [](CEvalContext&, const Arguments&) { return MakeIntVariant(GetLocalTime().year); }},
    {"GetTime_Month", kNoneToInt, false,
     [](CEvalContext&, const Arguments&) { return MakeIntVariant(GetLocalTime().month); }},
    {"GetTime_Day", kNoneToInt, false,
     [](CEvalContext&, const Arguments&) { return MakeIntVariant(GetLocalTime().day); }},
    {"GetTime_Hour", kNoneToInt, false,
     [](CEvalContext&, const Arguments&) { return MakeIntVariant(GetLocalTime().hour); }},
    {"GetTime_Minute", kNoneToInt, false,
     [](CEvalContext&, const Arguments&) { return MakeIntVariant(GetLocalTime().minute); }},
    {"GetTime_Second", kNoneToInt, false,
     [](CEvalContext&, const Arguments&) { return MakeIntVariant(GetLocalTime().second); }},
    {"GetTime_WeekDay", kNoneToInt, false,
     [](CEvalContext&, const Arguments&) { return MakeIntVariant(GetLocalTime().weekDay); }},
    {"GetTime_YearDay", kNoneToInt, false,
     [](CEvalContext&, const Arguments&) { return MakeIntVariant(GetLocalTime().yearDay); }},
    {"Operate", kStringToVariant, true, Operate},
    {"Replace", kThreeStringsToString, false,
     [](CEvalContext&, const Arguments& a) {
       return MakeStringVariant(ReplaceAll(a[0].GetString(), a[1].GetString(), a[2].GetString()));
     }},
};

}  // namespace

const CNativeFunctionTable& RegisterBuiltinFunctions() {
  static CNativeFunctionTable table;
  // A filled table is its own sign that the work is done, so no separate flag is kept.
  if (!table.IsEmpty()) return table;
  for (const CBuiltinEntry& entry : kBuiltins) {
    // Tested only while handling the first row, so seeding happens once per filling. A seed set
    // earlier is kept, because IsSeeded is then true.
    if (&entry == &kBuiltins[0] && !CScriptRandom::Shared().IsSeeded())
      CScriptRandom::Shared().SeedFromClock();
    // The table takes ownership of the new object, which carries copies of the row's signature and
    // pointers.
    table.Register(entry.name, std::make_unique<CBuiltinFunction>(
                                   entry.signature, entry.sideEffects, entry.body, entry.intForm));
  }
  return table;
}

CScriptRandom& CScriptRandom::Shared() {
  // Created on first use, so it can be called during the start-up of other static objects without
  // depending on their order.
  static CScriptRandom random;
  return random;
}

void CScriptRandom::Seed(unsigned seed) {
  m_generator.Seed(seed);
  // Setting the flag stops Next from replacing this seed with one from the clock.
  m_seeded = true;
}

void CScriptRandom::SeedFromClock() {
  m_generator.SeedFromClock();
  m_seeded = true;
}

int CScriptRandom::Next() {
  // Covers a generator given to a single context, which RegisterBuiltinFunctions does not seed.
  if (!m_seeded) SeedFromClock();
  return m_generator.Next();
}
