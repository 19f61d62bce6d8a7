// Resolution and evaluation of expression trees: references, containers, structs, calls,
// operators, side effects and the writes through references.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "expression_test_scope.h"
#include "script/values/command_value.h"
#include "script/values/expression_node_arena.h"
#include "script/values/expression_nodes.h"
#include "script/values/expression_parser.h"
#include "script/values/script_containers.h"

namespace {

using namespace expression_test;

CVariant IntVector(std::initializer_list<int> values) {
  CScriptVector vector;
  for (int value : values) vector.PushBack(MakeIntVariant(value));
  CVariant result;
  result.SetVector(vector);
  return result;
}

// A scope with ints $a = 1, $b = 2, $zero = 0, bools $t and $f, a vector of int $v = {10, 20,
// 30}, a variant $any = 3, a struct $p of class Point {x, y} with a method "len", and script
// functions f and g (int -> int, recorded), nothing() returning an empty value, and
// makePoint() returning a Point.
class ExpressionNodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scope.Declare("a", MakeIntVariant(1));
    scope.Declare("b", MakeIntVariant(2));
    scope.Declare("zero", MakeIntVariant(0));
    scope.Declare("t", MakeBoolVariant(true));
    scope.Declare("f", MakeBoolVariant(false));
    scope.Declare("s", MakeStringVariant("abc"));
    scope.Declare("v", VectorOf(CScriptType(kKindInt)), IntVector({10, 20, 30}));
    scope.Declare("any", CScriptType(kKindVariant), MakeIntVariant(3));

    scope.DeclarePoint("p", 3, 4);

    const CTestCodeBlock intToInt({CScriptType(kKindInt)}, CScriptType(kKindInt));
    scope.functions.emplace(
        "f", CTestFunction{intToInt, false, [](const auto& args) { return args[0]; }});
    scope.functions.emplace(
        "g", CTestFunction{intToInt, true, [](const auto& args) { return args[0]; }});
    scope.functions.emplace("nothing",
                            CTestFunction{CTestCodeBlock({}, CScriptType(kKindInt)), false,
                                          [](const auto&) { return CVariant(); }});
    scope.functions.emplace("makePoint",
                            CTestFunction{CTestCodeBlock({}, StructType("Point")), false,
                                          [this](const auto&) { return scope.ValueOf("p"); }});
  }

  bool Compiles(const std::string& text) { return Compile(scope, text).GetRoot() != nullptr; }

  // Script functions () -> int with side effects that replace storage an expression may hold:
  // shrink() makes $v the vector {1} and returns 5; reset() gives $p fresh members (x and y 0)
  // and returns 8.
  void DeclareReplacingFunctions() {
    const CTestCodeBlock noneToInt({}, CScriptType(kKindInt));
    scope.functions.emplace("shrink", CTestFunction{noneToInt, true, [this](const auto&) {
                                                      scope.ValueOf("v") = IntVector({1});
                                                      return MakeIntVariant(5);
                                                    }});
    scope.functions.emplace(
        "reset", CTestFunction{noneToInt, true, [this](const auto&) {
                                 CVariableMap members;
                                 members.SetVariable("x", CVariable(CScriptType(kKindInt)));
                                 members.SetVariable("y", CVariable(CScriptType(kKindInt)));
                                 scope.ValueOf("p").GetStruct()->operator=(members);
                                 return MakeIntVariant(8);
                               }});
  }

  CTestScope scope;
};

TEST_F(ExpressionNodesTest, RefusesIllTypedTreesAtResolution) {
  constexpr const char* kRefused[] = {
      "makePoint().x",       // a member of a temporary
      "{1, 2}.size()",       // a method of a list literal
      "makePoint().len(1)",  // a method of a call's result
      "$v[1.0]",             // the index must be int
      "$any[0]",             // a variant is not indexed, whatever it holds
      "$a[0]",               // an int is not a vector
      "1 / 0",               // a constant zero divisor
      "1 / (2 - 2)",
      "$a / 0",
      "1.0 / 0.0",
      "50% / 0%",
      "1 + 2.0",  // no implicit conversion
      "$any + 1",
      "$t ? 1 : 2.0",  // branches must agree
      "$a ? 1 : 2",    // the condition must be bool
      "($a = 1) = 2",  // an assignment's value is not storage
      "($a + 1) = 2",  // nor is an operator's
      "1 = 2",
      "++1",
      "$p.z",      // no such member
      "$p.len()",  // the method's argument check
      "$p.nope(1)",
      "$a.x",       // not a struct
      "$a.size()",  // ints have no methods
      "sin(1)",     // built-in signatures are exact
      "undefined(1)",
      "f(1.5)",
      "$missing",
  };
  for (const char* text : kRefused) EXPECT_FALSE(Compiles(text)) << text;
  constexpr const char* kAccepted[] = {
      "$v[1]",      "$v.size()",          "$p.x",         "$p.len(1)", "Int($any) + 1", "sin(1.0)",
      "$a / $zero", "($t ? $a : $b) = 5", "f($a) + g(2)", "{}",        "@Go(x=$s)",
  };
  for (const char* text : kAccepted) EXPECT_TRUE(Compiles(text)) << text;
}

TEST_F(ExpressionNodesTest, ResolvesResultTypes) {
  EXPECT_EQ(Compile(scope, "{1, 2}").GetResultType(), VectorOf(CScriptType(kKindInt)));
  EXPECT_EQ(Compile(scope, "{1, 2.5}").GetResultType(), VectorOf(CScriptType(kKindVariant)));
  EXPECT_EQ(Compile(scope, "{}").GetResultType(), VectorOf(CScriptType(kKindVariant)));
  EXPECT_EQ(Compile(scope, "@Go(a=1)").GetResultType().GetKind(), kKindCommand);
  EXPECT_EQ(Compile(scope, "$v[0]").GetResultType(), CScriptType(kKindInt));
  EXPECT_TRUE(Compile(scope, "$v[0]").GetResultType().IsAssignable());
  EXPECT_FALSE(Compile(scope, "$a + 1").GetResultType().IsAssignable());
  EXPECT_EQ(Compile(scope, "$a == $b").GetResultType(), CScriptType(kKindBool));
  EXPECT_EQ(Compile(scope, "Operate(\"1\")").GetResultType(), CScriptType(kKindVariant));
}

