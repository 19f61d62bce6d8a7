/*
 * Compiles a text and evaluates it in the same test scope, so assignments in it change that
 * scope's variables.
 */
#include "expression_test_scope.h"

#include <stdexcept>

namespace expression_test {

CVariant EvaluateText(CTestScope& scope, const std::string& text) {
  std::string error;
  const CExpression expression = Compile(scope, text, &error);
  // Syntax and resolution errors leave no root; empty text throws CException_Internal inside
  // Compile instead.
  if (expression.GetRoot() == nullptr)
    throw std::runtime_error("does not compile: " + text + " / " + error);
  CEvalContext context(&scope, &scope);
  CVariant result;
  return context.Evaluate(result, expression);
}

}  // namespace expression_test
