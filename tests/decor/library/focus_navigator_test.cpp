// The focus navigator over stand-in controls at fixed places (tab order, wrapping, directions,
// names, the paused window), and over script-made controls: a tab of "Invalid", neighbours inside
// an Object, and the Focus command of an Object's script.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "decor/core/focus_navigator.h"
#include "decor/core/focus_score.h"
#include "decor/core/stage.h"
#include "decor/library/controls/button.h"
#include "platform/window_messages.h"
#include "tests/decor/library/control_scenes.h"
#include "tests/support/stage_shell.h"

namespace {

using CLines = std::vector<std::string>;

// A control at a screen point that logs its focus events into a shared log.
class CPlacedTarget : public CFocusTarget {
 public:
  CPlacedTarget(std::string path, int tab, double x, double y, CLines& log)
      : m_path(std::move(path)), m_tab(tab), m_x(x), m_y(y), m_log(log) {}
  int GetTabIndex() override { return m_tab; }
  std::string GetFocusPath() override { return m_path; }
  bool CanFocus() override { return focusable; }
  void GetFocusPosition(double& x, double& y) override {
    x = m_x;
    y = m_y;
  }
  void SetFocus() override { m_log.push_back("+" + m_path); }
  void KillFocus() override { m_log.push_back("-" + m_path); }
  int OnKeyDown(CFocusNavigator& navigator, int virtualKey) override {
    return onKeyDown ? onKeyDown(navigator, virtualKey) : 0;
  }
  int OnKeyUp(int virtualKey) override {
    m_log.push_back("^" + m_path + " " + std::to_string(virtualKey));
    return 0;
  }

  bool focusable = true;
  // What a press does; nonzero when the control takes it.
  std::function<int(CFocusNavigator&, int)> onKeyDown;

 private:
  std::string m_path;
  int m_tab;
  double m_x;
  double m_y;
  CLines& m_log;
};

class FocusNavigatorTest : public ::testing::Test {
 protected:
  FocusNavigatorTest() { navigator.Attach(chain, &shell); }
  ~FocusNavigatorTest() override { navigator.Detach(chain); }

  CPlacedTarget& Add(const std::string& path, int tab, double x = 0.0, double y = 0.0) {
    targets.push_back(std::make_unique<CPlacedTarget>(path, tab, x, y, log));
    navigator.AddControl(targets.back().get());
    return *targets.back();
  }
  int Key(int virtualKey) {
    return chain.Dispatch(nullptr, platform::WM_KEY_PRESSED,
                          static_cast<platform::WPARAM>(virtualKey), 0);
  }
  std::string Focused() const {
    return navigator.GetFocused() != nullptr ? navigator.GetFocused()->GetFocusPath() : "none";
  }

  velmora_test::CTestStageShell shell;
  platform::CMessageListenerList chain;
  CFocusNavigator navigator;
  std::vector<std::unique_ptr<CPlacedTarget>> targets;
  CLines log;
};

}  // namespace

// Tab walks ascending tab indexes, equal ones in the order they registered, skipping what
// cannot take the focus and wrapping at the end; Shift+Tab from the first wraps to the last.
TEST_F(FocusNavigatorTest, TabOrder) {
  Add("c", 2);
  Add("a", 1);
  Add("b", 1).focusable = false;
  Add("d", 1);
  CLines order;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Key(platform::VK_TAB), 1);
    order.push_back(Focused());
  }
  EXPECT_EQ(order, (CLines{"a", "d", "c", "a"}));
  shell.keysDown = {platform::VK_SHIFT};
  Key(platform::VK_TAB);
  EXPECT_EQ(Focused(), "c");
  EXPECT_EQ(log, (CLines{"+a", "-a", "+d", "-d", "+c", "-c", "+a", "-a", "+c"}));
}

// Tab with one focusable control keeps it without events; with none nothing is focused.
TEST_F(FocusNavigatorTest, TabWithOneOrNone) {
  EXPECT_EQ(Key(platform::VK_TAB), 0);
  Add("a", 0);
  Add("b", 0).focusable = false;
  Key(platform::VK_TAB);
  EXPECT_EQ(Key(platform::VK_TAB), 1);
  EXPECT_EQ(log, CLines{"+a"});
}

