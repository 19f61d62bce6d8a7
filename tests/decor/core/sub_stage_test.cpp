// Sub-stage decors inside a stage: the entry they start, the control lock on their listener
// chain, private compiles with statement marks, yields that stay inside, copies without the
// game's flags, what they report as running, the front layer's opacity and the value actions.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "decor/core/stage.h"
#include "decor/core/stage_manager.h"
#include "decor/core/sub_stage.h"
#include "decor/library/color.h"
#include "platform/headless/headless_platform.h"
#include "platform/window_messages.h"
#include "raster/surface.h"
#include "script/compiler/module_cache.h"
#include "script/compiler/script_thread.h"
#include "script/compiler/wait_action.h"
#include "tests/support/script_packs.h"
#include "tests/support/stage_runner.h"

namespace {

using CLog = std::vector<std::string>;

// Records the messages that reach it.
class CRecorder : public platform::CMessageListener {
 public:
  std::vector<uint32_t> seen;
  int OnMessage(platform::WindowHandle, uint32_t message, platform::WPARAM,
                platform::LPARAM) override {
    seen.push_back(message);
    return 0;
  }
};

// A stage that logs the statements its sub-stages report.
class CMarkedStage : public CStage {
 public:
  using CStage::CStage;
  int statements = 0;
  void EnterStatement(const CScriptPosition& position) override {
    ++statements;
    CStage::EnterStatement(position);
  }
};

// A value action of a kind that logs "<name> Begin|Step <ms>|End|Finish" and runs for `length` ms.
class CLoggedValueAction : public CSubStageValueAction {
 public:
  CLoggedValueAction(int kind, std::string name, CLog& log, unsigned length)
      : m_kind(kind), m_name(std::move(name)), m_log(log), m_length(length) {}
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CLoggedValueAction>(*this);
  }
  int GetKind() const override { return m_kind; }
  void Serialize(CSerialStream&) override {}
  bool Begin(CDecor&) override {
    m_log.push_back(m_name + " Begin");
    return true;
  }
  void Step(CDecor&, unsigned ms) override {
    m_elapsed += ms;
    if (ms > 0) m_log.push_back(m_name + " Step " + std::to_string(ms));
  }
  bool IsRunning() const override { return m_elapsed < m_length; }
  void End(CDecor&) override { m_log.push_back(m_name + " End"); }
  void FinishSwitch(CDecor&) override { m_log.push_back(m_name + " Finish"); }

 private:
  int m_kind;
  std::string m_name;
  CLog& m_log;
  unsigned m_length;
  unsigned m_elapsed = 0;
};

class SubStageTest : public ::testing::Test {
 protected:
  SubStageTest() {
    m_stage = &runner.Start(std::make_unique<CMarkedStage>(CFilePath(), CCommandValue()));
  }

  // The file of a new pack holding the script as "Sub.txt" (a name no other test used).
  static std::string Pack(const std::string& script) {
    static int packs = 0;
    const std::string folder = "Sub" + std::to_string(++packs);
    velmora_test::WriteScriptPack(folder, {{"Sub.txt", script}});
    return folder + "\\Sub.txt";
  }
  // A sub-stage of the file and entry, set up by `setup` and attached under "game".
  CSubStage& Attach(const std::string& file, const std::string& entry,
                    const std::function<void(CSubStage&)>& setup = nullptr) {
    auto* subStage = new CSubStage(0, 0, 0, CFilePath(file), CCommandValue(entry));
    if (setup) setup(*subStage);
    m_stage->AddDecor("game", subStage);
    return *subStage;
  }
  void Frame(unsigned ms) { runner.RunFrame(ms); }

  velmora_test::CStageRunner runner;
  platform::headless::CHeadlessPlatform& headless = runner.headless;
  velmora_test::CTestStageShell& shell = runner.shell;
  CStageManager& manager = runner.manager;
  CMarkedStage* m_stage = nullptr;
};

}  // namespace

