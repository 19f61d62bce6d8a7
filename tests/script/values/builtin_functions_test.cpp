// The built-in functions: registration, signatures and side-effect flags, and their results
// including the edge cases of arithmetic, colours, conversions and Text.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "expression_test_scope.h"
#include "foundation/markup_escape.h"
#include "platform/headless/headless_platform.h"
#include "script/values/builtin_functions.h"
#include "tests/fatal_reports.h"

namespace {

using namespace expression_test;

TEST(BuiltinFunctionsTest, RegistersAllSixtyFourInOrder) {
  const CNativeFunctionTable& table = RegisterBuiltinFunctions();
  const std::vector<std::string> expected = {"random",
                                             "srand",
                                             "randomize",
                                             "abs",
                                             "fabs",
                                             "mod",
                                             "fmod",
                                             "sin",
                                             "cos",
                                             "tan",
                                             "asin",
                                             "acos",
                                             "atan",
                                             "atan2",
                                             "log",
                                             "log10",
                                             "sqrt",
                                             "ceil",
                                             "floor",
                                             "hypot",
                                             "pow",
                                             "round",
                                             "sign",
                                             "fsign",
                                             "pi",
                                             "radian",
                                             "degree",
                                             "IsBool",
                                             "IsInt",
                                             "IsFloat",
                                             "IsPercent",
                                             "IsString",
                                             "IsColor",
                                             "IsCommand",
                                             "Bool",
                                             "Int",
                                             "Float",
                                             "Percent",
                                             "String",
                                             "Text",
                                             "Color",
                                             "Command",
                                             "RGB",
                                             "RGBA",
                                             "ColorRed",
                                             "ColorGreen",
                                             "ColorBlue",
                                             "ColorAlpha",
                                             "HSB",
                                             "HSBA",
                                             "ColorHue",
                                             "ColorSaturation",
                                             "ColorBrightness",
                                             "GetCPUTime",
                                             "GetTime_Year",
                                             "GetTime_Month",
                                             "GetTime_Day",
                                             "GetTime_Hour",
                                             "GetTime_Minute",
                                             "GetTime_Second",
                                             "GetTime_WeekDay",
                                             "GetTime_YearDay",
                                             "Operate",
                                             "Replace"};
  EXPECT_EQ(table.GetNamesInOrder(), expected);
  EXPECT_EQ(table.GetCount(), 64);
  EXPECT_EQ(&RegisterBuiltinFunctions(), &table);
  for (const std::string& name : expected) {
    const bool sideEffects = name == "srand" || name == "randomize" || name == "Operate";
    EXPECT_EQ(table.Find(name)->HasSideEffects(), sideEffects) << name;
  }
}

struct CSignatureCase {
  const char* call;
  int resultKind;  // 0: refused at resolution
};

// One accepted call per signature, and the refusals that show its checks are exact.
constexpr CSignatureCase kSignatures[] = {
    {"random(1)", kKindInt},
    {"srand(1)", kKindVoid},
    {"randomize()", kKindVoid},
    {"mod(1, 2)", kKindInt},
    {"sqrt(2.0)", kKindFloat},
    {"pow(2.0, 3.0)", kKindFloat},
    {"round(1.5)", kKindInt},
    {"pi()", kKindFloat},
    {"IsBool(1)", kKindBool},
    {"Int(1.5)", kKindInt},
    {"Float(1)", kKindFloat},
    {"Percent(1)", kKindPercent},
    {"String(red)", kKindString},
    {"Text(1)", kKindString},
    {"Color(red)", kKindColor},
    {"Command(@Go())", kKindCommand},
    {"RGB(1, 2, 3)", kKindColor},
    {"HSBA(1, 2, 3, 4)", kKindColor},
    {"ColorHue(red)", kKindInt},
    {"GetTime_Year()", kKindInt},
    {"Operate(\"1\")", kKindVariant},
    {"Replace(\"a\", \"b\", \"c\")", kKindString},
    {"sin(1)", 0},
    {"random(1.0)", 0},
    {"random()", 0},
    {"random(1, 2)", 0},
    {"pi(1.0)", 0},
    {"RGB(1, 2)", 0},
    {"ColorRed(1)", 0},
    {"Operate(1)", 0},
    {"Int()", 0},
    {"Int({1})", kKindInt},
};

TEST(BuiltinFunctionsTest, ChecksSignaturesWhenResolved) {
  CTestScope scope;
  for (const CSignatureCase& c : kSignatures) {
    const CExpression expression = Compile(scope, c.call);
    if (c.resultKind == 0) {
      EXPECT_EQ(expression.GetRoot(), nullptr) << c.call;
    } else {
      ASSERT_NE(expression.GetRoot(), nullptr) << c.call;
      EXPECT_EQ(expression.GetResultType().GetKind(), c.resultKind) << c.call;
    }
  }
}

struct CResultCase {
  const char* expression;
  const char* text;  // the text form of the result
};

constexpr CResultCase kResults[] = {
    {"random(0)", "0"},
    {"abs(-5)", "5"},
    {"abs(-2147483647 - 1)", "-2147483648"},
    {"fabs(-2.5)", "2.5"},
    {"mod(-7, 3)", "-1"},
    {"mod(7, -3)", "1"},
    {"mod(7, 0)", "0"},
    {"mod(-2147483647 - 1, -1)", "0"},
    {"fmod(-7.0, 3.0)", "-1.0"},
    {"sin(0.0)", "0.0"},
    {"cos(0.0)", "1.0"},
    {"tan(0.0)", "0.0"},
    {"asin(1.0) * 2.0 == pi()", "true"},
    {"acos(1.0)", "0.0"},
    {"atan(1.0) * 4.0 == pi()", "true"},
    {"atan2(1.0, 0.0) == pi() / 2.0", "true"},
    {"log(1.0)", "0.0"},
    {"log10(1000.0)", "3.0"},
    {"sqrt(16.0)", "4.0"},
    {"ceil(1.25)", "2.0"},
    {"floor(-1.25)", "-2.0"},
    {"hypot(3.0, 4.0)", "5.0"},
    {"pow(2.0, 10.0)", "1024.0"},
    {"round(2.5)", "3"},
    {"round(-2.5)", "-2"},
    {"round(-2.6)", "-3"},
    {"sign(0)", "1"},
    {"sign(-4)", "-1"},
    {"fsign(-0.0)", "1.0"},
    {"fsign(-0.5)", "-1.0"},
    {"radian(180.0) == pi()", "true"},
    {"degree(pi()) == 180.0", "true"},
    {"IsInt(3)", "true"},
    {"IsFloat(3)", "false"},
    {"IsPercent(5%)", "true"},
    {"IsString(\"x\")", "true"},
    {"IsColor(clear)", "true"},
    {"IsCommand(@Go())", "true"},
    {"IsBool(false)", "true"},
    {"Bool(-3)", "true"},
    {"Bool(0.0)", "false"},
    {"Int(2.9)", "2"},
    {"Int(-2.9)", "-2"},
    {"Int(250%)", "2"},
    {"Float(50%)", "0.5"},
    {"Percent(0.25)", "25.0%"},
    {"Percent(true)", "100.0%"},
    {"String(12.5%)", "\"12.5%\""},
    {"String(\"abc\")", "\"abc\""},
    {"Color(red)", "RGBA(255,0,0,255)"},
    {"Command(@Go(a=1))", "@Go(a=1)"},
    {"Text(\"a.b\")", "\"a&.b\""},
    {"Text(1.5)", "\"1&.5\""},
    {"Text(\"x<y>\")", "\"x&<y&>\""},
    {"Text(\"f(x)\")", "\"f&(x&)\""},
    {"RGB(255, 0, 0)", "RGBA(255,0,0,255)"},
    {"RGBA(0, 0, 0, 0)", "RGBA(0,0,0,0)"},
    {"RGB(256, 0, 0)", "RGBA(0,0,0,255)"},
    {"RGB(0, 256, 0)", "RGBA(1,0,0,255)"},
    {"RGB(-1, 0, 0)", "RGBA(255,0,0,255)"},
    {"ColorAlpha(RGB(1, 2, 3))", "255"},
    {"ColorRed(RGBA(1, 2, 3, 4))", "1"},
    {"ColorGreen(RGBA(1, 2, 3, 4))", "2"},
    {"ColorBlue(RGBA(1, 2, 3, 4))", "3"},
    {"ColorAlpha(RGBA(1, 2, 3, 4))", "4"},
    {"HSB(0, 255, 255)", "RGBA(255,0,0,255)"},
    {"HSB(0, 0, 128)", "RGBA(128,128,128,255)"},
    {"HSB(256, 255, 255)", "RGBA(255,0,0,255)"},
    {"HSB(-2147483647 - 1, 255, 255)", "RGBA(255,0,0,255)"},
    {"HSB(2147483647, 2147483647, 2147483647)", "RGBA(255,0,5,255)"},
    {"HSBA(0, 0, 255, 16)", "RGBA(255,255,255,16)"},
    {"ColorHue(lime)", "85"},
    {"ColorHue(blue)", "170"},
    {"ColorHue(fuchsia)", "214"},
    {"ColorSaturation(red)", "255"},
    {"ColorBrightness(gray)", "128"},
    {"Replace(\"abcabc\", \"b\", \"XY\")", "\"aXYcaXYc\""},
    {"Replace(\"abc\", \"\", \"XY\")", "\"abc\""},
    {"Operate(\"1 + 2\")", "3"},
    {"Operate(\"Text(\\\"a,b\\\")\")", "\"a&,b\""},
};

TEST(BuiltinFunctionsTest, ComputeTheirResults) {
  CTestScope scope;
  for (const CResultCase& c : kResults) {
    EXPECT_EQ(EvaluateText(scope, c.expression).ToString(), c.text) << c.expression;
  }
}

TEST(BuiltinFunctionsTest, OperateSeesTheCallersScope) {
  CTestScope scope;
  scope.Declare("n", MakeIntVariant(4));
  const CVariant result = EvaluateText(scope, "Operate(\"$n = $n * 2\")");
  EXPECT_EQ(result.GetKind(), kKindInt);
  EXPECT_EQ(result.GetInt(), 8);
  EXPECT_EQ(scope.ValueOf("n").GetInt(), 8);
  EXPECT_EQ(EvaluateText(scope, "Operate(\"1.5\")").GetKind(), kKindFloat);
}

TEST(BuiltinFunctionsTest, OperateEndsTheProgramOnTextThatDoesNotCompile) {
  CTestScope scope;
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  EXPECT_THROW(EvaluateText(scope, "Operate(\"1 +\")"), CException_Internal);
  const auto boxes = headless.messageBoxes.Shown();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().caption, "Velmora! - Internal Error");
  EXPECT_NE(boxes.back().text.find("-20606-1217 "), std::string::npos);
  EXPECT_THROW(EvaluateText(scope, "Operate(\"$none\")"), CException_Internal);
}

