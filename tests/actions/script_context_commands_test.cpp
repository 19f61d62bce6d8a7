// System and Trace on running stages: what the context's command hook receives, and that Trace
// leaves nothing behind, in constructors too.

#include <gtest/gtest.h>

#include "actions/script_context_commands.h"
#include "script/compiler/code_block.h"
#include "script/compiler/module_cache.h"
#include "tests/fatal_reports.h"
#include "tests/support/stage_runner.h"

namespace {

// A stage whose command hook keeps "<name> <power>" of every value it takes.
class CHookStage : public CStage {
 public:
  using CStage::CStage;
  void RaiseEvent(const CCommandValue& event) override {
    CCommandParam* power = event.FindParam("power");
    events.push_back(event.GetName() + (power ? " " + power->GetValue()->ToString() : ""));
  }
  std::vector<std::string> events;
};

}  // namespace

// System hands the command value to the context; a plain stage ignores it and goes on.
TEST(ScriptContextCommandsTest, SystemReachesTheCommandHook) {
  {
    velmora_test::CStageRunner runner;
    CHookStage& stage = runner.Start(velmora_test::ScriptStage<CHookStage>(
        "motion Main() { System(order = @Quake(power = 3)); Note(v = \"on\"); }"));
    EXPECT_EQ(stage.events, std::vector<std::string>{"Quake 3"});
    EXPECT_EQ(runner.notes, std::vector<std::string>{"on@0"});
  }
  velmora_test::CStageRunner runner;
  runner.Start(
      velmora_test::ScriptStage("motion Main() { System(order = @Quake()); Note(v = \"on\"); }"));
  EXPECT_EQ(runner.notes, std::vector<std::string>{"on@0"});
}

// Trace compiles to nothing, in a motion and in a constructor, whatever its text.
TEST(ScriptContextCommandsTest, TraceCompilesToNothing) {
  velmora_test::CStageRunner runner;
  const std::string main = velmora_test::PackMainScript(
      "motion Main() { } motion Traced() { Trace(text = \"any\", sound = \"SE1\"); } "
      "class Box { method Box() { Trace(text = \"in a constructor\"); } }");
  CModuleTable table;
  const CScriptModule* module = table.GetModule(CFilePath(main));
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->GetGlobalScope().GetMethod("Traced")->GetInstructionCount(),
            module->GetGlobalScope().GetMethod("Main")->GetInstructionCount());
  runner.Start(velmora_test::ScriptStage(
      "motion Main() { CreateObject(name = \"o\", class = @Box()); Trace(); Note(v = \"on\"); } "
      "class Box { method Box() { Trace(text = \"x\"); } }"));
  EXPECT_EQ(runner.notes, std::vector<std::string>{"on@0"});
}