// An empty entry name starts "Main"; while the script runs, channels 1 and 6 report a running
// action, but only channel 1 an unknown rest time. An empty file starts nothing.
TEST_F(SubStageTest, EmptyEntryStartsMain) {
  CSubStage& subStage = Attach(Pack("motion Other() { }\r\nmotion Main() { wait 1000; }"), "");
  EXPECT_EQ(subStage.GetScriptThread()->GetCurrentLabel(), "Main");
  Frame(16);
  EXPECT_EQ(subStage.GetScriptThread()->GetWaitCount(), 1000 - 16);
  EXPECT_TRUE(subStage.IsActionRunning(6));
  EXPECT_TRUE(subStage.IsActionRunning(1));
  EXPECT_NE(subStage.GetRestActionTime(6), static_cast<unsigned>(-1));
  EXPECT_EQ(subStage.GetRestActionTime(1), static_cast<unsigned>(-1));
  EXPECT_EQ(subStage.GetKind(), 3004);

  m_stage->RemoveDecor("game");
  Frame(0);
  CSubStage& idle = Attach("", "Main");
  EXPECT_TRUE(idle.GetScriptThread()->IsStopped());
  EXPECT_FALSE(idle.IsActionRunning(6));
}

// Under "ControlLock" clicks, the wheel and key presses pass the sub-stage's listeners by and
// reach the owner's next listener; a double click still reaches them; "ControlRelease" lifts it.
TEST_F(SubStageTest, ControlLockKeepsInputFromInnerListeners) {
  CSubStage& subStage = Attach("", "");
  CRecorder inner;
  CRecorder after;
  subStage.AddMessageListener(&inner, 0);
  m_stage->AddMessageListener(&after, 0);
  CVariant lock;
  lock.SetCommand(CCommandValue("ControlLock"));
  subStage.ReceiveMessage(lock);
  const struct {
    uint32_t message;
    bool reachesInner;
  } kCases[] = {
      {platform::WM_LBUTTONDOWN, false},  {platform::WM_MOUSEWHEEL, false},
      {platform::WM_KEY_PRESSED, false},  {platform::WM_MOUSEMOVE, false},
      {platform::WM_LBUTTONDBLCLK, true}, {platform::WM_CONFIG_CHANGED, true},
  };
  for (const auto& test : kCases) {
    inner.seen.clear();
    after.seen.clear();
    m_stage->OnMessage(nullptr, test.message, 0, 0);
    EXPECT_EQ(inner.seen.size(), test.reachesInner ? 1u : 0u) << test.message;
    EXPECT_EQ(after.seen.size(), 1u) << test.message;
  }
  CVariant release;
  release.SetCommand(CCommandValue("ControlRelease"));
  subStage.ReceiveMessage(release);
  inner.seen.clear();
  m_stage->OnMessage(nullptr, platform::WM_LBUTTONDOWN, 0, 0);
  EXPECT_EQ(inner.seen.size(), 1u);
  m_stage->RemoveMessageListener(&after);
  subStage.RemoveMessageListener(&inner);
}

// With record positions the file is compiled privately with statement marks and the owner hears
// of every statement; without, the module comes from the shared cache and the owner hears
// nothing.
TEST_F(SubStageTest, RecordPositionsCompilesPrivatelyWithMarks) {
  const char* script =
      "motion Main() { Move(to = \"none\", x = 5); Move(to = \"none\", x = 6); wait 1000; }";
  for (const bool record : {false, true}) {
    const std::string file = Pack(script);
    m_stage->statements = 0;
    CSubStage& subStage =
        Attach(file, "Main", [record](CSubStage& made) { made.SetRecordPositions(record); });
    Frame(16);
    EXPECT_EQ(GetModuleCache().Find(GetModuleKey(CFilePath(file))) != nullptr, !record);
    if (record) {
      EXPECT_GT(m_stage->statements, 0);
    } else {
      EXPECT_EQ(m_stage->statements, 0);
    }
    EXPECT_EQ(subStage.GetScriptThread()->GetWaitCount(), 1000 - 16);
    m_stage->RemoveDecor("game");
    Frame(0);
  }
}