// A text that evaluates itself again ends the program cleanly instead of exhausting the stack.
TEST(BuiltinFunctionsTest, OperateRefusesEndlessSelfEvaluation) {
  CTestScope scope;
  scope.Declare("s", MakeStringVariant(""));
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  EXPECT_THROW(EvaluateText(scope, "Operate($s = \"Operate($s)\")"), CException_Internal);
  const auto boxes = headless.messageBoxes.Shown();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().text.find("-20606-1210 "), std::string::npos);
  // The nesting count is back at zero: a plain Operate works afterwards.
  EXPECT_EQ(EvaluateText(scope, "Operate(\"Operate(\\\"2\\\")\")").GetInt(), 2);
}

// Texts that evaluate themselves again inside deep expressions: the nested trees together stay
// within what the stack holds, instead of multiplying the depth of one tree by the nesting.
TEST(BuiltinFunctionsTest, OperateBoundsTheDepthOfNestedTexts) {
  CTestScope scope;
  std::string text = "Int(Operate($s))";
  for (int i = 0; i < 300; ++i) text += " + 1";
  scope.Declare("s", MakeStringVariant(text));
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  EXPECT_THROW(EvaluateText(scope, "Operate($s)"), CException_Internal);
  const auto boxes = headless.messageBoxes.Shown();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().text.find("-20606-1210 "), std::string::npos);
  // Shallow nesting of a deep text still works.
  std::string deep = "1";
  for (int i = 0; i < 300; ++i) deep += " + 1";
  scope.Declare("d", MakeStringVariant(deep));
  EXPECT_EQ(EvaluateText(scope, "Operate(\"Int(Operate($d)) + 1\")").GetInt(), 302);
}

