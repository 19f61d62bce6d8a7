// Module scopes, the process-wide module cache and the per-owner module tables: routines by
// name and position, reference counts, and files compiled once per run whatever their spelling.

#include <gtest/gtest.h>

#include "compiler_test_support.h"
#include "script/compiler/module_cache.h"
#include "script/compiler/module_scope.h"
#include "script/compiler/scope_instructions.h"
#include "script/compiler/script_compiler.h"
#include "script/compiler/statement_instructions.h"
#include "script/values/expression_nodes.h"

using namespace compiler_test;

namespace {

std::unique_ptr<CCodeBlock> BlockOfLength(int length) {
  auto block = std::make_unique<CCodeBlock>();
  for (int i = 0; i < length; ++i)
    block->Append(std::make_unique<CFakeInstruction>(kFakeDrawKind, ""));
  return block;
}

}  // namespace

// Routine positions and names: the end reads as null, an unknown routine is fatal; assigning a
// scope copies its routines, so the copy outlives its source, and the function a scope found last
// is never found again once replaced or cleared (ASan watches).
TEST(ModuleScopeTest, RoutinesByNameAndPosition) {
  auto base = std::make_unique<CModuleScope>();
  base->SetMethod("Run", BlockOfLength(2));
  base->SetFunction("F", BlockOfLength(1));
  base->GetVariables().SetVariable("x", CVariable(CScriptType(kKindInt)));
  EXPECT_NE(base->GetMethodInstruction("Run", 1), nullptr);
  EXPECT_EQ(base->GetMethodInstruction("Run", 2), nullptr);
  EXPECT_EQ(FatalReports([&] { base->GetMethodInstruction("Walk", 0); }),
            std::vector<std::string>{"Internal Error 20495-48"});

  CStructScope derived;
  derived.GetVariables().SetVariable("old", CVariable(CScriptType(kKindInt)));
  derived.SetFunction("F", BlockOfLength(3));
  derived.SetFunction("G", BlockOfLength(4));
  ASSERT_EQ(derived.FindFunction("F")->GetInstructionCount(), 3);
  derived.SetFunction("F", BlockOfLength(5));
  EXPECT_EQ(derived.FindFunction("F")->GetInstructionCount(), 5);
  EXPECT_EQ(derived.FindFunction("G")->GetInstructionCount(), 4);
  EXPECT_EQ(derived.FindFunction("H"), nullptr);
  derived = *base;
  base.reset();
  EXPECT_EQ(derived.GetMethod("Run")->GetInstructionCount(), 2);
  EXPECT_EQ(derived.FindFunction("F")->GetInstructionCount(), 1);
  EXPECT_EQ(derived.FindFunction("G"), nullptr);
  EXPECT_TRUE(derived.GetVariables().Contains("x"));
  EXPECT_FALSE(derived.GetVariables().Contains("old"));
  derived.ClearAll();
  EXPECT_EQ(derived.FindFunction("F"), nullptr);
  EXPECT_EQ(derived.GetVariables().GetSize(), 0);
}

// A module's expression nodes come from its arena, and releasing the module destroys them all;
// a class scope copied out of it shares its trees, which then hold the arena's blocks and still
// read after the module is gone (ASan watches), until the copy lets go.
TEST(ModuleScopeTest, ReleasingAModuleReleasesItsExpressionNodes) {
  const std::string text =
      "int $g = 2 * 3;\r\n"
      "class Counter { int $state = 0; method Step() { operate $state = $state + 1; } }\r\n"
      "motion Start() { int $i = $g; while ($i < 9) { operate $i++; } }\r\n";
  for (const bool keepClass : {false, true}) {
    auto module = std::make_unique<CScriptModule>();
    CScriptCompiler compiler(nullptr, nullptr, 0);
    compiler.CompileModuleText(CFilePath("Script\\Main.txt"), text, *module, false);
    const CExprNodeArenaRef arena = module->GetNodeArena();
    EXPECT_GT(arena->GetLiveNodeCount(), 0u);
    EXPECT_GT(arena->GetBlockCount(), 0u);

    CModuleScope copy;
    if (keepClass) copy = *module->FindClass("Counter");
    module.reset();
    if (!keepClass) {
      EXPECT_EQ(arena->GetLiveNodeCount(), 0u);
      continue;
    }
    EXPECT_GT(arena->GetLiveNodeCount(), 0u);
    std::vector<std::string> texts;
    const CCodeBlock& step = *copy.GetMethod("Step");
    for (int i = 0; i < step.GetInstructionCount(); ++i) {
      const auto* statement =
          dynamic_cast<const CExpressionInstruction*>(step.GetEntry(i).GetInstruction());
      if (statement != nullptr) texts.push_back(statement->GetExpression().GetRoot()->ToString());
    }
    EXPECT_EQ(texts, std::vector<std::string>{"($state=($state+1))"});
    copy.ClearAll();
    EXPECT_EQ(arena->GetLiveNodeCount(), 0u);
  }
}

