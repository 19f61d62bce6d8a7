// Stages and their manager: the order of the calls of a call, a return and a jump, the shared
// data written before switches, a stage's start script and its time slice, its redraw and
// present of the changed cells, and the script stage's states.

#include <gtest/gtest.h>

#include "decor/core/script_stage.h"
#include "decor/core/stage.h"
#include "decor/core/stage_manager.h"
#include "decor/library/color.h"
#include "foundation/math2d.h"
#include "platform/headless/headless_platform.h"
#include "platform/window_messages.h"
#include "raster/surface.h"
#include "script/compiler/script_thread.h"
#include "tests/fatal_reports.h"
#include "tests/support/recording_sound.h"
#include "tests/support/stage_runner.h"

using velmora_test::CRecordingSound;
using velmora_test::CStageRunner;
using velmora_test::CTestSharedData;
using velmora_test::CTestStageShell;
using velmora_test::ScriptStage;

namespace {

using CLines = std::vector<std::string>;

// A bare stage that logs every call of the manager as "<name>.<operation>".
class CLoggingStage : public CStageBase {
 public:
  CLoggingStage(std::string name, CLines& log) : m_name(std::move(name)), m_log(log) {}
  ~CLoggingStage() override { Log("deleted"); }

  bool acceptResults = true;
  // The result this stage passes on to its own caller, when called ("" none).
  std::string passedOn;

  void Start(CStageManager& manager) override {
    Log("Start");
    CStageBase::Start(manager);
  }
  void Shutdown() override { Log("Shutdown"); }
  void BeginFrame() override {}
  void Update(unsigned elapsedMs) override { Log("Update " + std::to_string(elapsedMs)); }
  void Prepare(const CTransform2D&) override {}
  void Draw(CSurface&, const CTransform2D&, const CIntRect*) override {}
  void Present(CPresentTarget&) override {}
  std::unique_ptr<CStageBase> Clone() const override {
    return std::make_unique<CLoggingStage>(m_name, m_log);
  }
  void Suspend() override {
    Log("Suspend");
    CStageBase::Suspend();
  }
  void Resume() override {
    Log("Resume");
    CStageBase::Resume();
  }
  void Invalidate() override { Log("Invalidate"); }
  bool AcceptsResult(CStageBase& finishing, const std::string& result) override {
    Log("AcceptsResult(" + NameOf(finishing) + ", " + result + ")");
    return acceptResults;
  }
  void TakeResult(CStageBase& finishing, const std::string& result) override {
    Log("TakeResult(" + NameOf(finishing) + ", " + result + ")");
  }
  void OnReturned(CStageBase& self, const std::string& result) override {
    Log("OnReturned(" + NameOf(self) + ", " + result + ")");
  }
  void OnRetired() override { Log("OnRetired"); }
  bool PassesResultOn(const std::string& result) override {
    return !passedOn.empty() && result == passedOn;
  }

 private:
  static std::string NameOf(CStageBase& stage) { return static_cast<CLoggingStage&>(stage).m_name; }
  void Log(const std::string& what) { m_log.push_back(m_name + "." + what); }

  std::string m_name;
  CLines& m_log;
};

// A stage that logs the milliseconds each advance of its script's time gives its decors.
class CTickLog : public CStage {
 public:
  using CStage::CStage;
  std::vector<unsigned> ticks;
  void Tick(unsigned elapsedMs) override {
    ticks.push_back(elapsedMs);
    CStage::Tick(elapsedMs);
  }
};

class StageTest : public ::testing::Test {
 protected:
  CStageRunner runner;
  platform::headless::CHeadlessPlatform& headless = runner.headless;
  CTestStageShell& shell = runner.shell;
  CStageManager& manager = runner.manager;
};

}  // namespace