TEST_F(ExpressionNodesTest, EvaluatesOperatorsAndReferences) {
  EXPECT_EQ(EvaluateText(scope, "1 + 2 * 3").GetInt(), 7);
  EXPECT_EQ(EvaluateText(scope, "-7 / 2").GetInt(), -3);
  EXPECT_EQ(EvaluateText(scope, "50% * 50%").GetPercent(), 25.0);
  EXPECT_EQ(EvaluateText(scope, "$s + \"d\"").GetString(), "abcd");
  EXPECT_TRUE(EvaluateText(scope, "0.1 + 0.2 == 0.3").GetBool());
  EXPECT_TRUE(EvaluateText(scope, "!$f && $t").GetBool());
  EXPECT_EQ(EvaluateText(scope, "$a = $b = 5").GetInt(), 5);
  EXPECT_EQ(scope.ValueOf("a").GetInt(), 5);
  EXPECT_EQ(scope.ValueOf("b").GetInt(), 5);
  EXPECT_EQ(EvaluateText(scope, "$a++").GetInt(), 5);
  EXPECT_EQ(EvaluateText(scope, "++$a").GetInt(), 7);
  EXPECT_EQ(EvaluateText(scope, "$a -= 2").GetInt(), 5);
  EXPECT_EQ(EvaluateText(scope, "$v[1] += 1").GetInt(), 21);
  EXPECT_EQ(EvaluateText(scope, "$v[1]").GetInt(), 21);
  EXPECT_EQ(EvaluateText(scope, "$p.x = $p.x * 10").GetInt(), 30);
  EXPECT_EQ(scope.ValueOf("p").GetStruct()->Find("x")->GetValue().GetInt(), 30);
  // The conditional passes the selected reference on.
  EXPECT_EQ(EvaluateText(scope, "($f ? $a : $b) = 9").GetInt(), 9);
  EXPECT_EQ(scope.ValueOf("b").GetInt(), 9);
  EXPECT_EQ(scope.ValueOf("a").GetInt(), 5);
  EXPECT_EQ(EvaluateText(scope, "$t ? $a : $b = 4").GetInt(), 4);
  EXPECT_EQ(scope.ValueOf("a").GetInt(), 4);
}

TEST_F(ExpressionNodesTest, FailsAtRunTimeOnBadIndicesAndZeroDivisors) {
  EXPECT_THROW(EvaluateText(scope, "$v[-1]"), CException_Operate);
  EXPECT_THROW(EvaluateText(scope, "$v[3]"), CException_Operate);
  EXPECT_EQ(EvaluateText(scope, "$v[2]").GetInt(), 30);
  EXPECT_THROW(EvaluateText(scope, "$a / $zero"), CException_Operate);
  EXPECT_THROW(EvaluateText(scope, "$a /= $zero"), CException_Variant);
  EXPECT_EQ(scope.ValueOf("a").GetInt(), 1);
}

TEST_F(ExpressionNodesTest, EvaluatesBothSidesOfLogicalOperatorsButOneBranch) {
  EvaluateText(scope, "$f && g(1) == 1");
  EXPECT_EQ(scope.calls, std::vector<std::string>{"g"});
  scope.calls.clear();
  EvaluateText(scope, "$t || g(1) == 1");
  EXPECT_EQ(scope.calls, std::vector<std::string>{"g"});
  scope.calls.clear();
  EXPECT_EQ(EvaluateText(scope, "$t ? f(1) : g(2)").GetInt(), 1);
  EXPECT_EQ(scope.calls, std::vector<std::string>{"f"});
}

TEST_F(ExpressionNodesTest, EmptyArgumentMakesTheCallEmptyWithoutCallingIt) {
  EXPECT_EQ(EvaluateText(scope, "f(nothing())").GetKind(), kKindUnknown);
  EXPECT_EQ(scope.calls, std::vector<std::string>{"nothing"});
  EXPECT_EQ(EvaluateText(scope, "@Go(x=nothing())").GetKind(), kKindUnknown);
  EXPECT_EQ(EvaluateText(scope, "{1, nothing()}").GetKind(), kKindUnknown);
  EXPECT_THROW(EvaluateText(scope, "nothing() + 1"), CException_Variant);
}

TEST_F(ExpressionNodesTest, CommandLiteralOrdersParametersByName) {
  const CVariant command = EvaluateText(scope, "@Go(z=1, a=$s)");
  ASSERT_EQ(command.GetKind(), kKindCommand);
  const CCommandValue& value = *command.GetCommand();
  EXPECT_EQ(value.GetName(), "Go");
  ASSERT_EQ(value.GetParamCount(), 2);
  EXPECT_EQ(value.GetParam(0)->GetName(), "a");
  EXPECT_EQ(value.GetParam(1)->GetName(), "z");
  EXPECT_EQ(command.ToString(), "@Go(a=\"abc\", z=1)");
  EXPECT_EQ(EvaluateText(scope, "@Go(z=1, a=2)").ToString(), "@Go(a=2, z=1)");
}

TEST_F(ExpressionNodesTest, ListLiteralBuildsAVector) {
  const CVariant vector = EvaluateText(scope, "{1, $a + 1, 3}");
  ASSERT_EQ(vector.GetKind(), kKindVector);
  EXPECT_EQ(vector.ToString(), "vector{1, 2, 3}");
}

TEST_F(ExpressionNodesTest, MethodCallsReachTheValueAndTheStruct) {
  EXPECT_EQ(EvaluateText(scope, "$v.size()").GetInt(), 3);
  EvaluateText(scope, "$v.push_back(40)");
  EXPECT_EQ(EvaluateText(scope, "$v.size()").GetInt(), 4);
  // The test scope's methods answer the member count plus the argument count.
  EXPECT_EQ(EvaluateText(scope, "$p.len(7)").GetInt(), 3);
  EXPECT_EQ(scope.calls, std::vector<std::string>{"Point.len"});
}

// A right-hand side that frees or replaces the container holding the target: the write goes to
// where the target is now, or fails cleanly; it never lands in freed memory (ASan watches).
TEST_F(ExpressionNodesTest, AssignmentFindsItsTargetAfterTheRightHandSide) {
  DeclareReplacingFunctions();
  const CTestCodeBlock noneToInt({}, CScriptType(kKindInt));
  scope.functions.emplace("grow", CTestFunction{noneToInt, true, [this](const auto&) {
                                                  CScriptVector big;
                                                  for (int i = 0; i < 100; ++i)
                                                    big.PushBack(MakeIntVariant(i));
                                                  scope.ValueOf("v").GetVector()->operator=(big);
                                                  return MakeIntVariant(7);
                                                }});
  EXPECT_THROW(EvaluateText(scope, "$v[2] = shrink()"), CException_Operate);
  EXPECT_EQ(scope.ValueOf("v").ToString(), "vector{1}");
  EXPECT_EQ(EvaluateText(scope, "$v[0] = grow()").GetInt(), 7);
  EXPECT_EQ(scope.ValueOf("v").GetVector()->GetAt(0)->GetInt(), 7);
  EXPECT_EQ(scope.ValueOf("v").GetVector()->GetSize(), 100);
  EXPECT_EQ(EvaluateText(scope, "$p.x += reset()").GetInt(), 8);
  EXPECT_EQ(EvaluateText(scope, "$v[99]++").GetInt(), 99);
}

// An operator's left operand that denotes storage the right operand frees or replaces: it is
// read where it is now, or fails cleanly; it is never read from freed memory (ASan watches).
TEST_F(ExpressionNodesTest, OperatorFindsItsLeftOperandAfterTheRightOne) {
  DeclareReplacingFunctions();
  EXPECT_THROW(EvaluateText(scope, "$v[2] + shrink()"), CException_Operate);
  scope.ValueOf("v") = IntVector({10, 20, 30});
  EXPECT_EQ(EvaluateText(scope, "$v[0] * shrink()").GetInt(), 5);
  EXPECT_EQ(EvaluateText(scope, "$p.x + reset()").GetInt(), 8);
  EXPECT_FALSE(EvaluateText(scope, "$p.y == reset()").GetBool());
}

