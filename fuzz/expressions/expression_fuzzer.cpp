// Compiles and evaluates arbitrary expression text in a small scope: every input must end in a
// value or a clean exception, never a crash, a leak or undefined behaviour.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/exception.h"
#include "script/values/command_value.h"
#include "script/values/eval_context.h"
#include "script/values/expression_nodes.h"
#include "script/values/script_containers.h"
#include "tests/script/values/expression_test_scope.h"

namespace {

using namespace expression_test;

// $a, $b ints, $x float, $pc percent, $s string, $t bool, $c colour, $cmd command, $v vector of
// int, $any variant, $p a Point {x, y} with a method "len", and script functions f and g.
void Populate(CTestScope& scope) {
  scope.Declare("a", MakeIntVariant(1));
  scope.Declare("b", MakeIntVariant(-7));
  scope.Declare("x", MakeFloatVariant(2.5));
  scope.Declare("pc", MakePercentVariant(50.0));
  scope.Declare("s", MakeStringVariant("a.b"));
  scope.Declare("t", MakeBoolVariant(true));
  scope.Declare("c", MakeColorVariant(0x80FF0000u));
  CVariant command;
  command.SetCommand(CCommandValue("Go"));
  scope.Declare("cmd", command);
  CScriptVector numbers;
  for (int i = 0; i < 3; ++i) numbers.PushBack(MakeIntVariant(i));
  CVariant vector;
  vector.SetVector(numbers);
  scope.Declare("v", VectorOf(CScriptType(kKindInt)), vector);
  scope.Declare("any", CScriptType(kKindVariant), MakeIntVariant(3));

  scope.DeclarePoint("p", 3, 4);

  const CTestCodeBlock intToInt({CScriptType(kKindInt)}, CScriptType(kKindInt));
  scope.functions.emplace("f",
                          CTestFunction{intToInt, false, [](const auto& args) { return args[0]; }});
  scope.functions.emplace(
      "g", CTestFunction{CTestCodeBlock({CScriptType(kKindVariant)}, CScriptType(kKindVoid)), true,
                         [](const auto&) { return MakeVoidValue(); }});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Longer texts explore nothing new and only slow the run down.
  if (size > 2048) return 0;
  CTestScope scope;
  Populate(scope);
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    CEvalContext context(&scope, &scope);
    CExpression expression;
    context.CompileExpressionText(expression, text, 0);
    if (expression.GetRoot() != nullptr) {
      expression.GetRoot()->ToString();
      expression.IsConstant();
      expression.GetRoot()->HasSideEffects(context);
      CVariant result;
      context.Evaluate(result, expression);
      result.ToString();
    }
  } catch (const CException&) {
    // Syntax, type and evaluation errors are the expected answers to bad input.
  }
  return 0;
}
