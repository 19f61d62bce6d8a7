// The expression parser: precedence and chaining, literals, syntax errors with their report
// lines, the compile entry points and the shared expression handle.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "expression_test_scope.h"
#include "foundation/text_encoding.h"
#include "platform/headless/headless_platform.h"
#include "script/values/expression_parser.h"
#include "script/values/operator_table.h"
#include "script/values/tokenizer.h"

namespace {

using namespace expression_test;

struct CParseCase {
  const char* text;
  const char* tree;  // the text form of the parsed tree
  int status;
};

// The tree shows the grouping: every operator node prints with its parentheses.
constexpr CParseCase kParseCases[] = {
    {"1 + 2 * 3", "(1+(2*3))", 0},
    {"8 - 3 - 2", "((8-3)-2)", 0},
    {"$a = $b = 1", "($a=($b=1))", 0},
    {"$a += $b -= 2", "($a+=($b-=2))", 0},
    {"-2 * 3", "((-2)*3)", 0},
    {"!$a == $b", "((!$a)==$b)", 0},
    {"!!$f", "(!(!$f))", 0},
    {"!-$x", "(!(-$x))", 0},
    {"++$a++", "(++($a++))", 0},
    {"--$a", "(--$a)", 0},
    {"$a-- * 2", "(($a--)*2)", 0},
    {"$a || $b && $c", "($a||($b&&$c))", 0},
    {"$a == 1 && $b != 2 || $c", "((($a==1)&&($b!=2))||$c)", 0},
    {"1 + 2 <= 3 * 4", "((1+2)<=(3*4))", 0},
    {"$a < $b < $c", "($a<$b)", 2},
    {"$a < $b + 1 < 2", "($a<($b+1))", 2},
    {"$a && $b < $c < $d", "($a&&($b<$c))", 2},
    {"$a < $b && $c < $d < $e", "(($a<$b)&&($c<$d))", 2},
    {"$a < $b || $c && $d < $e", "(($a<$b)||($c&&($d<$e)))", 0},
    {"$a && $b || $c && $d", "(($a&&$b)||($c&&$d))", 0},
    {"1 * 2 + 3 < 4 - 5 / 6 && 7", "((((1*2)+3)<(4-(5/6)))&&7)", 0},
    {"$c ? 1 : $d ? 2 : 3", "($c?1:$d)", 2},
    {"$c ? 1 : ($d ? 2 : 3)", "($c?1:($d?2:3))", 0},
    {"$c ? $a : $b = 5", "(($c?$a:$b)=5)", 0},
    {"$a.b.c", "$a.b.c", 0},
    {"$v[1][2]", "$v[1][2]", 0},
    {"$o.m(1).n", "$o.m(1).n", 0},
    {"$o.m(1, $x + 1)", "$o.m(1,($x+1))", 0},
    {"f(1)(2)", "f(1)", 2},
    {"f()", "f()", 0},
    {"$o.m()", "$o.m()", 0},
    {"@Go()", "@Go()", 0},
    {"{}", "{}", 0},
    {"{1, 2.5, \"x\"}", "{1,2.5,\"x\"}", 0},
    {"@Go(z=1, a=2)", "@Go(a=2,z=1)", 0},
    {"@Go(x = $a + 1)", "@Go(x=($a+1))", 0},
    {"RGB(1, 2, 3)", "RGB(1,2,3)", 0},
    {"true", "true", 0},
    {"false", "false", 0},
    {"red", "RGBA(255,0,0,255)", 0},
    {"clear", "RGBA(0,0,0,0)", 0},
    {"#F80", "RGBA(240,128,0,255)", 0},
    {"#00FF0080", "RGBA(0,255,0,128)", 0},
    {"50%", "50.0%", 0},
    {"50 % 2", "50.0%", 2},
    {"1.5", "1.5", 0},
    {"1 . 5", "1.5", 0},
    {"2.25%", "2.25%", 0},
    {"\"abc\"", "\"abc\"", 0},
    {"(((1)))", "1", 0},
    {"1 /* note */ + // rest\r\n 2", "(1+2)", 0},
};

TEST(ExpressionParserTest, BuildsTreesByPrecedenceAndChaining) {
  platform::headless::InstallHeadless();
  for (const CParseCase& c : kParseCases) {
    CExpressionParser parser(false);
    std::unique_ptr<CExprNode> tree(parser.ParseText(c.text));
    ASSERT_NE(tree, nullptr) << c.text;
    EXPECT_EQ(tree->ToString(), c.tree) << c.text;
    EXPECT_EQ(parser.GetStatus(), c.status) << c.text;
    const std::string expectedText =
        c.status == 2 ? ShiftJisFromUtf8("式を完全に解析できませんでした") : "";
    EXPECT_EQ(parser.GetErrorText(), expectedText) << c.text;
  }
}

struct CSyntaxErrorCase {
  const char* text;
  int fileId;  // 20604 the parser, 20521 the literal reader
  int line;
};

constexpr CSyntaxErrorCase kSyntaxErrors[] = {
    {"1 + `", 20604, 141},    {"$c ? 1", 20604, 203},   {"$a.", 20604, 474},
    {"$a.1", 20604, 474},     {"$o.m(1", 20604, 498},   {"$o.m(1;", 20604, 502},
    {"$v[1", 20604, 536},     {"(1", 20604, 568},       {"$", 20604, 635},
    {"$1", 20604, 635},       {"foo", 20604, 652},      {"RGB", 20604, 652},
    {"f(1", 20604, 665},      {"f(1;", 20604, 669},     {"@", 20604, 690},
    {"@Go", 20604, 697},      {"@Go(1)", 20604, 712},   {"@Go(a=1, a=2)", 20604, 717},
    {"@Go(a 1)", 20604, 722}, {"@Go(a=1;", 20604, 740}, {"{1;", 20604, 779},
    {"{1", 20604, 779},       {"f(1,)", 20521, 350},    {"{1,}", 20521, 350},
    {"1 +", 20521, 350},      {"'x'", 20521, 33},       {"\"a\r\nb\"", 20521, 20},
    {"\"open", 20604, 141},   {"05", 20521, 301},       {"1.", 20521, 312},
    {"1.x", 20521, 312},      {"#12345", 20521, 213},   {"#GG0", 20521, 125},
    {"# +", 20521, 117},
};

TEST(ExpressionParserTest, ReportsEachSyntaxErrorWithItsLine) {
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  for (const CSyntaxErrorCase& c : kSyntaxErrors) {
    headless.messageBoxes.Clear();
    CExpressionParser parser(false);
    EXPECT_EQ(parser.ParseText(c.text), nullptr) << c.text;
    EXPECT_EQ(parser.GetStatus(), 3) << c.text;
    EXPECT_EQ(parser.GetErrorText(), "") << c.text;
    const auto boxes = headless.messageBoxes.Shown();
    ASSERT_FALSE(boxes.empty()) << c.text;
    EXPECT_EQ(boxes.back().caption, "Velmora! - Sintax Error") << c.text;
    const std::string codeLine =
        "-" + std::to_string(c.fileId) + "-" + std::to_string(c.line) + " ";
    EXPECT_NE(boxes.back().text.find(codeLine), std::string::npos)
        << c.text << ": " << boxes.back().text;
  }
}

// Each row of the operator tables is found by its symbol's number, at its own place: a symbol
// with several meanings ("-", "++") carries each of them, and no operator means nothing.
TEST(ExpressionParserTest, OperatorMeaningsByNumber) {
  const auto meanings = [](const char* symbol) {
    const int number = COperatorTable::NumberOf(symbol);
    EXPECT_NE(number, 0) << symbol;
    return MeaningsOfOperator(number);
  };
  for (int code = 1; FindBinaryOperator(code) != nullptr; ++code)
    EXPECT_EQ(meanings(FindBinaryOperator(code)->symbol).binary, FindBinaryOperator(code));
  for (int code = 1; FindUnaryOperator(code) != nullptr; ++code)
    EXPECT_EQ(meanings(FindUnaryOperator(code)->symbol).unary, FindUnaryOperator(code));
  for (int code = 1; FindAssignOperator(code) != nullptr; ++code)
    EXPECT_EQ(meanings(FindAssignOperator(code)->symbol).assign, FindAssignOperator(code));
  for (int code = 1; FindIncDecOperator(code) != nullptr; ++code) {
    const CIncDecOperator* row = FindIncDecOperator(code);
    const COperatorMeanings found = meanings(row->symbol);
    EXPECT_EQ(row->level == EOperatorLevel::kPrefix ? found.prefix : found.postfix, row);
  }
  const COperatorMeanings minus = meanings("-");
  EXPECT_EQ(minus.binary->code, kBinarySubtract);
  EXPECT_EQ(minus.unary->code, kUnaryNegate);
  EXPECT_EQ(minus.assign, nullptr);
  for (const int number : {0, COperatorTable::NumberOf("("), COperatorTable::kCount + 1}) {
    const COperatorMeanings& none = MeaningsOfOperator(number);
    EXPECT_TRUE(none.binary == nullptr && none.unary == nullptr && none.assign == nullptr &&
                none.prefix == nullptr && none.postfix == nullptr)
        << number;
  }
}

TEST(ExpressionParserTest, EmptyTextThrowsToTheCaller) {
  platform::headless::InstallHeadless();
  CExpressionParser parser(false);
  EXPECT_THROW(parser.ParseText(""), CException_Internal);
  CTestScope scope;
  CEvalContext context(&scope, &scope);
  CExpression expression;
  EXPECT_THROW(context.CompileExpressionText(expression, "", 0), CException_Internal);
}

// Nesting that would exhaust the stack while parsing, resolving or deleting is a syntax error
// whose box says why: too deep for parentheses and prefixes, too long or too deep for a flat sum,
// whose tree is as deep as it is long. Each bound is what its words say: 256 levels of
// parentheses or prefixes and a sum of 513 terms (512 operations, each inside the next) stay
// inside, one level or one term more is refused.
TEST(ExpressionParserTest, RefusesNestingBeyondItsBounds) {
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  const auto sumOf = [](int terms) {
    std::string sum = "1";
    for (int i = 1; i < terms; ++i) sum += "+1";
    return sum;
  };
  const auto parenthesized = [](int levels) {
    return std::string(static_cast<size_t>(levels), '(') + "1" +
           std::string(static_cast<size_t>(levels), ')');
  };
  // Apart, so that no two of them read as a decrement.
  const auto negated = [](int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "- ";
    return text + "1";
  };
  const std::string tooDeep =
      "\nexpression too deep: more than 256 levels of parentheses, prefixes and right-hand "
      "sides\n";
  const std::string tooLong =
      "\nexpression too long or too deep: more than 512 operations one inside another\n";
  const struct {
    std::string text;
    const std::string& detail;
  } kCases[] = {
      {parenthesized(257), tooDeep}, {parenthesized(5000), tooDeep}, {negated(257), tooDeep},
      {negated(5000), tooDeep},      {sumOf(514), tooLong},          {sumOf(1000), tooLong},
      {sumOf(5000), tooLong},
  };
  for (const auto& c : kCases) {
    headless.messageBoxes.Clear();
    CExpressionParser parser(false);
    EXPECT_EQ(parser.ParseText(c.text), nullptr) << c.text.size();
    EXPECT_EQ(parser.GetStatus(), 3);
    const auto boxes = headless.messageBoxes.Shown();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, "Velmora! - Sintax Error");
    EXPECT_NE(boxes.back().text.find("-20604-800 "), std::string::npos) << boxes.back().text;
    EXPECT_NE(boxes.back().text.find(c.detail), std::string::npos) << boxes.back().text;
  }
  headless.messageBoxes.Clear();
  for (const std::string& text :
       {parenthesized(100), parenthesized(256), negated(256), sumOf(500), sumOf(513)}) {
    CExpressionParser parser(false);
    std::unique_ptr<CExprNode> tree(parser.ParseText(text));
    EXPECT_NE(tree, nullptr) << text.size();
  }
  EXPECT_TRUE(headless.messageBoxes.Shown().empty());
}