// An operand is read when its operator applies: a left operand that the right one writes shows
// the written value, a value computed before the write keeps its own, and a result stored into one
// of the variables the expression reads is computed from their values before the store.
TEST_F(ExpressionNodesTest, OperandsAreReadWhenTheirOperatorApplies) {
  struct CReadCase {
    const char* text;
    int value;
    int a;  // $a afterwards; it starts at 1
  };
  constexpr CReadCase kCases[] = {
      {"$a * ($a = 3)", 9, 3},       {"($a = 3) * $a", 9, 3},
      {"$a + $a++", 3, 2},           {"$a++ + $a", 3, 2},
      {"-$a + ($a = 5)", 4, 5},      {"($t ? $a : $b) * ($a = 4)", 16, 4},
      {"$v[0] * ($v[0] = 2)", 4, 1}, {"$v[$a] + $v[$a = 2]", 50, 2},
      {"$a + $b * 10", 21, 1},
  };
  for (const CReadCase& c : kCases) {
    scope.ValueOf("a").SetInt(1);
    scope.ValueOf("v") = IntVector({10, 20, 30});
    EXPECT_EQ(EvaluateText(scope, c.text).GetInt(), c.value) << c.text;
    EXPECT_EQ(scope.ValueOf("a").GetInt(), c.a) << c.text;
  }
  CEvalContext context(&scope, &scope);
  const CExpression sum = Compile(scope, "$b + $b * 10");
  context.Evaluate(scope.ValueOf("b"), sum);
  EXPECT_EQ(scope.ValueOf("b").GetInt(), 22);
}

// A call hands over every argument in order, as many as it has, each a copy of what the
// argument denoted when it was evaluated.
TEST_F(ExpressionNodesTest, CallsHandOverEveryArgument) {
  const CScriptType any(kKindVariant);
  scope.functions.emplace(
      "digits", CTestFunction{CTestCodeBlock({any, any, any, any, any, any}, CScriptType(kKindInt)),
                              false, [](const auto& args) {
                                int number = 0;
                                for (const CVariant& arg : args)
                                  number = number * 10 + arg.GetInt();
                                return MakeIntVariant(number);
                              }});
  EXPECT_EQ(EvaluateText(scope, "digits(1, $b, 3, f(4), $a = 5, $a + 1)").GetInt(), 123456);
  EXPECT_EQ(EvaluateText(scope, "digits($a, $a++, $a, ++$a, $a, $a = 0)").GetInt(), 556770);
  EXPECT_EQ(EvaluateText(scope, "RGBA(1, $b, 3, f(4))").ToString(), "RGBA(1,2,3,4)");
  EXPECT_EQ(EvaluateText(scope, "mod($v[2], f(7))").GetInt(), 2);
}

// A location three steps deep is found again before the write, whatever the right-hand side did.
TEST_F(ExpressionNodesTest, AssignmentThroughDeepLocations) {
  const CScriptType cube = VectorOf(VectorOf(VectorOf(CScriptType(kKindInt))));
  CScriptVector plane;
  plane.PushBack(IntVector({1, 2}));
  CVariant planeValue;
  planeValue.SetVector(plane);
  CScriptVector outer;
  outer.PushBack(planeValue);
  outer.PushBack(planeValue);
  CVariant cubeValue;
  cubeValue.SetVector(outer);
  scope.Declare("m", cube, cubeValue);
  const CTestCodeBlock noneToInt({}, CScriptType(kKindInt));
  scope.functions.emplace("drop", CTestFunction{noneToInt, true, [this](const auto&) {
                                                  scope.ValueOf("m").GetVector()->Resize(1);
                                                  return MakeIntVariant(4);
                                                }});

  EXPECT_EQ(EvaluateText(scope, "$m[1][0][1] = 9").GetInt(), 9);
  EXPECT_EQ(scope.ValueOf("m").ToString(), "vector{vector{vector{1, 2}}, vector{vector{1, 9}}}");
  EXPECT_EQ(EvaluateText(scope, "$m[1][0][1] += 1").GetInt(), 10);
  EXPECT_THROW(EvaluateText(scope, "$m[1][0][0] = drop()"), CException_Operate);
  EXPECT_EQ(scope.ValueOf("m").ToString(), "vector{vector{vector{1, 2}}}");
}

// A built-in found when the call was compiled still gives way to a scope function of the same
// name declared afterwards.
TEST_F(ExpressionNodesTest, CompiledBuiltinCallsStillAskTheScopeFirst) {
  const CExpression call = Compile(scope, "abs(-1)");
  ASSERT_NE(call.GetRoot(), nullptr);
  CEvalContext context(&scope, &scope);
  CVariant result;
  EXPECT_EQ(context.Evaluate(result, call).GetInt(), 1);
  const CTestCodeBlock intToInt({CScriptType(kKindInt)}, CScriptType(kKindInt));
  scope.functions.emplace(
      "abs", CTestFunction{intToInt, false, [](const auto&) { return MakeIntVariant(42); }});
  EXPECT_EQ(context.Evaluate(result, call).GetInt(), 42);
  EXPECT_EQ(scope.calls, std::vector<std::string>{"abs"});
}

TEST_F(ExpressionNodesTest, ReportsConstancyAndSideEffects) {
  struct CFlagsCase {
    const char* text;
    bool constant;
    bool sideEffects;
  };
  constexpr CFlagsCase kCases[] = {
      {"1 + 2", true, false},         {"-1", true, false},
      {"$a", false, false},           {"$a + 1", false, false},
      {"$v[0]", false, false},        {"$v[$a++]", false, true},
      {"$a = 1", false, true},        {"$a++", false, true},
      {"f(1)", false, false},         {"g(1)", false, true},
      {"f(g(1))", false, true},       {"random(3)", false, false},
      {"srand(3)", false, true},      {"Operate(\"1\")", false, true},
      {"unknown()", false, false},    {"@Go()", true, false},
      {"@Go(a=1)", true, false},      {"@Go(a=$a)", false, false},
      {"@Go(a=g(1))", false, true},   {"{}", true, false},
      {"{1, 2}", true, false},        {"{$a}", false, false},
      {"$v.size()", false, true},     {"$t ? 1 : 2", false, false},
      {"$t ? g(1) : 2", false, true}, {"!true", true, false},
  };
  CEvalContext context(&scope, &scope);
  for (const CFlagsCase& c : kCases) {
    CExpressionParser parser(false);
    std::unique_ptr<CExprNode> tree(parser.ParseText(c.text));
    ASSERT_NE(tree, nullptr) << c.text;
    EXPECT_EQ(tree->IsConstant(), c.constant) << c.text;
    EXPECT_EQ(tree->HasSideEffects(context), c.sideEffects) << c.text;
  }
  CExpressionParser parser(false);
  std::unique_ptr<CExprNode> literal(parser.ParseText("12"));
  EXPECT_EQ(literal->GetNodeClass(), 1);
}

