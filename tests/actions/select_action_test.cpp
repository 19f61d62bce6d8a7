// The select statement on a running stage with 10 ms frames: which choice the pointer, the
// keys and the clicks focus and select, the messages the choice decors hear, and where the
// script goes on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/select_action.h"
#include "decor/core/decor.h"
#include "decor/library/color.h"
#include "decor/library/controls/control.h"
#include "platform/window_messages.h"
#include "tests/support/stage_runner.h"

namespace {

using CLog = std::vector<std::string>;

// A square choice decor that logs "<path>:<message>" for every message it receives.
class CChoiceDecor : public CColor {
 public:
  CChoiceDecor(int x, int y, int size, CLog& log)
      : CColor(x, y, 0, size, size, 0xFF808080u, 1), m_log(log) {}
  void ReceiveMessage(const CVariant& message) override {
    m_log.push_back(GetFullPath() + ":" + MessageName(message));
    CColor::ReceiveMessage(message);
  }

 private:
  CLog& m_log;
};

// A stage that logs what the select tells it and may accept the wheel as a click.
class CChoiceStage : public CStage {
 public:
  using CStage::CStage;
  void OnSelectBegin() override { told.push_back("begin"); }
  void ChoiceMade() override { told.push_back("made"); }
  void ChoiceEnded() override { told.push_back("ended"); }
  bool IsSelectMessage(int code) override {
    return CStage::IsSelectMessage(code) || (acceptWheel && (code == -1 || code == 1));
  }

  CLog told;
  bool acceptWheel = false;
};

platform::LPARAM Point(int x, int y) {
  return static_cast<platform::LPARAM>((static_cast<uint32_t>(y) & 0xFFFFu) << 16 |
                                       (static_cast<uint32_t>(x) & 0xFFFFu));
}

struct CChoiceSpec {
  const char* path;
  int x;
  int y;
  int size;
};

// A stage whose script selects among the cases (each notes its own name) in its first frame,
// then notes "after"; the choice decors stand on the stage before that frame.
class CSelectScene {
 public:
  CSelectScene(const std::vector<std::string>& cases, const std::vector<CChoiceSpec>& decors) {
    std::string script = "motion Main() { Wait(time = 10); select {";
    for (const std::string& name : cases)
      script += " case \"" + name + "\": Note(v = \"" + name + "\");";
    script += " } Note(v = \"after\"); }";
    stage = &runner.Start(velmora_test::ScriptStage<CChoiceStage>(script));
    for (const CChoiceSpec& spec : decors) {
      auto* decor = new CChoiceDecor(spec.x, spec.y, spec.size, log);
      stage->GetRootDecor()->AddChild(spec.path, decor);
      decor->Start();
      decor->SetVisible(true, false);
    }
  }

  // The pointer moves to the stage point.
  int MoveTo(int x, int y) {
    runner.shell.cursorX = x;
    runner.shell.cursorY = y;
    return runner.SendMessage(platform::WM_MOUSEMOVE, 0, Point(x, y));
  }
  // The log since the last call.
  CLog TakeLog() {
    CLog taken;
    taken.swap(log);
    return taken;
  }
  CSelectAction* Select() { return dynamic_cast<CSelectAction*>(stage->GetWaitAction()); }

  CLog log;
  velmora_test::CStageRunner runner;
  CChoiceStage* stage = nullptr;
};

// "yes" at (100, 100) and "no" at (300, 100), each 100 x 100.
const std::vector<CChoiceSpec> kYesNo = {{"yes", 100, 100, 100}, {"no", 300, 100, 100}};

}  // namespace

// The pointer focuses the choice it is over and unfocuses it as it leaves; the first poll greets
// every choice.
TEST(SelectActionTest, HoverMovesTheFocus) {
  CSelectScene scene({"yes", "no"}, kYesNo);
  scene.runner.RunFrame(10);
  EXPECT_EQ(scene.stage->told, CLog{"begin"});
  EXPECT_EQ(scene.TakeLog(), (CLog{"yes:OnSelect_Begin", "no:OnSelect_Begin"}));
  EXPECT_EQ(scene.MoveTo(150, 150), 0);
  EXPECT_EQ(scene.TakeLog(), CLog{"yes:OnSelect_Focus"});
  scene.MoveTo(160, 150);
  EXPECT_EQ(scene.TakeLog(), CLog{});
  scene.MoveTo(350, 150);
  EXPECT_EQ(scene.TakeLog(), (CLog{"yes:OnSelect_UnFocus", "no:OnSelect_Focus"}));
  scene.MoveTo(600, 500);
  EXPECT_EQ(scene.TakeLog(), CLog{"no:OnSelect_UnFocus"});
  EXPECT_EQ(scene.Select()->GetFocused(), "");
  EXPECT_TRUE(scene.runner.notes.empty());
}