// Operate's budget belongs to the evaluation that spends it: a scope function that evaluates a
// fresh expression from inside 32 nested Operates (the most allowed) gets its own full budget.
TEST(BuiltinFunctionsTest, OperateBudgetBelongsToItsContext) {
  CTestScope scope;
  scope.Declare("k", MakeIntVariant(0));
  scope.Declare("t", MakeStringVariant("(++$k < 32) ? Int(Operate($t)) : inner()"));
  scope.functions.emplace(
      "inner", CTestFunction{CTestCodeBlock({}, CScriptType(kKindInt)), true, [&](const auto&) {
                               return EvaluateText(scope, "Int(Operate(\"Operate(\\\"7\\\")\"))");
                             }});
  EXPECT_EQ(EvaluateText(scope, "Int(Operate($t))").GetInt(), 7);
  EXPECT_EQ(scope.ValueOf("k").GetInt(), 32);
  EXPECT_EQ(scope.calls, std::vector<std::string>{"inner"});
}

// Each context draws from the generator it was given: seeding one leaves the shared generator
// and every other sequence alone, and a generator nothing has seeded starts from the clock.
TEST(BuiltinFunctionsTest, RandomDrawsFromTheContextsGenerator) {
  CTestScope scope;
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  const CExpression draw = Compile(scope, "random(1000000)");
  const auto drawWith = [&](CScriptRandom* random) {
    CEvalContext context(&scope, &scope, random);
    CVariant result;
    return context.Evaluate(result, draw).GetInt();
  };
  const auto expected = [](CRandomMT& generator) { return generator.Next() % 1000001; };

  CScriptRandom own;
  CEvalContext seeding(&scope, &scope, &own);
  CExpression seed;
  seeding.CompileExpressionText(seed, "srand(5)", 0);
  CVariant ignored;
  seeding.Evaluate(ignored, seed);
  EvaluateText(scope, "srand(9)");
  CRandomMT ownReference(5);
  CRandomMT sharedReference(9);
  EXPECT_EQ(drawWith(&own), expected(ownReference));
  EXPECT_EQ(drawWith(nullptr), expected(sharedReference));
  EXPECT_EQ(drawWith(&own), expected(ownReference));
  EXPECT_EQ(drawWith(nullptr), expected(sharedReference));

  headless.clock.AdvanceMilliseconds(123456);
  CScriptRandom unseeded;
  EXPECT_FALSE(unseeded.IsSeeded());
  CRandomMT clockReference(123456);
  EXPECT_EQ(drawWith(&unseeded), expected(clockReference));
  EXPECT_TRUE(unseeded.IsSeeded());
}