// An arrow without a focused control takes the first in tab order whatever its direction. Up
// from the focused control: one 20 px away at 45 degrees (score 100 + 2025) beats one 100 px
// straight above (2500); one at exactly 90 degrees off is never a candidate.
TEST_F(FocusNavigatorTest, Directions) {
  Add("start", 0, 400.0, 300.0);
  Add("above", 1, 400.0, 200.0);
  Add("diagonal", 2, 400.0 + 20.0 * 0.7071067811865476, 300.0 - 20.0 * 0.7071067811865476);
  Add("beside", 3, 401.0, 300.0);
  EXPECT_EQ(Key(platform::VK_DOWN), 1);
  EXPECT_EQ(Focused(), "start");
  Key(platform::VK_UP);
  EXPECT_EQ(Focused(), "diagonal");

  targets[2]->focusable = false;
  navigator.SetFocus(nullptr, "start", 0.0);
  Key(platform::VK_UP);
  EXPECT_EQ(Focused(), "above");
  // With only "beside" left: it lies exactly 90 degrees off Up (and 180 off Left), so neither
  // finds it; Right does.
  targets[1]->focusable = false;
  navigator.SetFocus(nullptr, "start", 0.0);
  EXPECT_EQ(navigator.FindNearestInDirection(CFocusNavigator::kAngleUp), nullptr);
  EXPECT_EQ(navigator.FindNearestInDirection(CFocusNavigator::kAngleLeft), nullptr);
  EXPECT_EQ(navigator.FindNearestInDirection(CFocusNavigator::kAngleRight), targets[3].get());
}

// The worked scores: straight above at 100 px scores 50^2 = 2500; 45 degrees off at 20 px
// scores 10^2 + 45^2 = 2125; exactly 90 degrees off (or more) is no candidate.
TEST(FocusDirectionScoreTest, WorkedScores) {
  struct CCase {
    double dx, dy, angle;
    std::optional<uint32_t> score;
  };
  const double kDiagonal = 20.0 * 0.7071067811865476;
  const CCase kCases[] = {
      {0.0, -100.0, CFocusNavigator::kAngleUp, 2500u},
      {kDiagonal, -kDiagonal, CFocusNavigator::kAngleUp, 2125u},
      {-kDiagonal, -kDiagonal, CFocusNavigator::kAngleUp, 2125u},
      {1.0, 0.0, CFocusNavigator::kAngleUp, std::nullopt},
      {0.0, 100.0, CFocusNavigator::kAngleUp, std::nullopt},
      {-100.0, 0.0, CFocusNavigator::kAngleLeft, 2500u},
      // Directions wrap: 350 degrees is 10 off 0.
      {100.0, 0.0, 350.0, 2600u},
  };
  for (const CCase& c : kCases)
    EXPECT_EQ(FocusDirectionScore(c.dx, c.dy, c.angle), c.score) << c.dx << ", " << c.dy;
}

// Names: the first entry that names a control able to take the focus wins; "." keeps the
// focus, "" clears it, a list of unknown names fails; naming the focused control again makes it
// lose and retake the focus.
TEST_F(FocusNavigatorTest, ByName) {
  Add("a", 0);
  Add("b", 0);
  Add("c", 0).focusable = false;
  EXPECT_TRUE(navigator.SetFocus(nullptr, "nope, c ,b", 0.0));
  EXPECT_EQ(Focused(), "b");
  EXPECT_TRUE(navigator.SetFocus(nullptr, ".", 0.0));
  EXPECT_EQ(Focused(), "b");
  EXPECT_FALSE(navigator.SetFocus(nullptr, "nope,c", 0.0));
  EXPECT_EQ(Focused(), "b");
  EXPECT_TRUE(navigator.SetFocus(nullptr, "b", 0.0));
  EXPECT_TRUE(navigator.SetFocus(nullptr, "", 0.0));
  EXPECT_EQ(Focused(), "none");
  EXPECT_EQ(log, (CLines{"+b", "-b", "+b", "-b"}));
}

