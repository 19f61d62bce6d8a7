// The "ready" statement of a stage: a block of three CreateImage lines with and without loading
// ahead, durations longer and shorter than the loading, and the wait list's stop on a decor that
// cannot be prepared.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/create_instructions.h"
#include "decor/core/node.h"
#include "decor/core/ready_state.h"
#include "decor/core/script_object.h"
#include "decor/core/stage.h"
#include "decor/core/stage_manager.h"
#include "platform/headless/headless_platform.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "script/compiler/call_by_name.h"
#include "script/compiler/code_block.h"
#include "script/compiler/handler_registry.h"
#include "script/compiler/script_compiler.h"
#include "script/compiler/script_thread.h"
#include "script/values/command_template.h"
#include "tests/support/script_packs.h"
#include "tests/support/stage_runner.h"

namespace {

// The stage shell with the configuration's IsReadyable of the test's choice.
class CReadyShell : public velmora_test::CTestStageShell {
 public:
  bool readyable = true;
  bool IsReadyable() override { return readyable; }
};

std::string PngOf(int width, int height) {
  CSurface picture;
  picture.CreateFilled(width, height, 0xFF405060u);
  std::vector<unsigned char> bytes;
  EncodePng(picture, bytes);
  return std::string(bytes.begin(), bytes.end());
}

class ReadyTest : public ::testing::Test {
 protected:
  // A stage whose script is a ready block of the duration creating "a", "b" and "c", then a
  // wait of 1000 ms that shows where the script stands.
  CStage& Start(int duration) {
    static int packs = 0;  // a pack name no other test used
    const std::string folder = "Ready" + std::to_string(++packs);
    const std::string script = "motion Main() { ready (time = " + std::to_string(duration) +
                               ") { CreateImage(name = \"a\", image = \"a.png\"); "
                               "CreateImage(name = \"b\", image = \"b.png\"); "
                               "CreateImage(name = \"c\", image = \"c.png\"); } wait 1000; }";
    velmora_test::WriteScriptPack(folder, {{"Main.txt", script},
                                           {"a.png", PngOf(4, 4)},
                                           {"b.png", PngOf(5, 5)},
                                           {"c.png", PngOf(6, 6)}});
    return runner.Start(
        std::make_unique<CStage>(CFilePath(folder + "\\Main.txt"), CCommandValue("Main")));
  }
  void Frame(unsigned ms) { runner.RunFrame(ms); }
  // How many of the three decors are in the tree.
  static int Created(CStage& stage) {
    int count = 0;
    for (const char* name : {"a", "b", "c"})
      count += stage.GetRootDecor()->GetChild(name) != nullptr ? 1 : 0;
    return count;
  }
  static int Waiting(CStage& stage) {
    return static_cast<int>(stage.GetReadyState().GetWaitList().GetSize());
  }
  static int WaitCount(CStage& stage) { return stage.GetScriptThread()->GetWaitCount(); }

  CReadyShell shell;
  velmora_test::CStageRunner runner{shell};
  platform::headless::CHeadlessPlatform& headless = runner.headless;
  CStageManager& manager = runner.manager;
};

}  // namespace

// A duration of 0 neither yields nor waits: the block runs at once and the script goes on.
TEST_F(ReadyTest, ZeroDurationRunsTheBlockAtOnce) {
  for (const bool readyable : {true, false}) {
    shell.readyable = readyable;
    CStage& stage = Start(0);
    EXPECT_EQ(Created(stage), 3) << readyable;
    EXPECT_EQ(WaitCount(stage), 1000) << readyable;
    manager.Shutdown();
  }
}

// Without loading ahead, 300 ms yield the frame at the start, run the block in the next frame,
// then wait 300 ms after it.
TEST_F(ReadyTest, WithoutLoadingAheadTheBlockRunsNextFrameThenWaits) {
  shell.readyable = false;
  CStage& stage = Start(300);
  EXPECT_EQ(Created(stage), 0);
  EXPECT_EQ(WaitCount(stage), 0);
  Frame(16);
  EXPECT_EQ(Created(stage), 3);
  EXPECT_EQ(WaitCount(stage), 300 - 16);
  manager.Shutdown();
}

// Loading ahead, the pictures load on three consecutive frames, appear together in the third,
// and the script waits out the rest of the 300 ms before it goes on.
TEST_F(ReadyTest, PicturesLoadOnePerFrameAndAppearTogether) {
  CStage& stage = Start(300);
  EXPECT_TRUE(stage.GetReadyState().IsActive());
  EXPECT_EQ(Waiting(stage), 3);
  for (int frame = 1; frame <= 2; ++frame) {
    Frame(16);
    EXPECT_EQ(Waiting(stage), 3 - frame);
    EXPECT_EQ(Created(stage), 0);
  }
  Frame(16);
  EXPECT_FALSE(stage.GetReadyState().IsActive());
  EXPECT_EQ(Created(stage), 3);
  EXPECT_EQ(WaitCount(stage), 300 - 48);
  Frame(252);
  EXPECT_EQ(WaitCount(stage), 1000);
  manager.Shutdown();
}

