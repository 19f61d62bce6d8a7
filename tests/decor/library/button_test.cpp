// The Button as a player meets it: the events its script hears for the pointer, the keyboard and
// script requests, the auto-repeat on the engine's clock, the pointer capture that freezes every
// other button's hover, arrow neighbours, and wheel notches that arrive in screen coordinates.

#include <gtest/gtest.h>

#include <memory>

#include "decor/core/stage.h"
#include "decor/library/controls/button.h"
#include "platform/window_messages.h"
#include "tests/decor/library/control_scenes.h"

namespace {

using velmora_test::ControlScene;
using velmora_test::NoteNames;
using CLines = std::vector<std::string>;

// The picture of a LogButton covers (100, 100) to (200, 140).
constexpr int kInsideX = 120;
constexpr int kInsideY = 110;

// Counts a wheel notch up as a press, as a play screen whose key map says so would.
class CWheelPressStage : public CStage {
 public:
  using CStage::CStage;
  bool IsButtonMessage(int code) override { return code == -1 || CStage::IsButtonMessage(code); }
};

class ButtonTest : public ::testing::Test {
 protected:
  // A fresh runner (the one before goes first) with the picture's corner at the screen point.
  velmora_test::CStageRunner& Fresh(int screenX = 0, int screenY = 0) {
    m_runner.reset();
    m_runner = std::make_unique<velmora_test::CStageRunner>();
    m_runner->shell.screenOffsetX = screenX;
    m_runner->shell.screenOffsetY = screenY;
    return *m_runner;
  }
  CStage& Start(const std::string& main) { return Fresh().Start(ControlScene(main)); }
  velmora_test::CStageRunner& Runner() { return *m_runner; }
  CLines& Notes() { return m_runner->notes; }
  int Mouse(uint32_t message, int x, int y) {
    m_runner->shell.cursorX = x;
    m_runner->shell.cursorY = y;
    return m_runner->SendMessage(message, 0, platform::MakeLParam(x, y));
  }
  int Key(uint32_t message, int virtualKey) {
    return m_runner->SendMessage(message, static_cast<platform::WPARAM>(virtualKey), 0);
  }
  static CButton& Button(CStage& stage, const std::string& path) {
    return static_cast<CButton&>(*stage.GetRootDecor()->FindDescendant(path));
  }

 private:
  std::unique_ptr<velmora_test::CStageRunner> m_runner;
};

constexpr const char* kOneButton =
    "CreateButton(name = \"b\", class = @LogButton()); Enter(to = \"b\", subject = \"Group\");";

}  // namespace

// Pressing on the button and releasing far away still ends the press with "Up"; the hover is
// found lost only at the next frame. The capture is held exactly while the press lasts.
TEST_F(ButtonTest, PointerPressAndReleaseOutside) {
  Start(kOneButton);
  EXPECT_EQ(Notes(), CLines{"Create@0"});
  Mouse(platform::WM_MOUSEMOVE, kInsideX, kInsideY);
  EXPECT_EQ(Mouse(platform::WM_LBUTTONDOWN, kInsideX, kInsideY), 1);
  EXPECT_EQ(Runner().shell.captureCount, 1);
  Mouse(platform::WM_MOUSEMOVE, 400, 400);
  Mouse(platform::WM_LBUTTONUP, 400, 400);
  EXPECT_EQ(Runner().shell.captureCount, 0);
  EXPECT_EQ(NoteNames(Notes()), (CLines{"Create", "Focus", "Down", "Up"}));
  Runner().RunFrame(16);
  EXPECT_EQ(Notes().back(), "UnFocus@16");
}

// Tab focuses the only button, Enter presses it on the key press and lets go on its release;
// the right button is no press for a plain stage.
TEST_F(ButtonTest, KeyboardPressAndRightButton) {
  CStage& stage = Start(kOneButton);
  EXPECT_EQ(Runner().PressKey(platform::VK_TAB), 1);
  EXPECT_EQ(Runner().PressKey(platform::VK_RETURN), 1);
  Key(platform::WM_KEY_RELEASED, platform::VK_RETURN);
  EXPECT_EQ(NoteNames(Notes()), (CLines{"Create", "Focus", "Down", "Up"}));
  EXPECT_EQ(stage.GetFocusNavigator()->GetFocused(), &Button(stage, "b"));

  Notes().clear();
  EXPECT_EQ(Mouse(platform::WM_RBUTTONDOWN, kInsideX, kInsideY), 0);
  Mouse(platform::WM_RBUTTONUP, kInsideX, kInsideY);
  EXPECT_TRUE(Notes().empty());
}

// A disabled button hears "OnButton_Disable" (started although it no longer passes events on),
// then nothing: a push does nothing and stopping it delivers no "OnButton_Destroy". An enabled
// one does deliver it. The navigator keeps pointing at the disabled button it had.
TEST_F(ButtonTest, DisabledByRequest) {
  CStage& stage = Start(std::string(kOneButton) +
                        " CreateButton(name = \"e\", class = @LogButton(t = \"e\"));"
                        " wait 100; Request(to = \"b\", order = @Disable());"
                        " wait 100; Request(to = \"b\", order = @ButtonPush());");
  Runner().PressKey(platform::VK_TAB);
  Runner().RunFrames(100, 3);
  EXPECT_FALSE(Button(stage, "b").IsEnabled());
  EXPECT_EQ(stage.GetFocusNavigator()->GetFocused(), &Button(stage, "b"));
  EXPECT_EQ(Runner().shell.captureCount, 0);
  stage.RemoveDecor("b,e");
  EXPECT_EQ(NoteNames(Notes()), (CLines{"Create", "eCreate", "Focus", "Disable", "eDestroy"}));
}

