// Code blocks and the instructions the compiler emits on its own: positions, ownership of
// entries, the signature check, and what scope instructions, declarations and statement marks
// do to the running context.

#include <gtest/gtest.h>

#include "compiler_test_support.h"
#include "foundation/exception.h"
#include "script/compiler/code_block.h"
#include "script/compiler/scope_instructions.h"
#include "script/values/expression_nodes.h"

using namespace compiler_test;

namespace {

std::unique_ptr<CInstructionRoot> Fake(const std::string& payload) {
  return std::make_unique<CFakeInstruction>(kFakeMoveKind, payload);
}

CCodeBlock BlockOf(std::initializer_list<const char*> payloads) {
  CCodeBlock block;
  for (const char* payload : payloads) block.AppendLabelled("t", Fake(payload));
  return block;
}

CExpression ConstantExpression(const CVariant& value) {
  return CExpression(value.GetType(), new CConstantNode(value));
}

}  // namespace

// Positions: null at the end, fatal below 0; replacing keeps the count and clears the target.
TEST(CodeBlockTest, PositionsAndReplacement) {
  CCodeBlock block = BlockOf({"a", "b"});
  EXPECT_EQ(block.GetResultType().GetKind(), kKindVoid);
  EXPECT_EQ(block.GetInstruction(2), nullptr);
  EXPECT_EQ(FatalReports([&] { block.GetInstruction(-1); }),
            std::vector<std::string>{"Internal Error 20501-152"});

  block.ReplaceInstruction(1, Fake("c"));
  EXPECT_EQ(Dump(block), (std::vector<std::string>{"99001 @t a", "99001 c"}));
  EXPECT_EQ(FatalReports([&] { block.ReplaceInstruction(-1, Fake("x")); }),
            std::vector<std::string>{"Internal Error 20501-98"});
  EXPECT_EQ(FatalReports([&] { block.ReplaceInstruction(2, Fake("x")); }),
            std::vector<std::string>{"Internal Error 20501-101"});

  block.RemoveLast();
  block.RemoveLast();
  block.RemoveLast();
  EXPECT_EQ(block.GetInstructionCount(), 0);
}

// A copy owns clones of its source's instructions; moving entries appends them after the
// target's own and leaves parameters and result types where they were.
TEST(CodeBlockTest, CopyAndMoveKeepOwnershipApart) {
  auto source = std::make_unique<CCodeBlock>(BlockOf({"a", "b"}));
  source->AddParameter("p", CVariable(CScriptType(kKindInt)));
  source->SetResultType(CScriptType(kKindInt));
  const CCodeBlock copy(*source);
  source.reset();
  EXPECT_EQ(Dump(copy), (std::vector<std::string>{"99001 @t a", "99001 @t b"}));
  EXPECT_EQ(copy.GetParameterCount(), 1);
  EXPECT_EQ(copy.GetResultType().GetKind(), kKindInt);

  CCodeBlock target = BlockOf({"first"});
  CCodeBlock moved(copy);
  moved.MoveInstructionsTo(target);
  EXPECT_EQ(Dump(target), (std::vector<std::string>{"99001 @t first", "99001 @t a", "99001 @t b"}));
  EXPECT_EQ(moved.GetInstructionCount(), 0);
  EXPECT_EQ(moved.GetParameterCount(), 1);
  EXPECT_EQ(target.GetParameterCount(), 0);
}

// Arguments must match declared types exactly, except where a parameter is a variant.
TEST(CodeBlockTest, CheckArgumentsWithoutConversion) {
  CCodeBlock block;
  block.AddParameter("any", CVariable(CScriptType(kKindVariant)));
  block.AddParameter("f", CVariable(CScriptType(kKindFloat)));
  block.SetResultType(CScriptType(kKindString));
  EXPECT_EQ(block.CheckArguments({CScriptType(kKindString), CScriptType(kKindFloat)}).GetKind(),
            kKindString);
  EXPECT_THROW(block.CheckArguments({CScriptType(kKindString), CScriptType(kKindInt)}),
               CException_Operate);
  EXPECT_THROW(block.CheckArguments({CScriptType(kKindFloat)}), CException_Operate);
}

// Scope instructions open and close frames and blocks of the context's stack; a declaration
// lives in the innermost block and goes with it; marks reach the context with their position.
TEST(CodeBlockTest, ScopeDeclarationAndMarkInstructionsActOnTheContext) {
  CFakeContext context;
  CScopeInstruction(kScopePushFrame, 0).Execute(context);
  CScopeInstruction(kScopePushBlock, 2).Execute(context);
  CDeclareVariableInstruction("a", CScriptType(kKindInt), ConstantExpression(MakeIntVariant(7)))
      .Execute(context);
  CDeclareVariableInstruction("v", CScriptType(kKindVariant), CExpression()).Execute(context);
  ASSERT_NE(context.FindVariable("a"), nullptr);
  EXPECT_EQ(context.FindVariable("a")->GetValue().ToString(), "7");
  // A variant declared without a value holds the int 0, as a declared variable does.
  EXPECT_EQ(context.FindVariable("v")->GetValue().ToString(), "0");
  CScopeInstruction(kScopePopBlocks, 2).Execute(context);
  EXPECT_EQ(context.FindVariable("a"), nullptr);
  CScopeInstruction(99, 0).Execute(context);
  CScopeInstruction(kScopePopFrame, 0).Execute(context);
  EXPECT_EQ(context.scopeStack.GetFrameCount(), 0);

  CScriptPosition position{CFilePath("Script\\Main.txt"), 120, "Start", 3};
  CEnterStatementInstruction(position).Execute(context);
  CLeaveStatementInstruction(position).Execute(context);
  CStatementDoneInstruction(position).Execute(context);
  EXPECT_EQ(context.marks, (std::vector<std::string>{"enter Start 3 v120", "leave Start 3 v120",
                                                     "done Start 3 v120"}));
}

// A declaration of a struct type nobody declares is an internal error when it runs.
TEST(CodeBlockTest, DeclarationOfAnUnknownStructIsFatal) {
  CFakeContext context;
  CScriptType point(kKindStruct);
  point.SetClassName("Point");
  context.scopeStack.PushFrame();
  EXPECT_EQ(FatalReports(
                [&] { CDeclareVariableInstruction("p", point, CExpression()).Execute(context); }),
            std::vector<std::string>{"Internal Error 20327-36"});
}