// While the window is inactive and the configuration pauses then, keys are left to the
// listeners after the navigator; activation by a click brings them back.
TEST_F(FocusNavigatorTest, InactiveWindowLeavesKeys) {
  Add("a", 0);
  chain.Dispatch(nullptr, platform::WM_ACTIVATE, platform::WA_INACTIVE, 0);
  EXPECT_EQ(Key(platform::VK_TAB), 0);
  shell.autoPause = false;
  EXPECT_EQ(Key(platform::VK_TAB), 1);
  shell.autoPause = true;
  chain.Dispatch(nullptr, platform::WM_ACTIVATE, platform::WA_CLICKACTIVE, 0);
  EXPECT_EQ(Key(platform::VK_TAB), 1);
  // Minimised: the high word is set.
  chain.Dispatch(nullptr, platform::WM_ACTIVATE, platform::MakeWParam(platform::WA_ACTIVE, 1), 0);
  EXPECT_EQ(Key(platform::VK_TAB), 0);
}

// The release that ends a hold reaches the control that took a press of it, with the key it
// took, wherever the focus went meanwhile: the press itself moved it on (as a question that
// takes the focus does), something else moved it before the release, a second key's release
// ended the hold, two controls took presses of one hold. A press the navigator used leaves the
// release to the focused control; a taker that went hears nothing.
TEST_F(FocusNavigatorTest, TheHoldsReleaseReachesTheControlThatTookItsPress) {
  enum class EStep { kPress, kRepeat, kRelease, kFocus, kRemove };
  struct CStep {
    EStep step;
    int key = 0;            // kPress, kRepeat, kRelease
    const char* name = "";  // kFocus, kRemove
  };
  struct CCase {
    const char* name;
    bool pressMovesFocus;  // a's Enter moves the focus on to b
    std::vector<CStep> steps;
    CLines releases;
  };
  constexpr int kEnter = platform::VK_RETURN;
  constexpr int kSpace = platform::VK_SPACE;
  constexpr int kTab = platform::VK_TAB;
  const std::vector<CCase> kCases = {
      {"the press moves the focus on",
       true,
       {{EStep::kPress, kEnter}, {EStep::kRelease, kEnter}},
       {"^a 13"}},
      {"the focus moves before the release",
       false,
       {{EStep::kPress, kEnter}, {EStep::kFocus, 0, "b"}, {EStep::kRelease, kEnter}},
       {"^a 13"}},
      {"a second key's release ends the hold",
       false,
       {{EStep::kPress, kEnter}, {EStep::kRepeat, kTab}, {EStep::kRelease, kTab}},
       {"^a 13"}},
      {"two controls took presses of one hold",
       false,
       {{EStep::kPress, kEnter},
        {EStep::kFocus, 0, "b"},
        {EStep::kRepeat, kSpace},
        {EStep::kRelease, kSpace}},
       {"^a 13", "^b 32"}},
      {"a press the navigator used",
       false,
       {{EStep::kPress, kTab}, {EStep::kRelease, kTab}},
       {"^b 9"}},
      {"the control that took the press went",
       false,
       {{EStep::kPress, kEnter}, {EStep::kRemove, 0, "a"}, {EStep::kRelease, kEnter}},
       {}},
  };
  for (const CCase& test : kCases) {
    SCOPED_TRACE(test.name);
    navigator.Detach(chain);
    navigator.Attach(chain, &shell);
    targets.clear();
    CPlacedTarget& a = Add("a", 0);
    CPlacedTarget& b = Add("b", 1);
    const bool movesFocus = test.pressMovesFocus;
    a.onKeyDown = [movesFocus](CFocusNavigator& navigator, int key) {
      if (key != kEnter && key != kSpace) return 0;
      if (movesFocus) navigator.SetFocus(nullptr, "b", 0.0);
      return 1;
    };
    b.onKeyDown = a.onKeyDown;
    navigator.SetFocus(nullptr, "a", 0.0);
    for (const CStep& step : test.steps) {
      const auto key = static_cast<platform::WPARAM>(step.key);
      switch (step.step) {
        case EStep::kPress: chain.Dispatch(nullptr, platform::WM_KEY_PRESSED, key, 0); break;
        case EStep::kRepeat: chain.Dispatch(nullptr, platform::WM_KEY_REPEATED, key, 0); break;
        case EStep::kRelease: chain.Dispatch(nullptr, platform::WM_KEY_RELEASED, key, 0); break;
        case EStep::kFocus: navigator.SetFocus(nullptr, step.name, 0.0); break;
        case EStep::kRemove:
          navigator.RemoveControl(std::string(step.name) == "a" ? &a : &b);
          break;
      }
    }
    CLines releases;
    for (const std::string& entry : log) {
      if (entry.front() == '^') releases.push_back(entry);
    }
    EXPECT_EQ(releases, test.releases);
    log.clear();
  }
}

