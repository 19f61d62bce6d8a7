// The fast forms of the expression nodes (an int variable tested against, combined with or
// changed by an int constant, the int forms of the operators and of the built-ins called on
// them) must give what the general evaluation gives. Each random expression is compiled twice
// over two scopes holding the same variables, once as the engine builds it and once with the
// general path only, then evaluated twice: the results, the errors and the variables afterwards
// must be equal.

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "script/values/expression_nodes.h"
#include "tests/script/values/expression_test_scope.h"

namespace {

using namespace expression_test;

// Ints around the edges of the wrapping arithmetic and of the comparisons.
constexpr int kInts[] = {0, 1, -1, 2, 3, 7, -5, 100, 46341, -46341, INT_MAX, INT_MIN, INT_MAX - 1};
// Constants as the script writes them (a literal cannot be below zero by itself).
const char* const kConstants[] = {"0", "1", "2", "3", "7", "100", "46341", "2147483647"};
const char* const kIntVariables[] = {"$a", "$b", "$c"};
const char* const kOtherOperands[] = {"$f", "$s", "$t", "2.5", "\"x\"", "true"};
const char* const kBinaryOperators[] = {
    "+", "-", "*", "/", "==", "!=", ">", "<", ">=", "<=", "&&", "||"};
const char* const kAssignOperators[] = {"=", "+=", "-=", "*=", "/="};

class CExpressionGenerator {
 public:
  explicit CExpressionGenerator(unsigned seed) : m_random(seed) {}

  // A statement-like top: an assignment, a step or a plain expression.
  std::string Top() {
    switch (Pick(8)) {
      case 0:
      case 1:
        return Pick(kIntVariables) + " " + Pick(kAssignOperators) + " " +
               (Pick(2) == 0 ? Pick(kConstants) : Expression(2));
      case 2: return Pick(kIntVariables) + (Pick(2) == 0 ? "++" : "--");
      case 3: {
        // The shape of the int assignment: a variable combined with a variable or a constant.
        const char* const combinations[] = {"+", "-", "*", "/"};
        return Pick(kIntVariables) + " = " + Pick(kIntVariables) + " " + Pick(combinations) + " " +
               (Pick(2) == 0 ? Pick(kIntVariables) : Pick(kConstants));
      }
      default: return Expression(3);
    }
  }

 private:
  std::string Expression(int depth) {
    if (depth == 0) return Leaf();
    switch (Pick(10)) {
      case 0:
      case 1:
      case 2:
        // The shape the fast forms serve: a variable against a constant.
        return "(" + Pick(kIntVariables) + " " + Pick(kBinaryOperators) + " " + Pick(kConstants) +
               ")";
      case 3:
      case 4:
      case 5:
        return "(" + Expression(depth - 1) + " " + Pick(kBinaryOperators) + " " +
               Expression(depth - 1) + ")";
      case 6: return "-" + Expression(depth - 1);
      case 7: return "!" + Expression(depth - 1);
      case 8: {
        // The built-ins with int forms of their own, which calls on int arithmetic take.
        switch (Pick(3)) {
          case 0: return "abs(" + Expression(depth - 1) + ")";
          case 1: return "sign(" + Expression(depth - 1) + ")";
          default: return "mod(" + Expression(depth - 1) + ", " + Expression(depth - 1) + ")";
        }
      }
      default:
        return "(" + Pick(kIntVariables) + " " + Pick(kAssignOperators) + " " +
               Expression(depth - 1) + ")";
    }
  }

  std::string Leaf() {
    const int choice = Pick(10);
    if (choice < 5) return Pick(kIntVariables);
    if (choice < 8) return Pick(kConstants);
    return Pick(kOtherOperands);
  }

  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }
  template <size_t N>
  std::string Pick(const char* const (&words)[N]) {
    return words[Pick(static_cast<int>(N))];
  }

  std::mt19937 m_random;
};

void DeclareVariables(CTestScope& scope, std::mt19937& random) {
  std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kInts)) - 1);
  for (const char* name : {"a", "b", "c"}) scope.Declare(name, MakeIntVariant(kInts[pick(random)]));
  CVariant real;
  real.SetFloat(1.5);
  scope.Declare("f", real);
  CVariant text;
  text.SetString("ab");
  scope.Declare("s", text);
  CVariant truth;
  truth.SetBool(true);
  scope.Declare("t", truth);
}

// What one evaluation gives: the kind and the text of the value, or the error's kind and text.
std::string Outcome(CTestScope& scope, const CExpression& expression) {
  try {
    CEvalContext context(&scope, &scope);
    CVariant result;
    context.Evaluate(result, expression);
    return std::to_string(result.GetKind()) + ":" + result.ToString();
  } catch (const CException& error) {
    return error.Name() + ":" + error.GetMessage();
  }
}

std::string Variables(CTestScope& scope) {
  std::string text;
  for (const char* name : {"a", "b", "c", "f", "s", "t"})
    text += scope.ValueOf(name).ToString() + ";";
  return text;
}

TEST(FastFormsDifferentialTest, RandomExpressionsMatchTheGeneralPath) {
  CExpressionGenerator generator(20261215);
  std::mt19937 values(4711);
  int evaluated = 0;
  for (int round = 0; round < 10000; ++round) {
    const std::string text = generator.Top();
    CTestScope fast;
    CTestScope general;
    std::mt19937 same = values;
    DeclareVariables(fast, values);
    DeclareVariables(general, same);
    std::string fastError;
    std::string generalError;
    const CExpression fastExpression = Compile(fast, text, &fastError);
    CExpression generalExpression;
    {
      CGeneralFormsOnly generalOnly;
      generalExpression = Compile(general, text, &generalError);
    }
    ASSERT_EQ(fastExpression.GetRoot() == nullptr, generalExpression.GetRoot() == nullptr) << text;
    ASSERT_EQ(fastError, generalError) << text;
    if (fastExpression.GetRoot() == nullptr) continue;
    ++evaluated;
    for (int pass = 0; pass < 2; ++pass) {
      ASSERT_EQ(Outcome(fast, fastExpression), Outcome(general, generalExpression))
          << text << " (evaluation " << pass + 1 << ")";
      ASSERT_EQ(Variables(fast), Variables(general)) << text;
    }
  }
  // Most random expressions compile: the comparison covers evaluations, not only refusals.
  EXPECT_GT(evaluated, 4000);
}

}  // namespace