// Every operator code keeps its symbol and its evaluation (the codes are what a built tree
// stores), and a code outside the table prints as nothing and never resolves.
TEST_F(ExpressionNodesTest, OperatorCodesKeepTheirSymbolsAndEvaluations) {
  struct COperatorCase {
    int nodeClass;
    int code;
    const char* text;   // the text form with $n = 7 and the operands shown
    const char* value;  // the value's text form, with $n's value afterwards for writes
  };
  constexpr COperatorCase kCases[] = {
      {kBinaryNodeClass, 1, "(7+2)", "9"},
      {kBinaryNodeClass, 2, "(7-2)", "5"},
      {kBinaryNodeClass, 3, "(7*2)", "14"},
      {kBinaryNodeClass, 4, "(7/2)", "3"},
      {kBinaryNodeClass, 5, "(7==2)", "false"},
      {kBinaryNodeClass, 6, "(7!=2)", "true"},
      {kBinaryNodeClass, 7, "(7>2)", "true"},
      {kBinaryNodeClass, 8, "(7<2)", "false"},
      {kBinaryNodeClass, 9, "(7>=2)", "true"},
      {kBinaryNodeClass, 10, "(7<=2)", "false"},
      {kBinaryNodeClass, 11, "(true||false)", "true"},
      {kBinaryNodeClass, 12, "(true&&false)", "false"},
      {kUnaryNodeClass, 1, "(+7)", "7"},
      {kUnaryNodeClass, 2, "(-7)", "-7"},
      {kUnaryNodeClass, 3, "(!true)", "false"},
      {kAssignNodeClass, 1, "($n=2)", "2 2"},
      {kAssignNodeClass, 2, "($n+=2)", "9 9"},
      {kAssignNodeClass, 3, "($n-=2)", "5 5"},
      {kAssignNodeClass, 4, "($n*=2)", "14 14"},
      {kAssignNodeClass, 5, "($n/=2)", "3 3"},
      {kIncDecNodeClass, 1, "(++$n)", "8 8"},
      {kIncDecNodeClass, 2, "(--$n)", "6 6"},
      {kIncDecNodeClass, 3, "($n++)", "7 8"},
      {kIncDecNodeClass, 4, "($n--)", "7 6"},
  };
  const auto logical = [](int nodeClass, int code) {
    return nodeClass == kBinaryNodeClass && code >= 11;
  };
  const auto operand = [&](int nodeClass, int code, bool left) -> ExprNodePtr {
    if (logical(nodeClass, code)) return std::make_unique<CConstantNode>(MakeBoolVariant(left));
    if (nodeClass == kUnaryNodeClass && code == 3)
      return std::make_unique<CConstantNode>(MakeBoolVariant(true));
    if (left && (nodeClass == kAssignNodeClass || nodeClass == kIncDecNodeClass)) {
      return std::make_unique<CVariableNode>("n");
    }
    return std::make_unique<CConstantNode>(MakeIntVariant(left ? 7 : 2));
  };
  const auto build = [&](int nodeClass, int code) -> ExprNodePtr {
    switch (nodeClass) {
      case kBinaryNodeClass:
        return std::make_unique<CBinaryNode>(code, operand(nodeClass, code, true),
                                             operand(nodeClass, code, false));
      case kUnaryNodeClass:
        return std::make_unique<CUnaryNode>(code, operand(nodeClass, code, true));
      case kAssignNodeClass:
        return std::make_unique<CAssignNode>(code, operand(nodeClass, code, true),
                                             operand(nodeClass, code, false));
      default: return std::make_unique<CIncDecNode>(code, operand(nodeClass, code, true));
    }
  };
  CEvalContext context(&scope, &scope);
  for (const COperatorCase& c : kCases) {
    scope.Declare("n", MakeIntVariant(7));
    ExprNodePtr node = build(c.nodeClass, c.code);
    EXPECT_EQ(node->ToString(), c.text);
    node->Resolve(context);
    std::string value = node->Evaluate(context).GetValue().ToString();
    if (c.nodeClass == kAssignNodeClass || c.nodeClass == kIncDecNodeClass) {
      value += " " + scope.ValueOf("n").ToString();
    }
    EXPECT_EQ(value, c.value) << c.text;
  }
  constexpr std::pair<int, int> kOutside[] = {
      {kBinaryNodeClass, 0}, {kBinaryNodeClass, 13}, {kUnaryNodeClass, 0},  {kUnaryNodeClass, 4},
      {kAssignNodeClass, 0}, {kAssignNodeClass, 6},  {kIncDecNodeClass, 0}, {kIncDecNodeClass, 5}};
  for (const auto& [nodeClass, code] : kOutside) {
    ExprNodePtr node = build(nodeClass, code);
    EXPECT_EQ(node->ToString(), "") << nodeClass << " " << code;
    EXPECT_THROW(node->Resolve(context), CException_Operate) << nodeClass << " " << code;
    EXPECT_THROW(node->Evaluate(context), CException_Operate) << nodeClass << " " << code;
  }
}

// The int fast forms answer as the general evaluation does, over every comparison and update
// they claim and at the ends of the int range (updates wrap), and stand aside, changing nothing,
// where they leave the work to it: a name that finds a float, a variant or a variable declared
// variant at run time, a name not found, and the shapes they do not claim.
TEST_F(ExpressionNodesTest, IntFastFormsAnswerAsTheGeneralEvaluation) {
  CEvalContext context(&scope, &scope);
  const int kValues[] = {INT32_MIN, -8, -1, 0, 1, 6, 7, 8, INT32_MAX - 1, INT32_MAX};
  const auto declareBoth = [this](int value) {
    scope.Declare("n", MakeIntVariant(value));
    scope.Declare("m", MakeIntVariant(value));
  };
  declareBoth(0);
  for (const char* op : {"==", "!=", "<", "<=", ">", ">="}) {
    for (const int constant : {0, 7, INT32_MAX}) {
      const std::string text = std::string("$n ") + op + " " + std::to_string(constant);
      const CExpression expression = Compile(scope, text);
      const CIntTest test = expression.GetRoot()->GetIntTest();
      ASSERT_TRUE(test.Applies()) << text;
      scope.Declare("c", MakeIntVariant(constant));
      for (const int value : kValues) {
        declareBoth(value);
        const bool general = EvaluateText(scope, std::string("$m ") + op + " $c").GetBool();
        EXPECT_EQ(test.Test(context), general ? ETruth::kTrue : ETruth::kFalse)
            << text << " with " << value;
        EXPECT_EQ(EvaluateText(scope, text).GetBool(), general) << text << " with " << value;
      }
    }
  }
  // Each update written over the name X.
  for (const std::string update :
       {"++$X", "--$X", "$X++", "$X--", "$X += 7", "$X -= 7", "$X *= 7", "$X *= 2147483647"}) {
    const auto textOf = [&update](const char* name) {
      std::string text = update;
      text.replace(text.find('X'), 1, name);
      return text;
    };
    const CExpression expression = Compile(scope, textOf("n"));
    const CIntUpdate fast = expression.GetRoot()->GetIntUpdate();
    ASSERT_TRUE(fast.Applies()) << update;
    for (const int value : kValues) {
      declareBoth(value);
      EXPECT_TRUE(fast.Run(context));
      EvaluateText(scope, textOf("m"));
      EXPECT_EQ(scope.ValueOf("n").GetInt(), scope.ValueOf("m").GetInt())
          << update << " with " << value;
    }
  }

  // The name finds what the compiled tree did not expect: each form stands aside.
  // (The forms point into their trees, which the expressions keep.)
  const CExpression comparison = Compile(scope, "$n < 7");
  const CExpression increment = Compile(scope, "$n++");
  const CIntTest test = comparison.GetRoot()->GetIntTest();
  const CIntUpdate step = increment.GetRoot()->GetIntUpdate();
  const CVariable kFound[] = {
      CVariable(CScriptType(kKindFloat), MakeFloatVariant(2.5)),
      CVariable(CScriptType(kKindVariant), MakeFloatVariant(2.5)),
      CVariable(CScriptType(kKindInt), MakeFloatVariant(2.5)),
  };
  for (const CVariable& found : kFound) {
    scope.variables.SetVariable("n", found);
    EXPECT_EQ(test.Test(context), ETruth::kUndecided) << found.GetType().GetKind();
    EXPECT_FALSE(step.Run(context)) << found.GetType().GetKind();
    EXPECT_EQ(scope.ValueOf("n").GetFloat(), 2.5);
  }
  // Declared variant, holding an int: compared as the int, but stepped by the general operator.
  scope.variables.SetVariable("n", CVariable(CScriptType(kKindVariant), MakeIntVariant(3)));
  EXPECT_EQ(test.Test(context), ETruth::kTrue);
  EXPECT_FALSE(step.Run(context));
  EXPECT_EQ(scope.ValueOf("n").GetInt(), 3);
  CTestScope empty;
  CEvalContext emptyContext(&empty, &empty);
  EXPECT_EQ(test.Test(emptyContext), ETruth::kUndecided);
  EXPECT_FALSE(step.Run(emptyContext));

  declareBoth(1);
  for (const char* text : {"7 > $n", "$n < $a", "$n + 1 < 2", "$t == true", "$s == \"a\""}) {
    EXPECT_FALSE(Compile(scope, text).GetRoot()->GetIntTest().Applies()) << text;
  }
  for (const char* text : {"$n = 2", "$n /= 2", "$n += $a", "$v[0]++", "$p.x += 1", "$n + 1"}) {
    EXPECT_FALSE(Compile(scope, text).GetRoot()->GetIntUpdate().Applies()) << text;
  }
}

