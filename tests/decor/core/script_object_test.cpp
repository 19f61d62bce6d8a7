// Object decors over one class script in a test pack: the constructor with the creation
// arguments, messages that start methods and abandon a held wait, the input lock, silent
// objects, the 0 ms run up to the first wait, decor queries from inside a method, and the
// configuration-changed message.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decor/core/script_object.h"
#include "decor/core/stage.h"
#include "decor/core/stage_manager.h"
#include "platform/headless/headless_platform.h"
#include "platform/window_messages.h"
#include "script/compiler/script_thread.h"
#include "script/compiler/wait_action.h"
#include "script/values/native_function.h"
#include "tests/support/script_packs.h"
#include "tests/support/stage_runner.h"

namespace {

constexpr const char* kClasses = R"(
class Plain {
  int $n = 7;
  method Ping() { operate $n = 8; }
  method Tell() { Note(v = $n); }
}
class Actor {
  int $start = 0;
  int $pinged = 0;
  string $how = "";
  int $after = 0;
  float $x = 0.0;
  int $config = 0;
  method Actor(int $first = 0) { operate $start = $first * 10; }
  method Ping(string $style = "none") { operate $pinged += 1; operate $how = $style; wait 100; operate $after = 1; }
  method Where() { operate $x = GetDecorX("."); }
  method OnConfig_Changed() { operate $config += 1; }
}
)";

// A wait the script is held by; logs its End.
class CLoggedHold : public CWaitActionBase {
 public:
  explicit CLoggedHold(std::vector<std::string>& log) : m_log(log) {}
  int GetKind() const override { return 99200; }
  std::unique_ptr<CWaitActionBase> CloneWait() const override {
    return std::make_unique<CLoggedHold>(m_log);
  }
  void Begin(CExecutionContext&) override { m_log.push_back("Begin"); }
  void End() override { m_log.push_back("End"); }
  void Poll(unsigned) override {}
  void OnActionEnd(int) override {}

 private:
  std::vector<std::string>& m_log;
};

// The stage's "GetDecorX", as the system functions will hold it, answering 0: the object's own
// query answers before it.
class CStageDecorX : public CNativeFunction {
 public:
  CScriptType& CheckSignature(CScriptType& result, const std::vector<CScriptType>&,
                              const CScriptType*) const override {
    result = CScriptType(kKindFloat);
    return result;
  }
  bool HasSideEffects() const override { return false; }
  CVariant& Call(CVariant& result, void*, const std::vector<CVariant>&) const override {
    result.SetFloat(0.0);
    return result;
  }
};

// Counts the messages that reach it.
class CCounter : public platform::CMessageListener {
 public:
  int seen = 0;
  int OnMessage(platform::WindowHandle, uint32_t, platform::WPARAM, platform::LPARAM) override {
    ++seen;
    return 0;
  }
};

CVariant Message(const std::string& name, const std::string& how = std::string()) {
  CCommandValue command(name);
  if (!how.empty()) command.AddStringParam("style", how);
  CVariant message;
  message.SetCommand(command);
  return message;
}

class ScriptObjectTest : public ::testing::Test {
 protected:
  ScriptObjectTest() {
    shell.systemFunctions.Register("GetDecorX", std::make_unique<CStageDecorX>());
    // Script files end their lines with CR LF.
    std::string classes;
    for (const char* c = kClasses; *c != 0; ++c)
      classes += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
    velmora_test::WriteScriptPack("Objects", {{"Classes.txt", classes}});
    m_stage = &runner.Start(velmora_test::EmptyStage());
  }

  // An Object of the class at (10, 20), linked and attached under the name, started and shown.
  CObject& Create(const std::string& name, const CCommandValue& classCommand, bool silent = false) {
    auto* object = new CObject(10, 20, 0, CFilePath("Objects\\Classes.txt"), classCommand);
    object->SetSilent(silent);
    object->SetContext(m_stage);
    object->Link();
    m_stage->AddDecor(name, object);
    return *object;
  }
  static int Member(CObject& object, const std::string& name) {
    return object.GetMembers().Find(name)->GetValue().GetInt();
  }
  void Frame(unsigned ms) { runner.RunFrame(ms); }

  velmora_test::CStageRunner runner;
  platform::headless::CHeadlessPlatform& headless = runner.headless;
  velmora_test::CTestStageShell& shell = runner.shell;
  CStageManager& manager = runner.manager;
  CStage* m_stage = nullptr;
};

}  // namespace

// A class without a constructor loads its members and runs nothing; a constructor gets the
// creation arguments and runs at Start.
TEST_F(ScriptObjectTest, StartLoadsMembersAndRunsTheConstructor) {
  CObject& plain = Create("plain", CCommandValue("Plain"));
  EXPECT_EQ(Member(plain, "n"), 7);
  EXPECT_TRUE(plain.GetScriptThread()->IsStopped());
  EXPECT_EQ(plain.GetKind(), 3009);

  CCommandValue actor("Actor");
  actor.AddIntParam("first", 4);
  CObject& object = Create("actor", actor);
  EXPECT_EQ(Member(object, "start"), 40);
  EXPECT_EQ(Member(object, "pinged"), 0);
}

