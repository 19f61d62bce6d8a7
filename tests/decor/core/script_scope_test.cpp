// The dispatch every script scope shares: instructions with a target go to the decors the path
// names, actions without one to the root decor, a wait or select action is held (one at a time)
// and hears of ended actions, a wait may end itself from inside its own calls, and a higher
// layer's statements reach only that layer's scope. Also the defaults of the context's input
// tests.

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "tests/decor/core/decor_test_support.h"
#include "tests/support/script_test_scope.h"

using decor_test::CallLog;
using decor_test::CFakeAction;
using velmora_test::CTestScriptScope;

namespace {

// A wait action that logs its calls under its name; a copy logs its deletion. It may end itself
// from inside Begin or Poll, and logs once more after that.
class CLoggingWait : public CWaitActionBase {
 public:
  CLoggingWait(CallLog& log, std::string name) : m_log(&log), m_name(std::move(name)) {}
  CLoggingWait(const CLoggingWait& other) = default;
  ~CLoggingWait() override {
    if (m_isCopy) Log("deleted");
  }
  int GetKind() const override { return kKindWaitAction; }
  std::unique_ptr<CWaitActionBase> CloneWait() const override {
    auto copy = std::make_unique<CLoggingWait>(*this);
    copy->m_isCopy = true;
    return copy;
  }
  void Begin(CExecutionContext& context) override {
    m_context = &context;
    Log("begin");
    if (endOnBegin) EndHere();
  }
  void End() override { Log("end"); }
  void Poll(unsigned elapsedMs) override {
    Log("poll " + std::to_string(elapsedMs));
    if (endOnPoll) EndHere();
  }
  void OnActionEnd(int channel) override { Log("channel " + std::to_string(channel)); }

  bool endOnBegin = false;
  bool endOnPoll = false;

 private:
  void Log(const std::string& what) const { m_log->push_back(m_name + " " + what); }
  // Ends itself, then still reads its own fields.
  void EndHere() {
    m_context->EndWait();
    Log("after end");
  }

  CallLog* m_log;
  std::string m_name;
  CExecutionContext* m_context = nullptr;
  bool m_isCopy = false;
};

// A statement of a category a higher layer owns (the game's), which logs the context it ran
// with.
class CGameStatement : public CInstruction {
 public:
  explicit CGameStatement(std::vector<const CExecutionContext*>& runs) : m_runs(&runs) {}
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CGameStatement>(*this);
  }
  int GetCategory() const override { return kCategoryGame; }
  int GetKind() const override { return 0x7FFF0000; }
  void Serialize(CSerialStream&) override {}
  void Execute(CExecutionContext& context) const override { m_runs->push_back(&context); }

 private:
  std::vector<const CExecutionContext*>* m_runs;
};

// A scope of the higher layer: it runs the game's statements with itself.
class CGameScope : public CTestScriptScope {
 protected:
  void RunHigherLayerInstruction(const CInstructionRoot& instruction) override {
    if (instruction.GetCategory() == kCategoryGame)
      static_cast<const CInstruction&>(instruction).Execute(*this);
  }
};

}  // namespace

// A target hands the action to every decor the path pattern names and to nothing else; without
// one the root decor takes it; a stage-wide category reaching the stage itself is dropped.
TEST(ScriptScopeTest, ActionsGoToTheirDecors) {
  platform::headless::InstallHeadless();
  CallLog log;  // outlives the scope, whose decors log as they go
  CTestScriptScope scope;
  auto* a = decor_test::AddShown(scope.root, "a", new decor_test::CLoggingNode(log, "a"));
  decor_test::AddShown(scope.root, "b", new decor_test::CLoggingNode(log, "b"));
  EXPECT_EQ(a->GetContext(), &scope);
  log.clear();

  const CFakeAction move(log, "move", kCategoryPosition, 10);
  scope.RunInstruction("a", &move);
  EXPECT_EQ(log, (CallLog{"move begin", "move step 0"}));
  log.clear();
  scope.RunInstruction("nothing", &move);
  const CFakeAction all(log, "all", kCategoryApplyAtOnce, 0);
  scope.RunInstruction("*", &all);
  EXPECT_EQ(log, (CallLog{"all execute", "all execute"}));
  log.clear();
  const CFakeAction own(log, "own", kCategoryApplyAtOnce, 0);
  const CFakeAction stage(log, "stage", kCategoryLastAction, 0);
  scope.RunInstruction("", &own);
  scope.RunInstruction("", &stage);
  EXPECT_EQ(log, (CallLog{"own execute"}));
}