// Searched through one memo for a long run without declarations, the int tests and updates
// answer and change what they do with the general search, over random tests and updates of
// locals declared int (more names than the memo keeps at once, so names take each other's
// places), a local declared int holding a float, locals declared float and variant, a local
// hiding a module-level name, and module-level names. Over a lookup without locals the memo
// finds nothing and the forms answer in general.
TEST(IntLocalsMemoTest, IntFormsAnswerAsTheGeneralSearch) {
  CLocalsScope withMemo;
  CLocalsScope general;
  const auto declareLocal = [&](const std::string& name, const CScriptType& type,
                                const CVariant& value) {
    for (CLocalsScope* scope : {&withMemo, &general}) scope->DeclareLocal(name, type, value);
  };
  const auto declareGlobal = [&](const std::string& name, const CVariant& value) {
    for (CLocalsScope* scope : {&withMemo, &general}) scope->Declare(name, value);
  };
  std::vector<std::string> names;
  for (int i = 0; i < 9; ++i) {
    names.push_back("l" + std::to_string(i));
    declareLocal(names.back(), CScriptType(kKindInt), MakeIntVariant(i * 3 - 12));
  }
  declareLocal("intFloat", CScriptType(kKindInt), MakeFloatVariant(2.5));
  declareLocal("real", CScriptType(kKindFloat), MakeFloatVariant(1.5));
  declareLocal("any", CScriptType(kKindVariant), MakeIntVariant(4));
  declareGlobal("hidden", MakeIntVariant(100));
  declareLocal("hidden", CScriptType(kKindInt), MakeIntVariant(-3));
  declareGlobal("global", MakeIntVariant(INT32_MAX - 5));
  for (const char* name : {"intFloat", "real", "any", "hidden", "global"}) names.push_back(name);

  // Every form over every name, compiled where each name is an int: at run time the name finds
  // what it finds.
  CTestScope compiling;
  for (const std::string& name : names) compiling.Declare(name, MakeIntVariant(0));
  std::vector<CExpression> trees;
  std::vector<std::pair<CIntTest, std::string>> tests;
  std::vector<std::pair<CIntUpdate, std::string>> updates;
  for (const std::string& name : names) {
    for (const char* op : {"<", "<=", "==", "!=", ">", ">="}) {
      for (const int constant : {0, 4, 12, INT32_MAX}) {
        const std::string text = "$" + name + " " + op + " " + std::to_string(constant);
        trees.push_back(Compile(compiling, text));
        ASSERT_NE(trees.back().GetRoot(), nullptr) << text;
        tests.emplace_back(trees.back().GetRoot()->GetIntTest(), name);
        ASSERT_TRUE(tests.back().first.Applies()) << text;
      }
    }
    for (const char* op : {"++", "--", " += 3", " -= 7", " *= 3", " *= 2147483647"}) {
      trees.push_back(Compile(compiling, "$" + name + op));
      ASSERT_NE(trees.back().GetRoot(), nullptr) << name << op;
      updates.emplace_back(trees.back().GetRoot()->GetIntUpdate(), name);
      ASSERT_TRUE(updates.back().first.Applies()) << name << op;
    }
  }

  CEvalContext memoContext(&withMemo, &withMemo);
  CEvalContext generalContext(&general, &general);
  CLocalsMemo memo(memoContext.GetLocalVariables());
  std::mt19937 random(29);
  const auto valueOf = [](CLocalsScope& scope, const std::string& name) {
    return scope.FindVariable(name)->GetValue().ToString();
  };
  for (int step = 0; step < 4000; ++step) {
    if (random() % 2 == 0) {
      const auto& [test, name] = tests[random() % tests.size()];
      ASSERT_EQ(test.Test(memoContext, memo), test.Test(generalContext)) << name << " " << step;
    } else {
      const auto& [update, name] = updates[random() % updates.size()];
      ASSERT_EQ(update.Run(memoContext, memo), update.Run(generalContext)) << name << " " << step;
      ASSERT_EQ(valueOf(withMemo, name), valueOf(general, name)) << name << " " << step;
    }
  }
  for (const std::string& name : names) EXPECT_EQ(valueOf(withMemo, name), valueOf(general, name));
  EXPECT_EQ(general.variables.Find("hidden")->GetValue().GetInt(), 100);

  CTestScope noLocals;
  noLocals.Declare("l0", MakeIntVariant(6));
  CEvalContext noLocalsContext(&noLocals, &noLocals);
  CLocalsMemo nothing(noLocalsContext.GetLocalVariables());
  const auto& [test, name] = tests.front();
  ASSERT_EQ(name, "l0");
  EXPECT_EQ(test.Test(noLocalsContext, nothing), test.Test(noLocalsContext));
  EXPECT_EQ(test.Test(noLocalsContext, nothing), ETruth::kFalse);
  EXPECT_TRUE(updates.front().first.Run(noLocalsContext, nothing));
  EXPECT_EQ(noLocals.ValueOf("l0").GetInt(), 7);

  // A kept local that something else turns into a float is no int for the forms once the memo
  // forgets, and one turned back into an int is one again.
  CVariable& kept = *withMemo.FindVariable("l0");
  ASSERT_NE(tests.front().first.Test(memoContext, memo), ETruth::kUndecided);
  kept.GetValue() = MakeFloatVariant(0.5);
  memo.Forget();
  EXPECT_EQ(tests.front().first.Test(memoContext, memo), ETruth::kUndecided);
  EXPECT_FALSE(updates.front().first.Run(memoContext, memo));
  EXPECT_EQ(kept.GetValue().ToString(), MakeFloatVariant(0.5).ToString());
  kept.GetValue() = MakeIntVariant(5);
  memo.Forget();
  EXPECT_TRUE(updates.front().first.Run(memoContext, memo));
  EXPECT_EQ(kept.GetValue().GetInt(), 6);
}