// The cache's misuses are internal errors; a count of 0 keeps the module.
// A module's code blocks, scopes and instructions come from its arena while it compiles, and
// its release gives them back there; a copy made after the compile comes from the heap.
TEST(ModuleScopeTest, CompiledBlocksAndInstructionsComeFromTheModulesArena) {
  CScriptModule module;
  const CExprNodeArenaRef arena = module.GetNodeArena();
  {
    const CExprNodeArena::CUse use(arena.Get());
    auto block = std::make_unique<CCodeBlock>();
    block->Append(std::make_unique<CScopeInstruction>(kScopePushFrame, 0));
    module.AddClass("K", std::make_unique<CModuleScope>())->SetMethod("A", std::move(block));
  }
  // The scope, the block, its entries' storage, the instruction and the two map entries naming
  // the first two.
  EXPECT_EQ(arena->GetLiveNodeCount(), 6u);
  const auto copy = std::make_unique<CCodeBlock>(*module.FindClass("K")->GetMethod("A"));
  EXPECT_EQ(arena->GetLiveNodeCount(), 6u);
  module.FindClass("K")->ClearAll();
  EXPECT_EQ(arena->GetLiveNodeCount(), 2u);
  EXPECT_EQ(copy->GetEntry(0).GetKind(), kKindScope);
}

TEST(ModuleCacheTest, ReferenceCounts) {
  CModuleCache cache;
  cache.Add("a", std::make_unique<CScriptModule>());
  EXPECT_EQ(FatalReports([&] { cache.Add("a", std::make_unique<CScriptModule>()); }),
            std::vector<std::string>{"Internal Error 20497-59"});
  EXPECT_NE(cache.Find("a"), nullptr);
  EXPECT_EQ(cache.GetReferenceCount("a"), 2);
  cache.Release("a");
  cache.Release("a");
  EXPECT_EQ(cache.GetModuleCount(), 1);
  EXPECT_EQ(FatalReports([&] { cache.Release("a"); }),
            std::vector<std::string>{"Internal Error 20497-96"});
  EXPECT_EQ(FatalReports([&] { cache.Release("b"); }),
            std::vector<std::string>{"Internal Error 20497-90"});
  EXPECT_EQ(cache.Find("b"), nullptr);
}

// One file under two spellings from two tables compiles once and is shared; clearing the
// tables leaves it cached with no references, and a third table takes it without compiling.
TEST(ModuleTableTest, FilesCompileOncePerRun) {
  CFakeHandlers handlers;
  WritePack("Script", {{"Main.txt", "motion Start() { Move(to = \"bg\"); Move(to = \"fg\"); }"}});
  const std::string key = GetModuleKey(CFilePath("Script\\Main.txt"));
  {
    CModuleTable first;
    CModuleTable second;
    CScriptModule* module = first.GetModule(CFilePath("Script\\Main.txt"));
    EXPECT_EQ(second.GetModule(CFilePath("script/./x/../MAIN.TXT")), module);
    EXPECT_EQ(first.GetModule(CFilePath("Script\\Main.txt")), module);
    EXPECT_EQ(handlers.moveCalls, 2);
    EXPECT_EQ(GetModuleCache().GetReferenceCount(key), 2);
    EXPECT_EQ(first.GetInstruction(CFilePath("Script\\Main.txt"), "Start", 1)->GetTarget(), "bg");

    first.Clear();
    second.Clear();
    EXPECT_EQ(GetModuleCache().GetReferenceCount(key), 0);
    CModuleTable third;
    EXPECT_EQ(third.GetModule(CFilePath("SCRIPT\\main.txt")), module);
    EXPECT_EQ(handlers.moveCalls, 2);
    EXPECT_EQ(GetModuleCache().GetReferenceCount(key), 1);

    // A private module put over the shared entry gives the shared reference back first.
    third.Insert(CFilePath("Script\\Main.txt"), std::make_unique<CScriptModule>(), false);
    EXPECT_EQ(GetModuleCache().GetReferenceCount(key), 0);
    EXPECT_NE(third.Find(CFilePath("Script\\Main.txt")), module);
  }
  EXPECT_EQ(GetModuleCache().GetReferenceCount(key), 0);
}