// The pointer already over a choice when the select begins focuses it at the first poll; in
// key-operation mode the pointer finds no choice.
TEST(SelectActionTest, FirstPollAndKeyOperation) {
  {
    CSelectScene scene({"yes", "no"}, kYesNo);
    scene.runner.shell.cursorX = 350;
    scene.runner.shell.cursorY = 150;
    scene.runner.RunFrame(10);
    EXPECT_EQ(scene.TakeLog(),
              (CLog{"yes:OnSelect_Begin", "no:OnSelect_Begin", "no:OnSelect_Focus"}));
  }
  CSelectScene scene({"yes", "no"}, kYesNo);
  scene.runner.shell.keyOperation = true;
  scene.runner.RunFrame(10);
  scene.TakeLog();
  scene.MoveTo(150, 150);
  EXPECT_EQ(scene.TakeLog(), CLog{});
  EXPECT_EQ(scene.runner.Click(150, 150), 0);
  EXPECT_TRUE(scene.stage->told == CLog{"begin"});
}

// A left click on a choice unselects the others and selects it; the next slice ends the wait
// and the script runs the choice's body in the slice after, then goes on past the last case.
TEST(SelectActionTest, ClickSelectsAndTheScriptRunsTheBody) {
  struct CCase {
    int x;
    const char* chosen;
    const char* other;
  };
  constexpr CCase kCases[] = {{150, "yes", "no"}, {350, "no", "yes"}};
  for (const CCase& c : kCases) {
    CSelectScene scene({"yes", "no"}, kYesNo);
    scene.runner.RunFrame(10);
    scene.TakeLog();
    scene.runner.shell.cursorX = c.x;
    EXPECT_EQ(scene.runner.Click(c.x, 150), 1) << c.chosen;
    EXPECT_EQ(scene.TakeLog(), (CLog{std::string(c.other) + ":OnSelect_UnSelect",
                                     std::string(c.chosen) + ":OnSelect_Select"}))
        << c.chosen;
    EXPECT_TRUE(scene.runner.notes.empty());
    scene.runner.RunFrame(10);
    EXPECT_EQ(scene.stage->GetWaitAction(), nullptr);
    EXPECT_EQ(scene.stage->told, (CLog{"begin", "made"}));
    EXPECT_TRUE(scene.runner.notes.empty());
    scene.runner.RunFrame(10);
    EXPECT_EQ(scene.runner.notes, (CLog{std::string(c.chosen) + "@30", "after@30"}));
  }
}

// On a plain stage the right and middle buttons, the wheel and a click beside every choice
// select nothing and pass the message on.
TEST(SelectActionTest, InputsThatSelectNothingPassOn) {
  CSelectScene scene({"yes", "no"}, kYesNo);
  scene.runner.RunFrame(10);
  scene.TakeLog();
  EXPECT_EQ(scene.runner.SendMessage(platform::WM_RBUTTONDOWN, 0, Point(150, 150)), 0);
  EXPECT_EQ(scene.runner.SendMessage(platform::WM_MBUTTONDOWN, 0, Point(150, 150)), 0);
  EXPECT_EQ(scene.runner.SendMessage(
                platform::WM_MOUSEWHEEL,
                static_cast<platform::WPARAM>(static_cast<uint32_t>(120) << 16), Point(150, 150)),
            0);
  EXPECT_EQ(scene.runner.Click(600, 500), 0);
  EXPECT_EQ(scene.TakeLog(), CLog{});
  scene.runner.RunFrames(10, 3);
  EXPECT_TRUE(scene.runner.notes.empty());
  ASSERT_NE(scene.Select(), nullptr);
}