// A message naming a method ends the held wait and starts the method with its parameters bound,
// at once up to its first wait; the rest runs as the frames give time. A message naming no
// method is ignored.
TEST_F(ScriptObjectTest, MessagesStartMethods) {
  CObject& object = Create("actor", CCommandValue("Actor"));
  std::vector<std::string> log;
  CLoggedHold hold(log);
  object.RunInstruction(std::string(), &hold);
  ASSERT_NE(object.GetWaitAction(), nullptr);

  object.ReceiveMessage(Message("Ping", "tap"));
  EXPECT_EQ(log, (std::vector<std::string>{"Begin", "End"}));
  EXPECT_EQ(object.GetWaitAction(), nullptr);
  EXPECT_EQ(Member(object, "pinged"), 1);
  EXPECT_EQ(object.GetMembers().Find("how")->GetValue().GetString(), "tap");
  EXPECT_EQ(Member(object, "after"), 0);
  EXPECT_EQ(object.GetScriptThread()->GetWaitCount(), 100);
  Frame(60);
  EXPECT_EQ(Member(object, "after"), 0);
  Frame(60);
  EXPECT_EQ(Member(object, "after"), 1);

  object.ReceiveMessage(Message("Missing"));
  object.ReceiveMessage(Message("Ping"));
  EXPECT_EQ(Member(object, "pinged"), 2);
  EXPECT_EQ(object.GetMembers().Find("how")->GetValue().GetString(), "none");
}

// A method runs the test command "Note" into the runner's notes.
TEST_F(ScriptObjectTest, MethodsTakeNotes) {
  CObject& object = Create("plain", CCommandValue("Plain"));
  object.ReceiveMessage(Message("Tell"));
  EXPECT_EQ(runner.notes, (std::vector<std::string>{"7@0"}));
}

// After "#Lock" no message runs until "#Unlock", or until the object starts again.
TEST_F(ScriptObjectTest, LockedObjectsIgnoreMessages) {
  CObject& object = Create("actor", CCommandValue("Actor"));
  object.ReceiveMessage(Message("#Lock"));
  object.ReceiveMessage(Message("Ping"));
  EXPECT_EQ(Member(object, "pinged"), 0);
  object.ReceiveMessage(Message("#Unlock"));
  object.ReceiveMessage(Message("Ping"));
  EXPECT_EQ(Member(object, "pinged"), 1);

  object.LockInput();
  object.Stop();
  object.Start();
  EXPECT_FALSE(object.IsInputLocked());
}

// While its script runs an object reports a running action on channels 1 and 6 with no known
// rest time; a silent object never does.
TEST_F(ScriptObjectTest, SilentObjectsReportNoRunningAction) {
  for (const bool silent : {false, true}) {
    CObject& object = Create(silent ? "silent" : "loud", CCommandValue("Actor"), silent);
    object.ReceiveMessage(Message("Ping"));
    EXPECT_EQ(object.IsActionRunning(1), !silent);
    EXPECT_EQ(object.IsActionRunning(6), !silent);
    EXPECT_FALSE(object.IsActionRunning(2));
    EXPECT_EQ(object.GetRestActionTime(6), silent ? 0u : static_cast<unsigned>(-1));
  }
}

// Decor queries inside a method answer for the object: "." is the object itself.
TEST_F(ScriptObjectTest, DecorQueriesAnswerForTheObject) {
  CObject& object = Create("actor", CCommandValue("Actor"));
  object.ReceiveMessage(Message("Where"));
  EXPECT_EQ(object.GetMembers().Find("x")->GetValue().GetFloat(), 10.0);
}

// A configuration change (0x8001, SEVolume code 1024) runs "OnConfig_Changed" once; a class
// without it ignores it; a listener registered later still gets the message.
TEST_F(ScriptObjectTest, ConfigurationChangesReachTheObject) {
  CObject& object = Create("actor", CCommandValue("Actor"));
  CObject& plain = Create("plain", CCommandValue("Plain"));
  CCounter later;
  m_stage->AddMessageListener(&later, 0);
  EXPECT_EQ(m_stage->OnMessage(nullptr, platform::WM_CONFIG_CHANGED, 1024, 50), 0);
  EXPECT_EQ(Member(object, "config"), 1);
  EXPECT_EQ(Member(plain, "n"), 7);
  EXPECT_EQ(later.seen, 1);
  m_stage->RemoveMessageListener(&later);

  // Suspended, the object no longer listens.
  object.Suspend();
  m_stage->OnMessage(nullptr, platform::WM_CONFIG_CHANGED, 1024, 60);
  EXPECT_EQ(Member(object, "config"), 1);
  object.Resume();
}

namespace {

// A control-like object that follows the settings itself.
class CSettingFollower : public CObject {
 public:
  using CObject::CObject;
  std::vector<std::pair<int, int>> changes;

 protected:
  void OnSettingChanged(int code, int value) override { changes.emplace_back(code, value); }
};

}  // namespace

// A decor that overrides the setting hook gets each change's code and value, and the script's
// "OnConfig_Changed" is then its own choice (here: not run).
TEST_F(ScriptObjectTest, SettingHookTakesTheChange) {
  auto* follower =
      new CSettingFollower(10, 20, 0, CFilePath("Objects\\Classes.txt"), CCommandValue("Actor"));
  follower->SetContext(m_stage);
  follower->Link();
  m_stage->AddDecor("follower", follower);
  m_stage->OnMessage(nullptr, platform::WM_CONFIG_CHANGED, 1017, 0);
  m_stage->OnMessage(nullptr, platform::WM_CONFIG_CHANGED, 1026, 40);
  EXPECT_EQ(follower->changes, (std::vector<std::pair<int, int>>{{1017, 0}, {1026, 40}}));
  EXPECT_EQ(Member(*follower, "config"), 0);
}