// The repeats while a press is held, counted from the press on the engine's clock: with a
// cycle, one per cycle after the delay; without one, a single repeat on the first frame past
// the delay (none at exactly the delay).
TEST_F(ButtonTest, AutoRepeat) {
  struct CCase {
    const char* timing;
    std::vector<unsigned> frames;
    CLines presses;
  };
  const CCase kCases[] = {
      {"press_begin = 500, press_cycle = 100",
       {250, 250, 100, 100, 50},
       {"Press@600", "Press@700"}},
      {"press_begin = 500, press_cycle = 0", {250, 250, 1, 249}, {"Press@501"}},
      // Repeats a long frame passed over all come in that frame.
      {"press_begin = 500, press_cycle = 100", {750}, {"Press@750", "Press@750"}},
  };
  for (const CCase& c : kCases) {
    Start(std::string("CreateButton(name = \"b\", class = @LogButton(), ") + c.timing +
          "); Enter(to = \"b\", subject = \"Group\");");
    Mouse(platform::WM_LBUTTONDOWN, kInsideX, kInsideY);
    for (unsigned ms : c.frames) Runner().RunFrame(ms);
    CLines presses;
    for (const std::string& note : Notes()) {
      if (note.rfind("Press@", 0) == 0) presses.push_back(note);
    }
    EXPECT_EQ(presses, c.presses) << c.timing;
  }
}

// While one button holds the pointer, another under the pointer does not take the hover.
TEST_F(ButtonTest, CaptureFreezesOtherHovers) {
  Start(
      "CreateButton(name = \"a\", class = @LogButton(t = \"a\"));"
      " CreateButton(name = \"c\", x = 200, class = @LogButton(t = \"c\"));"
      " Enter(to = \"a,c\", subject = \"Group\");");
  Mouse(platform::WM_LBUTTONDOWN, kInsideX, kInsideY);
  Mouse(platform::WM_MOUSEMOVE, kInsideX + 200, kInsideY);
  Runner().RunFrame(16);
  EXPECT_EQ(NoteNames(Notes()), (CLines{"aCreate", "cCreate", "aDown"}));
  // Once the press is over, the same move gives the hover.
  Mouse(platform::WM_LBUTTONUP, kInsideX + 200, kInsideY);
  Mouse(platform::WM_MOUSEMOVE, kInsideX + 201, kInsideY);
  EXPECT_EQ(NoteNames(Notes()), (CLines{"aCreate", "cCreate", "aDown", "aUp", "cFocus"}));
}

// An arrow whose neighbour names no control is still the button's: the navigator does not move
// the focus itself.
TEST_F(ButtonTest, ArrowToMissingNeighbour) {
  CStage& stage = Start(
      "CreateButton(name = \"b\", class = @LogButton(), key_right = \"nope\");"
      " CreateButton(name = \"c\", x = 200, class = @LogButton(t = \"c\"));"
      " Enter(to = \"b,c\", subject = \"Group\");");
  Runner().PressKey(platform::VK_TAB);
  EXPECT_EQ(Runner().PressKey(platform::VK_RIGHT), 1);
  EXPECT_EQ(stage.GetFocusNavigator()->GetFocused(), &Button(stage, "b"));
  EXPECT_EQ(NoteNames(Notes()), (CLines{"Create", "cCreate", "Focus"}));
}

// A wheel notch up reports the pointer on the screen: with the picture's corner at (300, 200) on
// the screen, a notch at screen (420, 310) lies on the button. It presses only where the context
// counts a notch as a press.
TEST_F(ButtonTest, WheelNotchInScreenCoordinates) {
  const platform::WPARAM notchUp = platform::MakeWParam(0, 120);
  const platform::LPARAM screenPoint = platform::MakeLParam(kInsideX + 300, kInsideY + 200);
  Fresh(300, 200).Start(ControlScene(kOneButton));
  EXPECT_EQ(Runner().SendMessage(platform::WM_MOUSEWHEEL, notchUp, screenPoint), 0);
  EXPECT_EQ(NoteNames(Notes()), CLines{"Create"});

  Fresh(300, 200).Start(velmora_test::ControlSceneOf<CWheelPressStage>(kOneButton));
  EXPECT_EQ(Runner().SendMessage(platform::WM_MOUSEWHEEL, notchUp, screenPoint), 1);
  EXPECT_EQ(NoteNames(Notes()), (CLines{"Create", "Down"}));
}

// Script messages: enabling a button that the navigator still points at gives it the focus
// back; a locked button ignores every message until it is unlocked.
TEST_F(ButtonTest, MessagesAndInputLock) {
  CStage& stage = Start(kOneButton);
  auto send = [&stage](const char* message) {
    stage.GetRootDecor()->SendMessageTo("b", NamedMessage(message));
  };
  Runner().PressKey(platform::VK_TAB);
  send("Disable");
  send("Enable");
  send("#Lock");
  send("ButtonPush");
  send("Disable");
  send("#Unlock");
  send("ButtonPush");
  EXPECT_EQ(NoteNames(Notes()),
            (CLines{"Create", "Focus", "Disable", "Enable", "Focus", "Down", "Up"}));
}