namespace {

class FocusSceneTest : public ::testing::Test {
 protected:
  static CButton* Button(CStage& stage, const std::string& path) {
    return static_cast<CButton*>(stage.GetRootDecor()->FindDescendant(path));
  }
  velmora_test::CStageRunner runner;
};

}  // namespace

// A button of tab "Invalid" is never focused by the keyboard or by name, yet a click presses it.
TEST_F(FocusSceneTest, InvalidTabIsClickedNotFocused) {
  CStage& stage = runner.Start(velmora_test::ControlScene(
      "CreateButton(name = \"b\", tab = \"Invalid\", class = @LogButton());"
      " Enter(to = \"b\", subject = \"Group\"); Focus(to = \"b\");"));
  EXPECT_EQ(runner.PressKey(platform::VK_TAB), 0);
  EXPECT_EQ(stage.GetFocusNavigator()->GetFocused(), nullptr);
  EXPECT_EQ(runner.Click(120, 110), 1);
  EXPECT_EQ(velmora_test::NoteNames(runner.notes), (CLines{"Create", "Down"}));
}

// Inside an Object, a neighbour name is looked up below the Object (the nearest script context
// above the button), so "key_right" finds the sibling.
TEST_F(FocusSceneTest, NeighbourInsideObject) {
  const std::string classes = std::string(velmora_test::kLogButtonClass) + R"(
class Pair {
  method Pair() {
    CreateButton(name = "l", key_right = "r", class = @LogButton(t = "l"));
    CreateButton(name = "r", x = 200, class = @LogButton(t = "r"));
  }
}
)";
  CStage& stage = runner.Start(velmora_test::ControlScene(
      "CreateObject(name = \"o\", class = @Pair()); Enter(to = \"o\", subject = \"Group\");",
      classes));
  runner.PressKey(platform::VK_TAB);
  EXPECT_EQ(runner.PressKey(platform::VK_RIGHT), 1);
  EXPECT_EQ(stage.GetFocusNavigator()->GetFocused(), Button(stage, "o/r"));
}

// The Focus command of an Object's script takes only the first name of its list below the
// Object: "a" is the Object's child, "b" the stage's button. Once "a" may not take the focus,
// the unprefixed "b" gets it.
TEST_F(FocusSceneTest, FocusCommandInObjectPrefixesFirstName) {
  const std::string classes = std::string(velmora_test::kLogButtonClass) + R"(
class Holder {
  method Holder() { CreateButton(name = "a", class = @LogButton(t = "a")); }
  method Go() { Focus(to = "a,b"); }
}
)";
  CStage& stage = runner.Start(
      velmora_test::ControlScene("CreateButton(name = \"b\", class = @LogButton(t = \"b\"));"
                                 " CreateObject(name = \"o\", class = @Holder());"
                                 " Enter(to = \"b,o\", subject = \"Group\");",
                                 classes));
  CDecor& root = *stage.GetRootDecor();
  root.SendMessageTo("o", NamedMessage("Go"));
  EXPECT_EQ(stage.GetFocusNavigator()->GetFocused(), Button(stage, "o/a"));
  root.SendMessageTo("o/a", NamedMessage("Disable"));
  root.SendMessageTo("o", NamedMessage("Go"));
  EXPECT_EQ(stage.GetFocusNavigator()->GetFocused(), Button(stage, "b"));
}