// A call suspends the caller under the new stage; a return offers the caller the result,
// resumes and redraws it, and deletes the finished stage only at the next update; a jump retires
// the caller at once. Each switch makes the next frame count 17 ms; a return with nothing to
// return to changes nothing, and a caller that refuses the result keeps the called stage.
TEST_F(StageTest, ManagerSwitchesInTheirOrder) {
  CLines log;
  manager.SetFirstStage(std::make_unique<CLoggingStage>("A", log));
  EXPECT_EQ(log, CLines{"A.Start"});
  EXPECT_TRUE(shell.filtersStarted);
  // The manager and its sound system.
  EXPECT_EQ(shell.mainWindow.CountListeners(), 2);

  log.clear();
  EXPECT_EQ(manager.CallStage(std::make_unique<CLoggingStage>("B", log)), 0);
  EXPECT_EQ(log, (CLines{"A.Suspend", "B.Start"}));
  EXPECT_EQ(manager.GetStageCount(), 2);

  log.clear();
  EXPECT_EQ(manager.ReturnStage("ok"), 0);
  EXPECT_EQ(log, (CLines{"A.AcceptsResult(B, ok)", "A.TakeResult(B, ok)", "B.Suspend",
                         "B.OnRetired", "A.Resume", "A.Invalidate", "A.OnReturned(A, ok)"}));
  log.clear();
  runner.RunFrame(16);
  EXPECT_EQ(log, (CLines{"B.Shutdown", "B.deleted", "A.Update 16"}));

  log.clear();
  EXPECT_EQ(manager.JumpStage(std::make_unique<CLoggingStage>("C", log)), 0);
  EXPECT_EQ(log, (CLines{"A.Suspend", "A.OnRetired", "C.Start"}));
  EXPECT_EQ(manager.GetStageCount(), 1);
  EXPECT_EQ(shell.skipFrameTimeRequests, 3);

  log.clear();
  EXPECT_EQ(manager.ReturnStage("none"), 1);
  EXPECT_EQ(log, (CLines{}));
  EXPECT_EQ(shell.skipFrameTimeRequests, 3);

  auto refusing = std::make_unique<CLoggingStage>("D", log);
  refusing->acceptResults = false;
  manager.CallStage(std::move(refusing));
  manager.CallStage(std::make_unique<CLoggingStage>("E", log));
  log.clear();
  EXPECT_EQ(manager.ReturnStage("no"), 2);
  EXPECT_EQ(log, (CLines{"D.AcceptsResult(E, no)"}));
  EXPECT_EQ(manager.GetStageCount(), 3);

  log.clear();
  manager.Shutdown();
  EXPECT_EQ(log, (CLines{"E.Suspend", "E.OnRetired", "C.Suspend", "C.OnRetired", "D.Suspend",
                         "D.OnRetired", "A.Shutdown", "A.deleted", "E.Shutdown", "E.deleted",
                         "C.Shutdown", "C.deleted", "D.Shutdown", "D.deleted"}));
  EXPECT_EQ(shell.mainWindow.CountListeners(), 0);
  EXPECT_FALSE(shell.filtersStarted);
}

// A result that a caller passes on goes past it in one return: the finishing stage and the
// passing caller are retired (the finishing one first), and the stage under them takes the result
// and resumes; the bottom stage takes it although it would pass it on, as there is no stage under
// it. Another result stops at the caller.
TEST_F(StageTest, ACallerThatPassesAResultOnIsRetiredWithTheFinishingStage) {
  CLines log;
  const auto passing = [&](const char* name) {
    auto stage = std::make_unique<CLoggingStage>(name, log);
    stage->passedOn = "Load";
    return stage;
  };
  manager.SetFirstStage(passing("A"));
  manager.CallStage(passing("B"));
  manager.CallStage(std::make_unique<CLoggingStage>("C", log));
  log.clear();
  EXPECT_EQ(manager.ReturnStage("Load"), 0);
  EXPECT_EQ(log, (CLines{"A.AcceptsResult(C, Load)", "A.TakeResult(C, Load)", "C.Suspend",
                         "C.OnRetired", "B.Suspend", "B.OnRetired", "A.Resume", "A.Invalidate",
                         "A.OnReturned(A, Load)"}));
  EXPECT_EQ(manager.GetStageCount(), 1);
  EXPECT_EQ(shell.skipFrameTimeRequests, 3);

  manager.CallStage(passing("D"));
  manager.CallStage(std::make_unique<CLoggingStage>("E", log));
  log.clear();
  EXPECT_EQ(manager.ReturnStage("Back"), 0);
  EXPECT_EQ(log.front(), "D.AcceptsResult(E, Back)");
  EXPECT_EQ(manager.GetStageCount(), 2);
  manager.Shutdown();
}