// One wait at a time: a new one ends and deletes the held one before it begins; the held wait is
// polled every slice (also with 0 ms) and hears of every action that ends in the scope's decors.
TEST(ScriptScopeTest, OneWaitIsHeldAtATime) {
  platform::headless::InstallHeadless();
  CallLog log;  // outlives the scope, whose decors log as they go
  CTestScriptScope scope;
  const CLoggingWait first(log, "first");
  const CLoggingWait second(log, "second");
  scope.RunInstruction("", &first);
  scope.RunInstruction("", &second);
  EXPECT_EQ(log, (CallLog{"first begin", "first end", "first deleted", "second begin"}));
  log.clear();

  decor_test::AddShown(scope.root, "a", new decor_test::CLoggingNode(log, "a"));
  const CFakeAction move(log, "move", kCategoryPosition, 10);
  log.clear();
  scope.RunInstruction("a", &move);
  log.clear();
  scope.RunFrame(0);
  scope.RunFrame(16);
  EXPECT_EQ(log, (CallLog{"second poll 0", "a tick", "move step 16", "move end", "second channel 2",
                          "move delete", "second poll 16"}));
  log.clear();
  scope.EndWait();
  EXPECT_EQ(log, (CallLog{"second end", "second deleted"}));
  EXPECT_EQ(scope.GetWaitAction(), nullptr);
}

// A wait that ends itself from inside Begin or Poll is ended at once and deleted only once that
// call has returned.
TEST(ScriptScopeTest, AWaitMayEndItselfFromInside) {
  platform::headless::InstallHeadless();
  CallLog log;  // outlives the scope, whose decors log as they go
  CTestScriptScope scope;
  CLoggingWait atBegin(log, "w");
  atBegin.endOnBegin = true;
  scope.RunInstruction("", &atBegin);
  EXPECT_EQ(log, (CallLog{"w begin", "w end", "w after end", "w deleted"}));
  EXPECT_EQ(scope.GetWaitAction(), nullptr);
  log.clear();

  CLoggingWait atPoll(log, "p");
  atPoll.endOnPoll = true;
  scope.RunInstruction("", &atPoll);
  scope.RunFrame(5);
  EXPECT_EQ(log, (CallLog{"p begin", "p poll 5", "p end", "p after end", "p deleted"}));
}

// By default only the left button, Enter and Space end a key wait, decide a select or push a
// button; the other buttons and the wheel never do. Text sizes are used as written.
TEST(ScriptScopeTest, DefaultInputTests) {
  platform::headless::InstallHeadless();
  CTestScriptScope scope;
  CExecutionContext& context = scope;
  const struct {
    int code;
    bool accepted;
  } kMessages[] = {{0x0201, true}, {0x0204, false}, {0x0207, false}, {-1, false}, {1, false}};
  for (const auto& c : kMessages) {
    EXPECT_EQ(context.IsWaitKeyMessage(c.code), c.accepted) << c.code;
    EXPECT_EQ(context.IsSelectMessage(c.code), c.accepted) << c.code;
    EXPECT_EQ(context.IsButtonMessage(c.code), c.accepted) << c.code;
  }
  const struct {
    int key;
    bool accepted;
  } kKeys[] = {{13, true}, {32, true}, {27, false}, {9, false}, {0x25, false}};
  for (const auto& c : kKeys) {
    EXPECT_EQ(context.IsWaitKeyKey(c.key), c.accepted) << c.key;
    EXPECT_EQ(context.IsSelectKey(c.key), c.accepted) << c.key;
    EXPECT_EQ(context.IsButtonKey(c.key), c.accepted) << c.key;
  }
  EXPECT_EQ(context.GetTextScaleFactor(), 1.0);
}

// The game's statements reach the higher layer's scope whatever their target and however they
// are run (a script's entry, a synchronous call's execution); an engine scope ignores them and
// holds no wait, runs no decor action for them.
TEST(ScriptScopeTest, HigherLayerCategoryReachesItsOverride) {
  platform::headless::InstallHeadless();
  std::vector<const CExecutionContext*> runs;
  const CGameStatement statement(runs);

  CGameScope game;
  game.RunInstruction("", &statement);
  game.RunInstruction("a/b", &statement);
  game.ExecuteInstruction(&statement);
  EXPECT_EQ(runs, (std::vector<const CExecutionContext*>{&game, &game, &game}));

  runs.clear();
  CallLog log;
  CTestScriptScope engine;
  decor_test::AddShown(engine.root, "a", new decor_test::CLoggingNode(log, "a"));
  log.clear();
  engine.RunInstruction("", &statement);
  engine.RunInstruction("a", &statement);
  engine.ExecuteInstruction(&statement);
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(engine.GetWaitAction(), nullptr);
}