// A context that takes the wheel as a click selects the choice under the pointer, whose place
// the wheel reports on the screen; less than a notch does nothing until the notch is whole.
TEST(SelectActionTest, WheelSelectsWhereTheContextAcceptsIt) {
  CSelectScene scene({"yes", "no"}, kYesNo);
  scene.stage->acceptWheel = true;
  scene.runner.shell.screenOffsetX = 1000;
  scene.runner.shell.screenOffsetY = 50;
  scene.runner.RunFrame(10);
  scene.TakeLog();
  const auto half = static_cast<platform::WPARAM>(static_cast<uint32_t>(-60 & 0xFFFF) << 16);
  EXPECT_EQ(scene.runner.SendMessage(platform::WM_MOUSEWHEEL, half, Point(1350, 200)), 0);
  EXPECT_EQ(scene.TakeLog(), CLog{});
  EXPECT_EQ(scene.runner.SendMessage(platform::WM_MOUSEWHEEL, half, Point(1350, 200)), 1);
  EXPECT_EQ(scene.TakeLog(), (CLog{"yes:OnSelect_UnSelect", "no:OnSelect_Select"}));
}

// Tab cycles forward, Shift+Tab backward, both from nothing to the first; Tab is consumed.
TEST(SelectActionTest, TabCyclesTheFocus) {
  CSelectScene scene({"a", "b", "c"}, {});
  scene.runner.RunFrame(10);
  scene.TakeLog();
  EXPECT_EQ(scene.runner.PressKey(platform::VK_TAB), 1);
  EXPECT_EQ(scene.Select()->GetFocused(), "a");
  scene.runner.shell.keysDown = {platform::VK_SHIFT};
  scene.runner.PressKey(platform::VK_TAB);
  EXPECT_EQ(scene.Select()->GetFocused(), "c");
  scene.runner.PressKey(platform::VK_TAB);
  EXPECT_EQ(scene.Select()->GetFocused(), "b");
  scene.runner.shell.keysDown.clear();
  scene.runner.PressKey(platform::VK_TAB);
  scene.runner.PressKey(platform::VK_TAB);
  EXPECT_EQ(scene.Select()->GetFocused(), "a");

  CSelectScene fresh({"a", "b", "c"}, {});
  fresh.runner.RunFrame(10);
  fresh.runner.shell.keysDown = {platform::VK_SHIFT};
  fresh.runner.PressKey(platform::VK_TAB);
  EXPECT_EQ(fresh.Select()->GetFocused(), "a");
}

// The arrows move the focus to the choice whose direction and distance score lowest; a choice
// at a right angle or more is never taken, and the arrows are never consumed.
TEST(SelectActionTest, ArrowsFollowTheScore) {
  struct CCase {
    int key;
    std::vector<CChoiceSpec> others;
    const char* focused;
  };
  const CCase kCases[] = {
      // Score 900 (straight right, 300 away) beats 2825 (45 degrees up, about 283 away).
      {platform::VK_RIGHT, {{"b", 400, 300, 10}, {"c", 300, 100, 10}}, "b"},
      {platform::VK_NUMPAD0 + 6, {{"c", 300, 100, 10}, {"b", 400, 300, 10}}, "b"},
      {platform::VK_RIGHT, {{"c", 100, 100, 10}}, "a"},
      {platform::VK_UP, {{"b", 400, 300, 10}, {"c", 100, 100, 10}}, "c"},
      {platform::VK_NUMPAD0 + 8, {{"c", 100, 100, 10}}, "c"},
      {platform::VK_LEFT, {{"b", 400, 300, 10}, {"c", 0, 300, 10}}, "c"},
      {platform::VK_NUMPAD0 + 4, {{"b", 400, 300, 10}}, "a"},
      {platform::VK_DOWN, {{"b", 100, 500, 10}, {"c", 100, 100, 10}}, "b"},
      {platform::VK_NUMPAD0 + 2, {{"c", 100, 100, 10}}, "a"},
      // Equal scores and distances: the earlier.
      {platform::VK_RIGHT, {{"b", 300, 300, 10}, {"c", 300, 300, 10}}, "b"},
  };
  for (const CCase& c : kCases) {
    std::vector<CChoiceSpec> decors = {{"a", 100, 300, 10}};
    std::vector<std::string> names = {"a"};
    for (const CChoiceSpec& spec : c.others) {
      decors.push_back(spec);
      names.push_back(spec.path);
    }
    CSelectScene scene(names, decors);
    scene.runner.RunFrame(10);
    scene.runner.PressKey(platform::VK_TAB);
    EXPECT_EQ(scene.runner.PressKey(c.key), 0);
    EXPECT_EQ(scene.Select()->GetFocused(), c.focused) << c.key << " " << c.focused;
  }
}