// No conversion parses text, and colours and numbers do not mix: each refusal ends the script
// with a "Script Error" box that names the conversion and the value, never a blank one.
TEST(BuiltinFunctionsTest, ConversionsRefuseKindsWithoutMeaning) {
  CTestScope scope;
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  // The value is named in its text form: a string in its quotes.
  const char* const kCases[] = {
      "Int(\"12\")",   "Int(\"abc\")", "Float(\"1e999\")", "Percent(\"abc\")",
      "Color(\"zz\")", "Color(1)",     "Bool(\"true\")",   "Command(\"garbage((\")",
  };
  for (const char* text : kCases) {
    EXPECT_EQ(velmora_test::FatalReports([&] { EvaluateText(scope, text); }),
              std::vector<std::string>{"Script Error 20606-330"})
        << text;
    ASSERT_FALSE(headless.messageBoxes.Shown().empty());
    EXPECT_NE(headless.messageBoxes.Shown().back().text.find(text), std::string::npos) << text;
  }
}

TEST(BuiltinFunctionsTest, RandomIsRepeatableAndStaysInRange) {
  CTestScope scope;
  EvaluateText(scope, "srand(5)");
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(EvaluateText(scope, "random(1000)").GetInt());
  EvaluateText(scope, "srand(5)");
  for (int i = 0; i < 20; ++i) EXPECT_EQ(EvaluateText(scope, "random(1000)").GetInt(), first[i]);
  for (int i = 0; i < 50; ++i) {
    const int draw = EvaluateText(scope, "random(1)").GetInt();
    EXPECT_TRUE(draw == 0 || draw == 1);
    EXPECT_EQ(EvaluateText(scope, "random(0)").GetInt(), 0);
    // A bound of -1 would be a remainder by zero: a defined 0.
    EXPECT_EQ(EvaluateText(scope, "random(-1)").GetInt(), 0);
    const int negative = EvaluateText(scope, "random(-5)").GetInt();
    EXPECT_TRUE(negative >= 0 && negative <= 3) << negative;
    EXPECT_GE(EvaluateText(scope, "random(2147483647)").GetInt(), 0);
  }
  EXPECT_EQ(EvaluateText(scope, "randomize()").GetKind(), kKindVoid);
}