// "UserData/Share.dat" is written before a switch only after a share variable changed, before
// the new stage starts; a failed write is reported and the switch goes on.
TEST_F(StageTest, SharedDataIsSavedOnSwitchesAfterAChange) {
  CLines log;
  CTestSharedData shared;
  shared.log = &log;
  manager.SetSharedData(&shared);
  manager.SetFirstStage(std::make_unique<CLoggingStage>("A", log));
  manager.CallStage(std::make_unique<CLoggingStage>("B", log));
  manager.ReturnStage("");
  EXPECT_TRUE(shared.saves.empty());

  shared.changed = true;
  log.clear();
  manager.JumpStage(std::make_unique<CLoggingStage>("C", log));
  EXPECT_EQ(log, (CLines{"save UserData\\Share.dat", "A.Suspend", "A.OnRetired", "C.Start"}));
  manager.CallStage(std::make_unique<CLoggingStage>("D", log));
  EXPECT_EQ(shared.saves.size(), 1u);

  shared.changed = true;
  shared.saveResult = 5;
  EXPECT_EQ(manager.ReturnStage(""), 0);
  EXPECT_EQ(shared.saves.size(), 2u);
  EXPECT_EQ(headless.messageBoxes.Shown().size(), 1u);
  manager.Shutdown();
}

// The start script runs to its first wait while the stage starts, before any frame; a wait of
// 100 ms at 30 ms frames gives the decors 30, 30 and 30 ms, then the 10 ms that end the wait,
// then each following wait's time, then the rest of the frame.
TEST_F(StageTest, WaitsSplitTheFrameTime) {
  CTickLog& stage = runner.Start(ScriptStage<CTickLog>("motion Main() { wait 100; wait 5; }"));
  EXPECT_EQ(stage.GetScriptThread()->GetWaitCount(), 100);
  EXPECT_TRUE(stage.ticks.empty());
  EXPECT_TRUE(stage.IsFirstRun());
  for (int frame = 0; frame < 4; ++frame) runner.RunFrame(30);
  EXPECT_EQ(stage.ticks, (std::vector<unsigned>{30, 30, 30, 10, 5, 15}));
  EXPECT_TRUE(stage.IsScriptStopped());
  manager.Shutdown();
}

// While the stage's own script compiles, the compiler asks the stage about names the module
// does not know yet; the stage answers from what lies beyond the module, so a built-in function
// in a declaration compiles and runs.
TEST_F(StageTest, NamesResolveWhileTheScriptCompiles) {
  CStage& stage = runner.Start(ScriptStage("motion Main() { int $n = abs(-3); wait $n; }"));
  EXPECT_EQ(stage.GetScriptThread()->GetWaitCount(), 3);
  manager.Shutdown();
}

// A call site keeps the function it found last only for the class and module it was found
// under: the same site in a module function finds the module's function, then, while a struct's
// function runs it, the struct's function of the same name, then the module's again.
TEST_F(StageTest, CallSitesFollowTheRunningStruct) {
  CStage& stage = runner.Start(
      ScriptStage("function int Get() { return 2; }\r\n"
                  "function int Helper() { return Get(); }\r\n"
                  "struct Box { int $v = 0; function int Get() { return 7; } "
                  "function int Via() { return Helper(); } }\r\n"
                  "motion Main() { Box $b; wait Helper() * 10000 + $b.Via() * 100 + Helper(); }"));
  EXPECT_EQ(stage.GetScriptThread()->GetWaitCount(), 20702);
  manager.Shutdown();
}

// The first frame redraws and presents the whole white screen; a frame in which nothing changed
// presents nothing; a decor added later redraws only the cells it covers.
TEST_F(StageTest, DrawsAndPresentsOnlyTheChangedCells) {
  CStage& stage = runner.Start(velmora_test::EmptyStage());
  CSurface screen;
  ASSERT_EQ(screen.CreateFilled(800, 600, 0), CSurface::kOk);
  auto frame = [&] {
    runner.RunFrame(16);
    return runner.DrawFrame(screen);
  };
  const std::vector<CIntRect> first = frame();
  EXPECT_TRUE(stage.IsScriptStopped());
  CIntRect covered;
  for (const CIntRect& rect : first) UnionRect(covered, covered, rect);
  EXPECT_EQ(covered, CIntRect(0, 0, 800, 600));
  for (int y = 0; y < 600; y += 37) EXPECT_EQ(screen.GetPixel((y * 7) % 800, y), 0xFFFFFFFFu);
  EXPECT_TRUE(frame().empty());

  stage.AddDecor("box", new CColor(100, 75, 0, 100, 75, 0xFF102030u, 1));
  EXPECT_EQ(frame(), (std::vector<CIntRect>{CIntRect(100, 75, 200, 150)}));
  EXPECT_EQ(screen.GetPixel(150, 100), 0xFF102030u);
  EXPECT_EQ(screen.GetPixel(99, 100), 0xFFFFFFFFu);
  EXPECT_EQ(shell.menuBarUpdates, 3);
  manager.Shutdown();
}

