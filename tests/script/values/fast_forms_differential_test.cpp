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

// Trees of int arithmetic over several variables are evaluated as one sum of terms: the shapes
// the random expressions above reach seldom (more variables than a sum holds, a variable met
// twice, a constant on the left, a product of two sums, an operand that holds no int) against
// the general path, at values where the arithmetic wraps.
TEST(FastFormsDifferentialTest, SumsOfIntTermsMatchTheGeneralPath) {
  const char* const texts[] = {
      "$a * 3 + $b - 7",
      "$a + $b + $c + $d + $e * 2 - 1",
      "($a + $b) - ($c + $d) + $e",
      "$a - $a + $b * 46341",
      "3 * ($a + $b) - $c",
      "7 - ($a - $b) * 2",
      "(($a + 1) * 2 - $b) * -3 + $c",
      "($a + 1) * ($b + 2)",
      "$a + $b * $c - 1",
      "$d * 2 + $e",
  };
  const int values[][5] = {{1, 2, 3, 4, 5},
                           {INT_MAX, INT_MAX, INT_MIN, -1, 46341},
                           {INT_MIN, -46341, 7, INT_MAX - 1, -5}};
  for (const char* text : texts) {
    for (const auto& row : values) {
      CTestScope fast;
      CTestScope general;
      const char* const names[] = {"a", "b", "c", "d", "e"};
      for (int i = 0; i < 5; ++i) {
        fast.Declare(names[i], MakeIntVariant(row[i]));
        general.Declare(names[i], MakeIntVariant(row[i]));
      }
      const CExpression fastExpression = Compile(fast, text);
      CExpression generalExpression;
      {
        CGeneralFormsOnly generalOnly;
        generalExpression = Compile(general, text);
      }
      ASSERT_NE(fastExpression.GetRoot(), nullptr) << text;
      ASSERT_NE(generalExpression.GetRoot(), nullptr) << text;
      const std::string outcome = Outcome(general, generalExpression);
      EXPECT_EQ(Outcome(fast, fastExpression), outcome) << text << " at " << row[0];
    }
  }
  // A variable that holds no plain int when the tree runs (the name now declares a float) leaves
  // the tree to the general path.
  CTestScope fast;
  CTestScope general;
  for (CTestScope* scope : {&fast, &general}) {
    for (const char* name : {"a", "b"}) scope->Declare(name, MakeIntVariant(2));
  }
  const CExpression fastSum = Compile(fast, "$a * 3 + $b - 7");
  CExpression generalSum;
  {
    CGeneralFormsOnly generalOnly;
    generalSum = Compile(general, "$a * 3 + $b - 7");
  }
  ASSERT_EQ(Outcome(fast, fastSum), "2:1");
  for (CTestScope* scope : {&fast, &general}) scope->Declare("b", MakeFloatVariant(0.5));
  EXPECT_EQ(Outcome(fast, fastSum), Outcome(general, generalSum));
  // The general path refuses an int and a float added.
  EXPECT_EQ(Outcome(fast, fastSum), "VariantException:");
}

}  // namespace