TEST(ExpressionParserTest, CompileTextRefusesLeftoverTokens) {
  CTestScope scope;
  scope.Declare("a", MakeIntVariant(1));
  scope.Declare("b", MakeIntVariant(2));
  scope.Declare("c", MakeIntVariant(3));
  std::string error;
  const CExpression expression = Compile(scope, "$a < $b < $c", &error);
  EXPECT_EQ(expression.GetRoot(), nullptr);
  EXPECT_EQ(expression.GetResultType().GetKind(), kKindUnknown);
  EXPECT_EQ(error, ShiftJisFromUtf8("式を完全に解析できませんでした") + "\n$a < $b < $c");
}

// The compiler reads an expression in the middle of a statement and goes on after it.
TEST(ExpressionParserTest, CompileFromSourceStopsBeforeTheNextToken) {
  CTestScope scope;
  const std::string text = "1 + 2; next";
  COperatorTable operators;
  CTokenizer tokenizer(text, true);
  tokenizer.SetOperatorTable(operators);
  CEvalContext context(&scope, &scope);
  CExpression expression;
  context.CompileExpression(expression, tokenizer, 0);
  ASSERT_NE(expression.GetRoot(), nullptr);
  EXPECT_EQ(expression.GetRoot()->ToString(), "(1+2)");
  EXPECT_EQ(context.GetErrorText(), ShiftJisFromUtf8("式を完全に解析できませんでした"));
  std::string token;
  EXPECT_EQ(tokenizer.NextToken(token), kTokenOperator);
  EXPECT_EQ(token, ";");
  EXPECT_EQ(tokenizer.NextToken(token), kTokenIdentifier);
  EXPECT_EQ(token, "next");
}