// A memo kept from stretch to stretch (Refresh at each) keeps serving what it found while the
// stack keeps its shape, and finds again after every change of what a name finds: a local
// declared over a module-level name, a block closed, a frame opened (its own locals) and closed
// (the caller's again), a second declaration of another type in one block.
TEST(IntLocalsMemoTest, KeptMemoFollowsTheStacksShape) {
  CLocalsScope scope;
  scope.Declare("n", MakeIntVariant(100));
  CScopeStack& stack = *scope.GetLocalVariables();
  CEvalContext context(&scope, &scope);
  const CExpression tree = Compile(scope, "$n < 50");
  const CIntTest test = tree.GetRoot()->GetIntTest();
  ASSERT_TRUE(test.Applies());
  CLocalsMemo memo(&stack);
  // The memo's answer for $n after a refresh, beside the general search's.
  const auto answer = [&] {
    memo.Refresh();
    const ETruth kept = test.Test(context, memo);
    EXPECT_EQ(kept, test.Test(context)) << stack.GetShape();
    return kept;
  };
  EXPECT_EQ(answer(), ETruth::kFalse);
  stack.PushBlock(1);
  scope.DeclareLocal("n", CScriptType(kKindInt), MakeIntVariant(7));
  EXPECT_EQ(answer(), ETruth::kTrue);
  stack.FindVariable("n")->GetValue().SetInt(80);
  EXPECT_EQ(answer(), ETruth::kFalse);
  stack.PushFrame();
  EXPECT_EQ(answer(), ETruth::kFalse);  // the module's again
  stack.PushBlock(1);
  scope.DeclareLocal("n", CScriptType(kKindInt), MakeIntVariant(1));
  EXPECT_EQ(answer(), ETruth::kTrue);
  stack.PopFrame();
  EXPECT_EQ(answer(), ETruth::kFalse);  // the caller's local, 80
  stack.FindVariable("n")->GetValue().SetInt(3);
  EXPECT_EQ(answer(), ETruth::kTrue);
  scope.DeclareLocal("n", CScriptType(kKindFloat), MakeFloatVariant(1.0));
  EXPECT_EQ(answer(), ETruth::kUndecided);
  stack.PopBlocks(1);
  EXPECT_EQ(answer(), ETruth::kFalse);
}

// The int arithmetic forms ("+", "-", "*" on a variable and an int constant, and on any two
// operands that give plain ints) answer as the operator's general evaluation, wrapping at the
// ends of the int range, and hand over to it what they do not claim: a float or a variant
// holding a float (refused by the operator as before), a variant holding an int (combined as the
// int), a name not found (refused), and "+" of two strings.
TEST_F(ExpressionNodesTest, IntArithmeticFormsAnswerAsTheGeneralOperators) {
  CEvalContext context(&scope, &scope);
  const int kValues[] = {INT32_MIN, -7, -1, 0, 1, 7, INT32_MAX};
  for (const int code : {kBinaryAdd, kBinarySubtract, kBinaryMultiply}) {
    const CBinaryOperator& row = *FindBinaryOperator(code);
    for (const int constant : kValues) {
      scope.Declare("n", MakeIntVariant(0));
      scope.Declare("c", MakeIntVariant(constant));
      // The constant is written as an int literal; INT32_MIN has none, so it is the variable's.
      const std::string right = constant == INT32_MIN ? "$c" : std::to_string(constant);
      const std::string text = std::string("$n ") + row.symbol + " " + right;
      const CExpression withConstant = Compile(scope, text);
      const CExpression withVariables = Compile(scope, std::string("$n ") + row.symbol + " $c");
      for (const int value : kValues) {
        scope.Declare("n", MakeIntVariant(value));
        CVariant general;
        row.evaluate(MakeIntVariant(value), MakeIntVariant(constant), general);
        for (const CExpression* expression : {&withConstant, &withVariables}) {
          const CVariant result = context.Evaluate(*expression);
          ASSERT_EQ(result.GetKind(), kKindInt) << text;
          EXPECT_EQ(result.GetInt(), general.GetInt()) << text << " with " << value;
        }
      }
    }
  }

  // The names find what the compiled trees did not expect.
  scope.Declare("n", MakeIntVariant(5));
  const CExpression sum = Compile(scope, "$n + 2");
  const CExpression both = Compile(scope, "$n - $a");
  scope.variables.SetVariable("n", CVariable(CScriptType(kKindVariant), MakeIntVariant(40)));
  EXPECT_EQ(context.Evaluate(sum).GetInt(), 42);
  EXPECT_EQ(context.Evaluate(both).GetInt(), 39);
  const CVariable kRefused[] = {
      CVariable(CScriptType(kKindFloat), MakeFloatVariant(2.5)),
      CVariable(CScriptType(kKindVariant), MakeFloatVariant(2.5)),
  };
  for (const CVariable& found : kRefused) {
    scope.variables.SetVariable("n", found);
    EXPECT_THROW(context.Evaluate(sum), CException_Variant) << found.GetType().GetKind();
    EXPECT_THROW(context.Evaluate(both), CException_Variant) << found.GetType().GetKind();
  }
  CTestScope empty;
  CEvalContext emptyContext(&empty, &empty);
  EXPECT_THROW(emptyContext.Evaluate(sum), CException_Operate);
  EXPECT_EQ(EvaluateText(scope, "$s + \"d\"").GetString(), "abcd");
  EXPECT_EQ(EvaluateText(scope, "2.5 * 2.0").GetFloat(), 5.0);
}

// What an operator gives for two ints, as its general evaluation does: the value, or the kind of
// failure (a zero divisor is refused before the operator runs).
struct CIntOutcome {
  CVariant value;
  bool refusedByOperate = false;
  bool refusedByVariant = false;
};
CIntOutcome GeneralOutcome(const CBinaryOperator& row, const CVariant& left,
                           const CVariant& right) {
  CIntOutcome outcome;
  if (row.divides && right.GetKind() == kKindInt && right.GetInt() == 0) {
    outcome.refusedByOperate = true;
    return outcome;
  }
  try {
    row.evaluate(left, right, outcome.value);
  } catch (const CException_Variant&) {
    outcome.refusedByVariant = true;
  }
  return outcome;
}

// Values a caller's scratch may hold when an expression is evaluated into it.
std::vector<CVariant> ScratchContents(CTestScope& scope) {
  return {CVariant(),        MakeIntVariant(-5), MakeStringVariant("left over"),
          IntVector({7, 8}), scope.ValueOf("p"), EvaluateText(scope, "@Go(x=1)")};
}