// Stage scripts run the test command "Note" into the runner's notes, stamped with the frame time
// run so far; a key press offered to the main window's chain ends a key wait.
TEST_F(StageTest, RunnerTakesNotesAndKeys) {
  runner.Start(ScriptStage("motion Main() { Note(v = \"start\"); WaitKey(); Note(v = 2); }"));
  runner.RunFrame(16);
  EXPECT_EQ(runner.notes, (CLines{"start@0"}));
  EXPECT_EQ(runner.PressKey(platform::VK_RETURN), 1);
  runner.RunFrames(16, 2);
  EXPECT_EQ(runner.notes, (CLines{"start@0", "2@48"}));
}

// A stage never started through a manager has nothing to return to.
TEST_F(StageTest, ReturnWithoutManager) {
  CStage stage{CFilePath(), CCommandValue()};
  EXPECT_EQ(stage.ReturnStage("x"), -1);
}

namespace {

// A script stage that logs its states' changes.
class CStateLog : public CScriptStage {
 public:
  using CScriptStage::CScriptStage;
  CLines log;
  void OnEnterState(int state) override { log.push_back("enter " + std::to_string(state)); }
  void OnLeaveState(int state) override { log.push_back("leave " + std::to_string(state)); }
};

}  // namespace

// A change with an entry leaves at once, reads 1 while the entry runs and enters when the
// entry's script stops; changes to the current state, and while a change is pending, do
// nothing; the history leads back.
TEST_F(StageTest, ScriptStageStates) {
  CStateLog& stage =
      runner.Start(ScriptStage<CStateLog>("motion Main() {}\r\nmotion Slow() { wait 500; }"));
  EXPECT_EQ(stage.GetState(), 0);

  EXPECT_EQ(stage.ChangeState(0), 0);
  stage.ChangeStateWithEntry(5, CCommandValue("Slow"));
  EXPECT_EQ(stage.log, (CLines{"leave 0"}));
  EXPECT_EQ(stage.GetState(), 1);
  EXPECT_EQ(stage.ChangeState(7), 1);
  for (int frame = 0; frame < 16; ++frame) runner.RunFrame(30);
  EXPECT_EQ(stage.GetState(), 1);
  runner.RunFrame(30);
  EXPECT_EQ(stage.log, (CLines{"leave 0", "enter 5"}));

  stage.ChangeStateWithHistory(7, CCommandValue());
  EXPECT_EQ(stage.GetState(), 7);
  stage.ReturnToPreviousState();
  EXPECT_EQ(stage.GetState(), 5);
  EXPECT_TRUE(stage.GetHistory().empty());
  stage.ReturnToPreviousState();
  EXPECT_EQ(stage.log, (CLines{"leave 0", "enter 5", "leave 5", "enter 7", "leave 7", "enter 5"}));
  EXPECT_EQ(velmora_test::FatalReports([&] { stage.RunEntryByName("Missing"); }),
            (CLines{"Internal Error 20543-290"}));
  manager.Shutdown();
}

// A stage's scripts reach the manager's sound system, none without a manager; the manager starts it with its first stage, updates it each frame and stops it at shut-down.
TEST_F(StageTest, StagesReachTheManagersSound) {
  CStage alone(CFilePath(), CCommandValue("Main"));
  EXPECT_EQ(alone.GetSoundSystem(), nullptr);

  auto owned = std::make_unique<CRecordingSound>();
  CRecordingSound& sound = *owned;
  manager.SetSound(std::move(owned));
  auto stageOwned = ScriptStage("motion Main() { wait 1000; }");
  CStage& stage = *stageOwned;
  manager.SetFirstStage(std::move(stageOwned));
  EXPECT_EQ(stage.GetSoundSystem(), &sound);
  manager.Update(16);
  manager.Update(17);
  manager.Shutdown();
  EXPECT_EQ(sound.log, (std::vector<std::string>{"Start", "Stop"}));
  EXPECT_EQ(sound.updatedMs, 33u);
}