// A yield inside a sub-stage ends only its own slice unless forward yield is set; a copy keeps
// the file but none of the game's flags or the listener priority.
TEST_F(SubStageTest, YieldStaysInsideUnlessForwarded) {
  const std::string file = Pack("motion Main() { ready (time = 50) { } wait 1000; }");
  for (const bool forward : {false, true}) {
    Attach(file, "Main", [forward](CSubStage& made) { made.SetForwardYield(forward); });
    const int before = shell.skipFrameTimeRequests;
    Frame(16);
    EXPECT_EQ(shell.skipFrameTimeRequests - before, forward ? 1 : 0) << forward;
    m_stage->RemoveDecor("game");
    Frame(0);
  }

  CSubStage original(0, 0, 0, CFilePath(file), CCommandValue("Main"));
  original.SetControlLocked(true);
  original.SetRecordPositions(true);
  original.SetForwardYield(true);
  original.SetListenerPriority(5);
  std::unique_ptr<CDecor> copy(original.Clone());
  auto& clone = static_cast<CSubStage&>(*copy);
  EXPECT_FALSE(clone.IsControlLocked());
  EXPECT_FALSE(clone.IsRecordingPositions());
  EXPECT_FALSE(clone.IsForwardingYield());
  EXPECT_EQ(clone.GetListenerPriority(), 0);
}

