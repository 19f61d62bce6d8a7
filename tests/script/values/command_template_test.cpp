// Command templates: evaluation into command values in a scope, order, copies and failures.

#include <gtest/gtest.h>

#include "expression_test_scope.h"
#include "script/values/command_template.h"
#include "script/values/command_value.h"

namespace {

using namespace expression_test;

// The tree is compiled once, against first, yet $n is looked up in the scope handed to Evaluate,
// so one template gives 1 * 10 = 10 and then 2 * 10 = 20.
TEST(CommandTemplateTest, EvaluatesAnewInEachScope) {
  CTestScope first;
  first.Declare("n", MakeIntVariant(1));
  CTestScope second;
  second.Declare("n", MakeIntVariant(2));
  CCommandTemplate command;
  command.SetName("Jump");
  command.AddArgument("to", Compile(first, "$n * 10"));
  // A repeated name does not replace the earlier argument: both stay, in the order they were
  // added.
  command.AddArgument("to", Compile(first, "\"x\""));
  ASSERT_EQ(command.GetParamCount(), 2);
  EXPECT_TRUE(command.GetParam(0)->IsExpression());
  EXPECT_EQ(command.GetParam(0)->GetName(), "to");
  EXPECT_EQ(command.GetParam(0)->GetType(), CScriptType(kKindInt));
  EXPECT_EQ(command.GetParam(0)->GetValue(), nullptr);
  ASSERT_NE(command.GetParam(1)->GetExpression(), nullptr);

  CCommandValue out("Old");
  // Evaluate must replace the old name and parameters, not append to them, or "stale" would show
  // up in the text below.
  out.AddIntParam("stale", 1);
  command.Evaluate(out, first);
  EXPECT_EQ(out.ToString(), "@Jump(to=10, to=\"x\")");
  command.Evaluate(out, second);
  EXPECT_EQ(out.ToString(), "@Jump(to=20, to=\"x\")");
}

TEST(CommandTemplateTest, EmptyTemplateClearsTheCommand) {
  CTestScope scope;
  CCommandTemplate command;
  command.SetName("Wait");
  command.AddArgument("a", Compile(scope, "1"));
  command.ClearArguments();
  EXPECT_EQ(command.GetName(), "Wait");
  CCommandValue out("Old");
  out.AddIntParam("stale", 1);
  command.Evaluate(out, scope);
  EXPECT_EQ(out.ToString(), "@Wait()");
}

TEST(CommandTemplateTest, CopiesShareExpressions) {
  CTestScope scope;
  scope.Declare("n", MakeIntVariant(3));
  CCommandTemplate original;
  original.SetName("Go");
  original.AddArgument("x", Compile(scope, "$n + 1"));
  CCommandTemplate copy(original);
  // Equal root pointers show that copying shares the compiled tree instead of cloning it.
  EXPECT_EQ(copy.GetParam(0)->GetExpression()->GetRoot(),
            original.GetParam(0)->GetExpression()->GetRoot());
  CCommandTemplate assigned;
  assigned = copy;
  // Clearing the original must leave the shared tree alive for the other holders, so the assigned
  // template still computes 3 + 1 = 4.
  original.ClearArguments();
  CCommandValue out;
  assigned.Evaluate(out, scope);
  EXPECT_EQ(out.ToString(), "@Go(x=4)");
}

TEST(CommandTemplateTest, EmptyValueIsAnInternalErrorAfterEarlierParameters) {
  CTestScope scope;
  // The declared int result lets the call compile; the empty value appears only when it runs.
  scope.functions.emplace("nothing", CTestFunction{CTestCodeBlock({}, CScriptType(kKindInt)), false,
                                                   [](const auto&) { return CVariant(); }});
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  CCommandTemplate command;
  command.SetName("Go");
  command.AddArgument("a", Compile(scope, "1"));
  command.AddArgument("b", Compile(scope, "nothing()"));
  CCommandValue out;
  EXPECT_THROW(command.Evaluate(out, scope), CException_Internal);
  // Parameters reach the output one by one, so a failure at b leaves a=1 in place with no
  // rollback.
  EXPECT_EQ(out.ToString(), "@Go(a=1)");
  const auto boxes = headless.messageBoxes.Shown();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().text.find("-20622-75 "), std::string::npos);
}

TEST(CommandTemplateTest, EvaluationErrorsPassThrough) {
  CTestScope scope;
  scope.Declare("zero", MakeIntVariant(0));
  CCommandTemplate command;
  // The divisor is a variable because a constant zero is already refused at compilation, before
  // Evaluate could throw.
  command.AddArgument("a", Compile(scope, "1 / $zero"));
  CCommandValue out;
  EXPECT_THROW(command.Evaluate(out, scope), CException_Operate);
}

}  // namespace