TEST(BuiltinFunctionsTest, MathOutsideTheDomainGivesNaNOrInfinity) {
  CTestScope scope;
  EXPECT_TRUE(std::isnan(EvaluateText(scope, "sqrt(-1.0)").GetFloat()));
  EXPECT_TRUE(std::isnan(EvaluateText(scope, "asin(2.0)").GetFloat()));
  EXPECT_TRUE(std::isinf(EvaluateText(scope, "log(0.0)").GetFloat()));
}

struct CCalendarCase {
  int year, month, day, hour, minute, second;
  int weekDay, yearDay;  // worked out by hand from the date
};

// Dates at the edges of months and years, leap and common.
constexpr CCalendarCase kCalendarCases[] = {
    {2004, 2, 29, 23, 59, 59, 0, 59},    // Sunday, the leap day
    {2004, 3, 1, 0, 0, 0, 1, 60},        // Monday after it
    {2023, 12, 31, 23, 59, 59, 0, 364},  // Sunday, the last day of a common year
    {2024, 1, 1, 0, 0, 0, 1, 0},         // Monday, the first day of a leap year
    {2024, 12, 31, 12, 34, 56, 2, 365},  // Tuesday, the last day of a leap year
    {1999, 10, 9, 7, 5, 3, 6, 281},      // Saturday, no field above 12 but the year
};

// Every GetTime_ function returns its own field of the date set on the headless clock (a month
// or weekday off by one fails), read anew on every call as the virtual clock moves on.
TEST(BuiltinFunctionsTest, CalendarFieldsComeFromTheClock) {
  CTestScope scope;
  auto& clock = platform::headless::InstallHeadless().clock;
  const auto fields = [&] {
    std::vector<int> values;
    for (const char* call :
         {"GetTime_Year()", "GetTime_Month()", "GetTime_Day()", "GetTime_Hour()",
          "GetTime_Minute()", "GetTime_Second()", "GetTime_WeekDay()", "GetTime_YearDay()"}) {
      values.push_back(EvaluateText(scope, call).GetInt());
    }
    return values;
  };
  for (const CCalendarCase& c : kCalendarCases) {
    clock.SetLocalTime(c.year, c.month, c.day, c.hour, c.minute, c.second, 999);
    EXPECT_EQ(fields(), (std::vector<int>{c.year, c.month, c.day, c.hour, c.minute, c.second,
                                          c.weekDay, c.yearDay}))
        << c.year << "-" << c.month << "-" << c.day;
  }
  // A millisecond later the last date has moved on by one second.
  clock.AdvanceMilliseconds(1);
  EXPECT_EQ(fields(), (std::vector<int>{1999, 10, 9, 7, 5, 4, 6, 281}));

  // The engine clock: the headless clock stands at zero until a test moves it.
  platform::headless::InstallHeadless().clock.AdvanceMilliseconds(1234);
  EXPECT_EQ(EvaluateText(scope, "GetCPUTime()").GetInt(), 1234);
}

struct CEscapeCase {
  const char* text;
  const char* escaped;
};

constexpr CEscapeCase kEscapes[] = {
    {"1,000.5 <OK> & (x)", "1&,000&.5 &<OK&> && &(x&)"},
    {"plain", "plain"},
    {"", ""},
    // A trail byte that looks like "." or "(" belongs to its character and is never escaped.
    {"\x81\x2E.\x81\x28(", "\x81\x2E&.\x81\x28&("},
    // A lead byte at the very end is copied alone.
    {"a\x82", "a\x82"},
};

TEST(MarkupEscapeTest, EscapesMarkupCharactersOutsideDoubleByteCharacters) {
  for (const CEscapeCase& c : kEscapes) EXPECT_EQ(EscapeMarkupText(c.text), c.escaped) << c.text;
}

}  // namespace