// A binary operator whose left operand gives a value of its own (a call, another operator)
// evaluates it in the caller's scratch and keeps a plain int of it as a number while the right
// side runs: over every operator and the ends of the int range, and whatever the scratch held
// before, the result is the operator's general evaluation, refusals included.
TEST_F(ExpressionNodesTest, OperatorsOnValuesOfTheirOwnAnswerAsTheGeneralEvaluation) {
  CEvalContext context(&scope, &scope);
  const int kValues[] = {INT32_MIN, -7, -1, 0, 1, 7, INT32_MAX};
  // Every operator that takes ints ("&&" and "||" take bools).
  for (int code = kBinaryAdd; code <= kBinaryLessOrEqual; ++code) {
    const CBinaryOperator& row = *FindBinaryOperator(code);
    scope.Declare("x", MakeIntVariant(0));
    scope.Declare("y", MakeIntVariant(1));
    const std::string op = row.symbol;
    const CExpression kShapes[] = {
        Compile(scope, "($x + $zero) " + op + " ($y + $zero)"),  // two operators
        Compile(scope, "-(-$x) " + op + " $y"),                  // an operator, then a variable
        Compile(scope, "f($x) " + op + " f($y)"),                // two calls
    };
    for (const int x : kValues) {
      for (const int y : kValues) {
        scope.Declare("x", MakeIntVariant(x));
        scope.Declare("y", MakeIntVariant(y));
        const CIntOutcome expected = GeneralOutcome(row, MakeIntVariant(x), MakeIntVariant(y));
        const std::string pair = op + " " + std::to_string(x) + " " + std::to_string(y);
        for (CVariant scratch : ScratchContents(scope)) {
          for (const CExpression& expression : kShapes) {
            ASSERT_NE(expression.GetRoot(), nullptr) << op;
            if (expected.refusedByOperate) {
              EXPECT_THROW(context.EvaluateValue(expression, scratch), CException_Operate) << pair;
            } else if (expected.refusedByVariant) {
              EXPECT_THROW(context.EvaluateValue(expression, scratch), CException_Variant) << pair;
            } else {
              const CVariant& result = context.EvaluateValue(expression, scratch);
              EXPECT_TRUE(result.Equals(expected.value)) << pair << ": " << result.ToString();
            }
          }
        }
      }
    }
  }

  // An int left meeting a right operand that is no longer an int at run time: the general
  // operator decides, a zero divisor first.
  scope.Declare("n", MakeIntVariant(1));
  const CExpression sum = Compile(scope, "f(1) + $n");
  const CExpression quotient = Compile(scope, "f(1) / $n");
  const CExpression equal = Compile(scope, "f(1) == $n");
  struct CMismatch {
    CVariable found;
    int sum;  // 0: refused by the operator
    bool zeroDivisor;
  };
  const CMismatch kMismatches[] = {
      {CVariable(CScriptType(kKindVariant), MakeIntVariant(40)), 41, false},
      {CVariable(CScriptType(kKindVariant), MakeFloatVariant(2.5)), 0, false},
      {CVariable(CScriptType(kKindVariant), MakeFloatVariant(0.0)), 0, true},
      {CVariable(CScriptType(kKindVariant), MakeStringVariant("1")), 0, false},
  };
  for (const CMismatch& mismatch : kMismatches) {
    scope.variables.SetVariable("n", mismatch.found);
    const std::string found = mismatch.found.GetValue().ToString();
    for (CVariant scratch : ScratchContents(scope)) {
      if (mismatch.sum != 0) {
        EXPECT_EQ(context.EvaluateValue(sum, scratch).GetInt(), mismatch.sum) << found;
        EXPECT_FALSE(context.EvaluateValue(equal, scratch).GetBool()) << found;
      } else {
        EXPECT_THROW(context.EvaluateValue(sum, scratch), CException_Variant) << found;
        EXPECT_THROW(context.EvaluateValue(equal, scratch), CException_Variant) << found;
      }
      if (mismatch.zeroDivisor) {
        EXPECT_THROW(context.EvaluateValue(quotient, scratch), CException_Operate) << found;
      }
    }
  }
}

// A left operand of its own that is not an int (a string, a command) keeps its value while the
// right side uses the caller's scratch; a constant or storage the right side leaves alone is read
// in place; whatever the scratch held before.
TEST_F(ExpressionNodesTest, OperatorsKeepOtherLeftValuesOfTheirOwnAcrossTheRightSide) {
  const CTestCodeBlock noneToString({}, CScriptType(kKindString));
  scope.functions.emplace("text", CTestFunction{noneToString, false, [](const auto&) {
                                                  return MakeStringVariant("a long text, kept");
                                                }});
  struct CCase {
    const char* text;
    const char* result;
  };
  constexpr CCase kCases[] = {
      {"text() + $s", "\"a long text, keptabc\""},
      {"(text() + \"!\") + text()", "\"a long text, kept!a long text, kept\""},
      {"\"<\" + text()", "\"<a long text, kept\""},
      {"@Go(x=1) == @Go(x=f(1))", "true"},
      {"@Go(x=1) != @Go(x=f(2))", "true"},
      {"$v[1] * 2", "40"},
      {"($t ? $a : $b) + 10", "11"},
      {"($t ? text() : $s) + \".\"", "\"a long text, kept.\""},
  };
  CEvalContext context(&scope, &scope);
  for (const CCase& c : kCases) {
    const CExpression expression = Compile(scope, c.text);
    ASSERT_NE(expression.GetRoot(), nullptr) << c.text;
    for (CVariant scratch : ScratchContents(scope)) {
      EXPECT_EQ(context.EvaluateValue(expression, scratch).ToString(), c.result) << c.text;
    }
  }
}

// A call takes the values of any number of arguments (up to four in place, more on the heap),
// computes an argument of int arithmetic on a variable by its fast form exactly as the general
// evaluation does (wrapping, and standing aside for a variant, a float or a missing name), and
// is not made when an argument is empty; whatever the caller's scratch held before.
TEST_F(ExpressionNodesTest, CallsOfAnyArgumentCountTakeTheirValues) {
  const CScriptType any(kKindVariant);
  for (size_t count = 0; count <= 6; ++count) {
    scope.functions.emplace(
        "digits" + std::to_string(count),
        CTestFunction{CTestCodeBlock(std::vector<CScriptType>(count, any), CScriptType(kKindInt)),
                      false, [](const auto& args) {
                        int number = 0;
                        for (const CVariant& arg : args) number = number * 10 + arg.GetInt();
                        return MakeIntVariant(number);
                      }});
  }
  // The arguments in turn: an int form, a constant, a call, another int form, a variable, an
  // operator on two variables.
  const char* kArguments[] = {"$a + 1", "3", "f(4)", "$b * 3", "$a", "$a + $b"};
  CEvalContext context(&scope, &scope);
  for (size_t count = 0; count <= 6; ++count) {
    std::string arguments;
    std::string withEmpty;
    int expected = 0;
    for (size_t i = 0; i < count; ++i) {
      const std::string separator = i == 0 ? "" : ", ";
      arguments += separator + kArguments[i];
      withEmpty += separator + (i + 1 == count ? "nothing()" : kArguments[i]);
      expected = expected * 10 + EvaluateText(scope, kArguments[i]).GetInt();
    }
    const std::string name = "digits" + std::to_string(count);
    const CExpression call = Compile(scope, name + "(" + arguments + ")");
    for (CVariant scratch : ScratchContents(scope)) {
      EXPECT_EQ(context.EvaluateValue(call, scratch).GetInt(), expected) << count;
    }
    if (count == 0) continue;
    const CExpression empty = Compile(scope, name + "(" + withEmpty + ")");
    scope.calls.clear();
    for (CVariant scratch : ScratchContents(scope)) {
      EXPECT_EQ(context.EvaluateValue(empty, scratch).GetKind(), kKindUnknown) << count;
    }
    EXPECT_EQ(std::count(scope.calls.begin(), scope.calls.end(), "nothing"),
              std::ssize(ScratchContents(scope)))
        << count;
    EXPECT_EQ(std::count(scope.calls.begin(), scope.calls.end(), name), 0) << count;
  }

  scope.Declare("n", MakeIntVariant(0));
  const CExpression scriptCall = Compile(scope, "f($n - 1)");
  const CExpression builtinCall = Compile(scope, "abs($n * 2)");
  for (const int value : {INT32_MIN, -1, 0, 1, INT32_MAX}) {
    scope.Declare("n", MakeIntVariant(value));
    scope.Declare("m", MakeIntVariant(value));
    for (CVariant scratch : ScratchContents(scope)) {
      EXPECT_EQ(context.EvaluateValue(scriptCall, scratch).GetInt(),
                EvaluateText(scope, "$m - 1").GetInt())
          << value;
      EXPECT_EQ(context.EvaluateValue(builtinCall, scratch).GetInt(),
                EvaluateText(scope, "abs($m * 2)").GetInt())
          << value;
    }
  }
  scope.variables.SetVariable("n", CVariable(CScriptType(kKindVariant), MakeIntVariant(40)));
  EXPECT_EQ(context.Evaluate(scriptCall).GetInt(), 39);
  scope.variables.SetVariable("n", CVariable(CScriptType(kKindVariant), MakeFloatVariant(2.5)));
  EXPECT_THROW(context.Evaluate(scriptCall), CException_Variant);
  CTestScope empty;
  CEvalContext emptyContext(&empty, &empty);
  EXPECT_THROW(emptyContext.Evaluate(scriptCall), CException_Operate);
}