// With nothing focused an arrow focuses the first choice whose decor exists; from a choice whose
// decor is gone, or whose name holds "*", it does nothing.
TEST(SelectActionTest, ArrowsFromNothingOrFromNowhere) {
  {
    CSelectScene scene({"ghost", "b", "c"}, {{"b", 400, 300, 10}, {"c", 100, 300, 10}});
    scene.runner.RunFrame(10);
    scene.runner.PressKey(platform::VK_LEFT);
    EXPECT_EQ(scene.Select()->GetFocused(), "b");
  }
  {
    CSelectScene scene({"ghost", "b"}, {{"b", 400, 300, 10}});
    scene.runner.RunFrame(10);
    scene.runner.PressKey(platform::VK_TAB);
    ASSERT_EQ(scene.Select()->GetFocused(), "ghost");
    scene.runner.PressKey(platform::VK_RIGHT);
    EXPECT_EQ(scene.Select()->GetFocused(), "ghost");
  }
  {
    CSelectScene scene({"b*", "c"}, {{"b1", 100, 300, 10}, {"c", 400, 300, 10}});
    scene.runner.RunFrame(10);
    scene.runner.PressKey(platform::VK_TAB);
    ASSERT_EQ(scene.Select()->GetFocused(), "b*");
    scene.runner.PressKey(platform::VK_RIGHT);
    EXPECT_EQ(scene.Select()->GetFocused(), "b*");
  }
  {
    // A candidate named with "*" is skipped rather than measured.
    CSelectScene scene({"c", "b*"}, {{"b1", 400, 300, 10}, {"c", 100, 300, 10}});
    scene.runner.RunFrame(10);
    scene.runner.PressKey(platform::VK_TAB);
    scene.runner.PressKey(platform::VK_RIGHT);
    EXPECT_EQ(scene.Select()->GetFocused(), "c");
  }
}

// Enter selects the focused choice only; with nothing focused it passes on.
TEST(SelectActionTest, EnterSelectsTheFocusedChoice) {
  CSelectScene scene({"yes", "no"}, kYesNo);
  scene.runner.RunFrame(10);
  scene.TakeLog();
  EXPECT_EQ(scene.runner.PressKey(platform::VK_RETURN), 0);
  EXPECT_EQ(scene.TakeLog(), CLog{});
  EXPECT_EQ(scene.runner.PressKey('A'), 0);
  scene.runner.PressKey(platform::VK_TAB);
  scene.TakeLog();
  EXPECT_EQ(scene.runner.PressKey(platform::VK_RETURN), 1);
  EXPECT_EQ(scene.TakeLog(), (CLog{"no:OnSelect_UnSelect", "yes:OnSelect_Select"}));
  // Chosen: the listener is deaf until the wait ends.
  EXPECT_EQ(scene.runner.PressKey(platform::VK_TAB), 0);
  scene.runner.RunFrames(10, 2);
  EXPECT_EQ(scene.runner.notes, (CLog{"yes@30", "after@30"}));
}

// The decor hit selects the choice with the longest name that is a path prefix of it; a name
// is a prefix only up to a "/".
TEST(SelectActionTest, ClickFindsTheLongestPrefix) {
  struct CCase {
    std::vector<std::string> cases;
    int x;
    const char* note;
  };
  const CCase kCases[] = {
      {{"menu", "menu/a"}, 10, "menu/a"}, {{"menu/a", "menu"}, 10, "menu/a"},
      {{"menu", "menu/a"}, 150, "menu"},  {{"men"}, 150, nullptr},
      {{"men", "menu"}, 10, "menu"},
  };
  const std::vector<CChoiceSpec> tree = {
      {"menu", 0, 0, 200}, {"menu/a", 0, 0, 100}, {"menu/a/x", 0, 0, 50}};
  for (const CCase& c : kCases) {
    CSelectScene scene(c.cases, tree);
    scene.runner.RunFrame(10);
    EXPECT_EQ(scene.runner.Click(c.x, c.x), c.note != nullptr ? 1 : 0) << c.x;
    scene.runner.RunFrames(10, 2);
    EXPECT_EQ(scene.runner.notes,
              c.note != nullptr ? (CLog{std::string(c.note) + "@30", "after@30"}) : CLog{})
        << c.x;
  }
}

