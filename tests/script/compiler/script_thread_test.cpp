// The script thread: calls and returns between routines, 16-bit positions and relative jumps,
// the wait count and its guards, the end of the outermost routine, and the code block a frame
// resolves once and again when its module table changes.

#include <gtest/gtest.h>

#include "compiler_test_support.h"
#include "script/compiler/code_block.h"
#include "script/compiler/module_cache.h"
#include "script/compiler/module_scope.h"
#include "script/compiler/script_thread.h"

using namespace compiler_test;

namespace {

using CLines = std::vector<std::string>;

// A routine of fakes whose payloads name them: "<routine><index>".
std::unique_ptr<CCodeBlock> Routine(const std::string& name, int length) {
  auto block = std::make_unique<CCodeBlock>();
  for (int i = 0; i < length; ++i) {
    block->Append(std::make_unique<CFakeInstruction>(kFakeDrawKind, name + std::to_string(i)));
  }
  return block;
}

std::string PayloadOf(const CCodeBlockEntry* entry) {
  return entry ? static_cast<const CFakeInstruction*>(entry->GetInstruction())->GetPayload() : "-";
}

// The payloads the thread hands out from the scope until it has nothing (at most limit).
CLines Drain(CScriptThread& thread, const CModuleScope& scope, int limit = 100) {
  CLines out;
  for (const CCodeBlockEntry* entry = thread.NextInstructionFromScope(scope); entry && limit-- > 0;
       entry = thread.NextInstructionFromScope(scope)) {
    out.push_back(PayloadOf(entry));
  }
  return out;
}

}  // namespace

// A thread asked before any call has nothing and stops; a called routine's end resumes its
// caller after the call; the outermost end stops the thread and leaves it without frame or label.
TEST(ScriptThreadTest, CallsReturnToTheirCaller) {
  CModuleScope scope;
  scope.SetMethod("A", Routine("a", 3));
  scope.SetMethod("B", Routine("b", 2));

  CScriptThread thread;
  EXPECT_FALSE(thread.IsStopped());
  EXPECT_EQ(thread.NextInstructionFromScope(scope), nullptr);
  EXPECT_TRUE(thread.IsStopped());

  thread.Call(CFilePath("Script\\Main.txt"), "A");
  EXPECT_FALSE(thread.IsStopped());
  EXPECT_EQ(PayloadOf(thread.NextInstructionFromScope(scope)), "a0");
  thread.CallLocal("B");
  EXPECT_EQ(thread.GetCurrentFile().GetRawName(), "Script\\Main.txt");
  EXPECT_EQ(thread.GetSuspendedCount(), 1);
  EXPECT_EQ(Drain(thread, scope), (CLines{"b0", "b1", "a1", "a2"}));
  EXPECT_TRUE(thread.IsStopped());
  EXPECT_EQ(thread.GetCurrentLabel(), "");
  EXPECT_EQ(thread.GetSuspendedCount(), 0);

  // A routine its scope lacks is the scope's internal error.
  thread.Call(CFilePath("Script\\Main.txt"), "C");
  EXPECT_EQ(FatalReports([&] { thread.NextInstructionFromScope(scope); }),
            CLines{"Internal Error 20495-48"});
}

// Jumps act on the 16-bit position the next entry is taken from: a relative jump counts from the
// entry after the jump and wraps at 65,536; without a frame they and a local call are internal
// errors.
TEST(ScriptThreadTest, JumpsOnSixteenBitPositions) {
  CModuleScope scope;
  scope.SetMethod("A", Routine("a", 12));
  CScriptThread thread;
  thread.Call(CFilePath("x.txt"), "A");
  thread.JumpAbsolute(10);
  EXPECT_EQ(PayloadOf(thread.NextInstructionFromScope(scope)), "a10");
  thread.JumpRelative(-3);
  EXPECT_EQ(PayloadOf(thread.NextInstructionFromScope(scope)), "a8");

  thread.JumpAbsolute(65536 + 2);
  EXPECT_EQ(thread.GetPosition(), 2);
  thread.JumpRelative(-3);
  EXPECT_EQ(thread.GetPosition(), 65535);
  thread.JumpRelative(2);
  EXPECT_EQ(thread.GetPosition(), 1);

  // A thread that ran out of routines has no frame to jump in or call from.
  CScriptThread stopped;
  stopped.Call(CFilePath("x.txt"), "A");
  Drain(stopped, scope);
  EXPECT_TRUE(stopped.IsStopped());
  EXPECT_EQ(FatalReports([&] { stopped.JumpRelative(1); }), CLines{"Internal Error 20513-171"});
  EXPECT_EQ(FatalReports([&] { stopped.CallLocal("A"); }), CLines{"Internal Error 20513-112"});
}

// The wait count holds the thread; 0 leaves it running; negative amounts are the thread's guard
// (internal errors 233 and 226), never a silent gift of time.
TEST(ScriptThreadTest, WaitCountHoldsTheThread) {
  CModuleScope scope;
  scope.SetMethod("A", Routine("a", 2));
  CScriptThread thread;
  thread.Call(CFilePath("x.txt"), "A");
  EXPECT_EQ(thread.AddWait(0), 0);
  EXPECT_FALSE(thread.IsWaiting());
  EXPECT_EQ(PayloadOf(thread.NextInstructionFromScope(scope)), "a0");
  EXPECT_EQ(thread.AddWait(500), 500);
  EXPECT_EQ(thread.NextInstructionFromScope(scope), nullptr);
  EXPECT_FALSE(thread.IsStopped());
  thread.ReleaseWait(496);
  EXPECT_TRUE(thread.IsWaiting());
  thread.ReleaseWait(4);
  EXPECT_EQ(PayloadOf(thread.NextInstructionFromScope(scope)), "a1");

  EXPECT_EQ(FatalReports([&] { thread.AddWait(-1); }), CLines{"Internal Error 20513-233"});
  EXPECT_EQ(FatalReports([&] { thread.ReleaseWait(-1); }), CLines{"Internal Error 20513-226"});
  EXPECT_EQ(thread.GetWaitCount(), 0);
}

// A frame resolves its routine once per module table and takes the new module when the table
// changes: a file registered again under the same name runs its new routine, never the deleted
// one (ASan would see a stale block).
TEST(ScriptThreadTest, FramesResolveAgainWhenTheTableChanges) {
  const CFilePath file("Script\\Main.txt");
  auto first = std::make_unique<CScriptModule>();
  first->GetGlobalScope().SetMethod("M", Routine("old", 3));
  CModuleTable table;
  table.Insert(file, std::move(first), false);

  CScriptThread thread;
  thread.Call(file, "M");
  EXPECT_EQ(PayloadOf(thread.NextInstructionFromFile(table)), "old0");
  EXPECT_EQ(thread.GetCurrentModule(), table.Find(file));

  auto second = std::make_unique<CScriptModule>();
  second->GetGlobalScope().SetMethod("M", Routine("new", 3));
  table.Insert(file, std::move(second), false);
  EXPECT_EQ(PayloadOf(thread.NextInstructionFromFile(table)), "new1");

  // Another table is another source: the frame resolves there too.
  auto third = std::make_unique<CScriptModule>();
  third->GetGlobalScope().SetMethod("M", Routine("other", 3));
  CModuleTable other;
  other.Insert(file, std::move(third), false);
  EXPECT_EQ(PayloadOf(thread.NextInstructionFromFile(other)), "other2");
}