// Without hosts a context still reaches the built-ins and refuses everything else.
TEST(EvalContextTest, WorksWithoutHosts) {
  platform::headless::InstallHeadless();
  CEvalContext context(nullptr, nullptr);
  CExpression expression;
  context.CompileExpressionText(expression, "abs(-3) + 1", 0);
  ASSERT_NE(expression.GetRoot(), nullptr);
  CVariant result;
  EXPECT_EQ(context.Evaluate(result, expression).GetInt(), 4);
  EXPECT_EQ(context.FindVariable("a"), nullptr);
  EXPECT_EQ(context.FindStruct("Point"), nullptr);
  CVariant out;
  EXPECT_THROW(context.CallMethod(out, nullptr, "Point", CFunctionCall("len")), CException_Operate);
  EXPECT_THROW(context.CallFunction(out, CFunctionCall("nope")), CException_Operate);
  CScriptType type;
  EXPECT_THROW(context.GetFunctionResultType(type, "nope", {}), CException_Operate);
  bool sideEffects = true;
  EXPECT_FALSE(context.HasSideEffects("nope", &sideEffects));
  EXPECT_TRUE(sideEffects);
}

// A scope's own function hides the built-in of the same name, on every path a call takes: on
// argument values, and on plain ints computed by their int forms (where the built-in has an int
// form of its own).
TEST_F(ExpressionNodesTest, ScopeFunctionsShadowBuiltins) {
  const CTestCodeBlock intToInt({CScriptType(kKindInt)}, CScriptType(kKindInt));
  scope.functions.emplace(
      "abs", CTestFunction{intToInt, true, [](const auto&) { return MakeIntVariant(42); }});
  scope.Declare("n", MakeIntVariant(-5));
  for (const char* text : {"abs(-1)", "abs($n)", "abs($n - 1)", "abs($n * 2)"}) {
    EXPECT_EQ(EvaluateText(scope, text).GetInt(), 42) << text;
  }
  CEvalContext context(&scope, &scope);
  bool sideEffects = false;
  EXPECT_TRUE(context.HasSideEffects("abs", &sideEffects));
  EXPECT_TRUE(sideEffects);
}

// A lookup that counts its changes when given a thread count (as a stage's scope does), and keeps
// the counts of the function it is said to have found at a call site.
class CCountingLookup : public CFunctionLookup {
 public:
  explicit CCountingLookup(const uint64_t* threadChange) {
    if (threadChange != nullptr) CountChanges(nullptr, threadChange);
  }
  void KeepFound(CCallTarget& target, const CFunctionSignature& function, const unsigned* stamp) {
    target.Keep(nullptr, nullptr, *stamp, &function);
    KeepCounts(target, stamp);
  }
  bool IsFunction(const std::string&) override { return false; }
  CScriptType& GetFunctionType(CScriptType& result, const std::string&,
                               const std::vector<CScriptType>&) override {
    return result;
  }
  bool QuerySideEffects(const std::string&, bool*) override { return false; }
  CVariant& CallFunction(CVariant& result, const CFunctionCall&) override { return result; }
  CVariant& CallMethod(CVariant& result, CVariableMap*, const std::string&,
                       const CFunctionCall&) override {
    return result;
  }
};

// Nodes made while an arena is in use come from it and hold it: the arena's handle may go first,
// and a kept tree still evaluates from its blocks, which go with its last node (the leak checker
// reports them otherwise). Nodes made with no arena in use come from the heap.
TEST_F(ExpressionNodesTest, ArenaNodesHoldTheirArena) {
  CExprNodeArenaRef arena = CExprNodeArenaRef::Make();
  CExpression kept;
  size_t keptNodes = 0;
  {
    const CExprNodeArena::CUse use(arena.Get());
    kept = Compile(scope, "$a + $b * 3");
    keptNodes = arena->GetLiveNodeCount();
    EXPECT_GE(keptNodes, 3u);
    const CExpression dropped = Compile(scope, "f($a) - 1");
    EXPECT_GT(arena->GetLiveNodeCount(), keptNodes);
  }
  EXPECT_EQ(arena->GetLiveNodeCount(), keptNodes);
  const CExpression onTheHeap = Compile(scope, "$a - 1");
  EXPECT_EQ(arena->GetLiveNodeCount(), keptNodes);
  EXPECT_EQ(scope.Evaluate(onTheHeap).GetInt(), 0);

  const CExprNodeArena* blocks = arena.Get();
  arena = CExprNodeArenaRef();
  EXPECT_EQ(blocks->GetLiveNodeCount(), keptNodes);
  EXPECT_EQ(scope.Evaluate(kept).GetInt(), 7);
  const CExpression copy = kept;
  kept = CExpression();
  EXPECT_EQ(scope.Evaluate(copy).GetInt(), 7);
}

// A call site keeps the lookup that found its function by address; a lookup that ended leaves that
// address to the next one, which has kept nothing yet (counting or not) and must not run the
// ended lookup's function nor read counters it does not have.
TEST(CallTargetTest, ALookupInAnEndedLookupsPlaceFindsNothingKept) {
  const CTestCodeBlock function({}, CScriptType(kKindInt));
  const uint64_t threadChange = NextLookupChange();
  const unsigned stamp = 7;
  for (const bool counting : {true, false}) {
    alignas(CCountingLookup) unsigned char place[sizeof(CCountingLookup)];
    CCallTarget target;
    auto* first = new (place) CCountingLookup(&threadChange);
    first->KeepFound(target, function, &stamp);
    EXPECT_EQ(first->FindUnchanged(target), &function);
    first->~CCountingLookup();
    auto* next = new (place) CCountingLookup(counting ? &threadChange : nullptr);
    EXPECT_EQ(next->FindUnchanged(target), nullptr) << counting;
    next->~CCountingLookup();
  }
}

}  // namespace