// One context compiling expression after expression from a source reports each one's own
// outcome: left-over tokens, a failed resolution, a complete parse, a syntax error.
TEST(ExpressionParserTest, EachCompileFromSourceReportsItsOwnErrorText) {
  CTestScope scope;
  const std::string incomplete = ShiftJisFromUtf8("式を完全に解析できませんでした");
  // error: the text expected, or null for a syntax error's own (no text about left-over tokens).
  const struct {
    const char* text;
    bool compiled;
    const char* error;
  } kSteps[] = {
      {"1 + 2;", true, incomplete.c_str()}, {"$missing * 2;", false, "($missing*2)\n"},
      {"3;", true, incomplete.c_str()},     {"(5", false, nullptr},
      {"6;", true, incomplete.c_str()},     {"7", true, ""},
  };
  CEvalContext context(&scope, &scope);
  for (const auto& step : kSteps) {
    const std::string text = step.text;
    CTokenizer tokenizer(text, true);
    CExpression expression;
    context.CompileExpression(expression, tokenizer, 0);
    EXPECT_EQ(expression.GetRoot() != nullptr, step.compiled) << text;
    if (step.error == nullptr) {
      EXPECT_NE(context.GetErrorText(), incomplete) << text;
    } else {
      EXPECT_EQ(context.GetErrorText(), step.error) << text;
    }
  }
}

TEST(ExpressionParserTest, FailedResolutionRecordsTreeTextAndMessage) {
  CTestScope scope;
  std::string error;
  const CExpression expression = Compile(scope, "1 + 2.0", &error);
  EXPECT_EQ(expression.GetRoot(), nullptr);
  EXPECT_EQ(error, "(1+2.0)\n");
  Compile(scope, "$missing * 2", &error);
  EXPECT_EQ(error, "($missing*2)\n");
}

TEST(ExpressionParserTest, CopiesShareTheTreeUntilTheLastGoes) {
  CTestScope scope;
  CExpression first = Compile(scope, "1 + 2");
  ASSERT_NE(first.GetRoot(), nullptr);
  EXPECT_EQ(first.GetResultType().GetKind(), kKindInt);
  EXPECT_TRUE(first.IsConstant());
  CExprNode* root = first.GetRoot();
  {
    CExpression second(first);
    CExpression third;
    third = second;
    third = third;
    EXPECT_EQ(third.GetRoot(), root);
    first = CExpression();
  }
  // The copies are gone; a fresh compile still works and nothing leaked (checked by ASan).
  CExpression again = Compile(scope, "$x", nullptr);
  EXPECT_EQ(again.GetRoot(), nullptr);
}

}  // namespace