// While the window is inactive (and the configuration pauses then) clicks, keys and the pointer
// do nothing; activation focuses the choice under the pointer again.
TEST(SelectActionTest, InactiveWindowIgnoresInput) {
  CSelectScene scene({"yes", "no"}, kYesNo);
  scene.runner.RunFrame(10);
  scene.TakeLog();
  scene.runner.shell.applicationActive = false;
  scene.runner.SendMessage(platform::WM_ACTIVATE, platform::WA_INACTIVE, 0);
  EXPECT_EQ(scene.runner.Click(150, 150), 0);
  EXPECT_EQ(scene.runner.PressKey(platform::VK_TAB), 0);
  scene.MoveTo(150, 150);
  EXPECT_EQ(scene.TakeLog(), CLog{});
  scene.runner.shell.applicationActive = true;
  scene.runner.shell.cursorX = 350;
  scene.runner.SendMessage(platform::WM_ACTIVATE, platform::WA_CLICKACTIVE, 0);
  EXPECT_EQ(scene.TakeLog(), CLog{"no:OnSelect_Focus"});
  // Minimised: the high half of wParam is set.
  scene.runner.SendMessage(platform::WM_ACTIVATE, platform::WA_ACTIVE | (1u << 16), 0);
  EXPECT_EQ(scene.runner.PressKey(platform::VK_RETURN), 0);
  scene.runner.shell.autoPause = false;
  EXPECT_EQ(scene.runner.PressKey(platform::VK_RETURN), 1);
}

// A select ended before a choice (replaced, or its scope stopped) lets the script go on with the
// first case's body, and the stage hears that no choice was made.
TEST(SelectActionTest, EndedBeforeAChoiceGoesOnWithTheFirstBody) {
  CSelectScene scene({"yes", "no"}, kYesNo);
  scene.runner.RunFrame(10);
  scene.stage->EndWait();
  EXPECT_EQ(scene.stage->told, (CLog{"begin", "ended"}));
  scene.runner.RunFrame(10);
  EXPECT_EQ(scene.runner.notes, (CLog{"yes@20", "after@20"}));
  // The listener left the chain with the wait.
  EXPECT_EQ(scene.runner.Click(350, 150), 0);
}

// Cases with bodies of several instructions: each choice's offset lands on its own body.
TEST(SelectActionTest, OffsetsReachEachBody) {
  for (const char* chosen : {"a", "b", "c"}) {
    velmora_test::CStageRunner runner;
    CLog log;
    CStage& stage = runner.Start(velmora_test::ScriptStage(
        "motion Main() { select { case \"a\": { Note(v = \"1\"); Note(v = \"2\"); } "
        "case \"b\": { } case \"c\": { Note(v = \"3\"); Note(v = \"4\"); Note(v = \"5\"); } } "
        "Note(v = \"after\"); }"));
    runner.RunFrame(10);
    auto* select = dynamic_cast<CSelectAction*>(stage.GetWaitAction());
    ASSERT_NE(select, nullptr);
    for (const char* name : {"a", "b", "c"}) {
      auto* decor = new CChoiceDecor(0, 0, 10, log);
      stage.GetRootDecor()->AddChild(name, decor);
      decor->Start();
      decor->SetVisible(name == std::string(chosen), false);
    }
    runner.Click(5, 5);
    runner.RunFrames(10, 2);
    const CLog expected = std::string(chosen) == "a"   ? CLog{"1@30", "2@30", "after@30"}
                          : std::string(chosen) == "b" ? CLog{"after@30"}
                                                       : CLog{"3@30", "4@30", "5@30", "after@30"};
    EXPECT_EQ(runner.notes, expected) << chosen;
  }
}