// A duration shorter than the loading: at its end what is still waiting loads at once, everything
// appears, and the frame ends there (the script takes no more of it). The end comes in the frame
// that reaches the duration: 32 ms end a duration of 32, while one of 33 still loads.
TEST_F(ReadyTest, ShortDurationLoadsTheRestAtItsEnd) {
  CStage& longer = Start(33);
  Frame(16);
  Frame(16);
  EXPECT_TRUE(longer.GetReadyState().IsActive());
  EXPECT_EQ(Waiting(longer), 1);
  manager.Shutdown();

  CStage& stage = Start(32);
  Frame(16);
  EXPECT_EQ(Waiting(stage), 2);
  EXPECT_EQ(Created(stage), 0);
  Frame(16);
  EXPECT_FALSE(stage.GetReadyState().IsActive());
  EXPECT_EQ(Created(stage), 3);
  EXPECT_EQ(WaitCount(stage), 0);
  Frame(16);
  EXPECT_EQ(WaitCount(stage), 1000 - 16);
  manager.Shutdown();
}

namespace {

// A decor whose preparation answers `answer` and counts its calls.
class CPreparedNode : public CNode {
 public:
  explicit CPreparedNode(int answer) : CNode(0, 0, 0), m_answer(answer) {}
  int Prepare() override {
    ++prepared;
    return m_answer;
  }
  int prepared = 0;

 private:
  int m_answer;
};

}  // namespace

// A decor that answers nonzero stops the preparation per frame: later polls prepare nothing,
// and the list counts as done. Waiters are taken only while the list is inactive.
TEST(ReadyWaitList, NonzeroAnswerStopsThePreparation) {
  CPreparedNode first(0);
  CPreparedNode refusing(1);
  CPreparedNode last(0);
  CReadyWaitList list;
  for (CPreparedNode* node : {&first, &refusing, &last}) list.Add(node);
  list.Activate();
  list.Add(&first);
  EXPECT_EQ(list.GetSize(), 3u);
  EXPECT_FALSE(list.IsDone());
  list.Poll();
  list.Poll();
  EXPECT_FALSE(list.IsActive());
  list.Poll();
  list.PrepareAll();
  EXPECT_EQ(first.prepared, 1);
  EXPECT_EQ(refusing.prepared, 1);
  EXPECT_EQ(last.prepared, 0);
  EXPECT_TRUE(list.IsDone());

  // Active with every waiter prepared at once.
  list.Reset();
  list.Add(&last);
  list.Activate();
  list.PrepareAll();
  EXPECT_EQ(last.prepared, 1);
  EXPECT_TRUE(list.IsDone());
}

namespace {

constexpr const char* kHolderFile = "ReadyObjects\\Classes.txt";

// The compiler of the next test: "TestObject()" creates the Object "obj" of the class Holder, as
// CreateObject will.
class CObjectCompiler : public CScriptCompiler {
 public:
  using CScriptCompiler::CScriptCompiler;
  int CompileConstructorCommand(CCommandInterface& command, CCodeBlock& block) override {
    if (command.GetName() != "TestObject")
      return CScriptCompiler::CompileConstructorCommand(command, block);
    block.Append(std::make_unique<CCreateDecorInstruction>(
        "obj",
        std::make_unique<CObject>(0, 0, 0, CFilePath(kHolderFile), CCommandValue("Holder"))));
    return kDispatchDone;
  }
  static std::unique_ptr<CScriptCompiler> Make(CVariableLookup* variables,
                                               CFunctionLookup* functions, int mode) {
    return std::make_unique<CObjectCompiler>(variables, functions, mode);
  }
};

}  // namespace

// A script object created in a ready block runs its constructor ahead, during the expansion:
// what the constructor creates waits with the object and appears with it, and the object's
// Start does not run the constructor again.
TEST_F(ReadyTest, ScriptObjectsRunTheirConstructorAhead) {
  struct CFactoryGuard {
    CRunTimeCompilerFactory kept = SetRunTimeCompilerFactory(&CObjectCompiler::Make);
    ~CFactoryGuard() { SetRunTimeCompilerFactory(kept); }
  } factory;
  velmora_test::WriteScriptPack(
      "ReadyObjects",
      {{"Classes.txt",
        "class Holder {\r\n  int $runs = 0;\r\n"
        "  method Holder() { operate $runs += 1; CreateImage(name = \"pic\", image = \"a.png\"); "
        "}\r\n}\r\n"},
       {"Main.txt", "motion Main() { ready (time = 300) { TestObject(); } wait 1000; }"},
       {"a.png", PngOf(4, 4)}});
  auto owned = std::make_unique<CStage>(CFilePath("ReadyObjects\\Main.txt"), CCommandValue("Main"));
  CStage& stage = *owned;
  manager.SetFirstStage(std::move(owned));
  EXPECT_EQ(Waiting(stage), 2);
  EXPECT_EQ(stage.GetRootDecor()->GetChild("obj"), nullptr);
  Frame(16);
  Frame(16);
  ASSERT_NE(stage.GetRootDecor()->FindByPath("obj/pic"), nullptr);
  auto& object = static_cast<CObject&>(*stage.GetRootDecor()->GetChild("obj"));
  EXPECT_EQ(object.GetMembers().Find("runs")->GetValue().GetInt(), 1);
  EXPECT_EQ(WaitCount(stage), 300 - 32);
  manager.Shutdown();
}