// With the animated value 0 the frame shows none of the children of order key 0 or more, while
// those below 0 stay; setting the same value again redraws nothing; a child whose new order key
// takes it to the other layer shows or hides with it.
TEST_F(SubStageTest, AnimatedValueHidesTheFrontLayer) {
  CSubStage& subStage = Attach("", "");
  auto* front = new CColor(0, 0, 0, 4, 4, 0xFFFF0000u, 1);
  m_stage->AddDecor("game/front", front);
  m_stage->AddDecor("game/back", new CColor(4, 0, -1, 4, 4, 0xFF0000FFu, 1));
  CSurface screen;
  ASSERT_EQ(screen.CreateFilled(800, 600, 0), CSurface::kOk);
  auto frame = [&] {
    Frame(16);
    return runner.DrawFrame(screen).size();
  };
  frame();
  EXPECT_EQ(screen.GetPixel(1, 1), 0xFFFF0000u);
  subStage.SetAnimatedValue(0.0);
  EXPECT_EQ(subStage.GetAnimatedValue(), 0.0);
  frame();
  EXPECT_EQ(screen.GetPixel(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(screen.GetPixel(5, 1), 0xFF0000FFu);
  subStage.SetAnimatedValue(0.0);
  EXPECT_EQ(frame(), 0u);
  front->SetOrderKey(-2);
  EXPECT_TRUE(front->IsEffectivelyVisible());
  frame();
  EXPECT_EQ(screen.GetPixel(1, 1), 0xFFFF0000u);
  front->SetOrderKey(0);
  EXPECT_FALSE(front->IsEffectivelyVisible());
  frame();
  EXPECT_EQ(screen.GetPixel(1, 1), 0xFFFFFFFFu);
  subStage.SetAnimatedValue(1.0);
  frame();
  EXPECT_EQ(screen.GetPixel(1, 1), 0xFFFF0000u);
  // Half way, the frame draws the front layer half transparent over the white root.
  subStage.SetAnimatedValue(0.5);
  frame();
  const std::uint32_t half = screen.GetPixel(1, 1);
  EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 0xFF, 2);
  EXPECT_NEAR(static_cast<int>((half >> 8) & 0xFF), 0x80, 2);
  EXPECT_EQ(screen.GetPixel(5, 1), 0xFF0000FFu);
}

// A new value tween finishes the old one before it begins; a new timed switch drops the old one
// without its end; tempo 0 stops the switch but not the tweens; a finished tween is ended.
TEST_F(SubStageTest, ValueActionSlots) {
  CSubStage& subStage = Attach("", "");
  CLog log;
  const CLoggedValueAction tweenA(kKindValueTween, "A", log, 100);
  const CLoggedValueAction tweenB(kKindValueTween, "B", log, 20);
  const CLoggedValueAction switchC(kKindTimedSwitch, "C", log, 100);
  const CLoggedValueAction switchD(kKindTimedSwitch, "D", log, 100);
  subStage.RunInstruction(std::string(), &tweenA);
  subStage.RunInstruction(std::string(), &tweenB);
  EXPECT_EQ(log, (CLog{"A Begin", "A End", "B Begin"}));
  log.clear();
  subStage.RunInstruction(std::string(), &switchC);
  subStage.RunInstruction(std::string(), &switchD);
  EXPECT_EQ(log, (CLog{"C Begin", "D Begin"}));
  EXPECT_TRUE(subStage.IsValueAnimationRunning());

  log.clear();
  subStage.SetTempo(0.0);
  subStage.Tick(16);
  EXPECT_EQ(log, (CLog{"B Step 16"}));
  log.clear();
  subStage.SetTempo(1.0);
  subStage.Tick(16);
  EXPECT_EQ(log, (CLog{"B Step 16", "B End", "D Step 16"}));

  log.clear();
  subStage.StopValueAnimation();
  EXPECT_EQ(log, (CLog{"D Finish"}));
  EXPECT_FALSE(subStage.IsValueAnimationRunning());
}

namespace {

// A held wait of the kind given that logs its End.
class CKindWait : public CWaitActionBase {
 public:
  CKindWait(int kind, CLog& log) : m_kind(kind), m_log(log) {}
  int GetKind() const override { return m_kind; }
  std::unique_ptr<CWaitActionBase> CloneWait() const override {
    return std::make_unique<CKindWait>(m_kind, m_log);
  }
  void Begin(CExecutionContext&) override {}
  void End() override { m_log.push_back("End " + std::to_string(m_kind)); }
  void Poll(unsigned) override {}
  void OnActionEnd(int) override {}

 private:
  int m_kind;
  CLog& m_log;
};

}  // namespace

// ReleaseWait ends a held key wait and nothing else; Restart runs another file from "Main" when
// the entry has no name, and empties the sub-stage when asked.
TEST_F(SubStageTest, ReleaseWaitAndRestart) {
  CSubStage& subStage = Attach(Pack("motion Main() { wait 1000; }"), "Main");
  CLog log;
  const CKindWait other(30008, log);
  subStage.RunInstruction(std::string(), &other);
  EXPECT_FALSE(subStage.ReleaseWait());
  EXPECT_TRUE(log.empty());
  const CKindWait key(30007, log);
  subStage.RunInstruction(std::string(), &key);
  EXPECT_EQ(log, (CLog{"End 30008"}));
  EXPECT_TRUE(subStage.ReleaseWait());
  EXPECT_EQ(log, (CLog{"End 30008", "End 30007"}));
  EXPECT_EQ(subStage.GetWaitAction(), nullptr);

  m_stage->AddDecor("game/child", new CColor(0, 0, 0, 4, 4, 0xFFFF0000u, 1));
  subStage.Restart(CFilePath(Pack("motion Main() { wait 100; }")), CCommandValue(), true);
  EXPECT_EQ(subStage.GetScriptThread()->GetCurrentLabel(), "Main");
  Frame(16);
  EXPECT_EQ(subStage.GetChild("child"), nullptr);
  EXPECT_EQ(subStage.GetScriptThread()->GetWaitCount(), 100 - 16);
}
