// The 3D script object and the 3D button as scripts meet them: the object's handlers, its lock
// and silence, a class-less object that only groups; the button's events for the pointer on a
// child 3D image, the keyboard, the auto-repeat on the engine's clock, disabling, deactivation
// and wheel notches; and what Create3DObject and Create3DButton build.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decor/core/action.h"
#include "decor/core/decor_kind.h"
#include "decor/core/decor_queries.h"
#include "decor/core/stage.h"
#include "decor/library/controls/control.h"
#include "platform/window_messages.h"
#include "raster/surface.h"
#include "scene3d/button3d.h"
#include "scene3d/object3d.h"
#include "tests/actions/effect_command_refusals.h"
#include "tests/decor/library/control_scenes.h"
#include "tests/fatal_reports.h"

namespace {

using velmora_test::NoteNames;
using CLines = std::vector<std::string>;

// A button whose 100 x 40 picture, 199 units from the eye of the default camera, covers the
// middle of the screen: 150 x 60 pixels around (400, 300). It notes every event it hears.
constexpr const char* kButtonClass = R"(
class Button3D {
  method Button3D() {
    Create3DImage(name = "pic", image = "b.png", z = 199.0, hit = "Normal");
  }
  method OnButton_Create() { Note(v = "Create"); }
  method OnButton_Destroy() { Note(v = "Destroy"); }
  method OnButton_Enable() { Note(v = "Enable"); }
  method OnButton_Disable() { Note(v = "Disable"); }
  method OnButton_Focus() { Note(v = "Focus"); }
  method OnButton_UnFocus() { Note(v = "UnFocus"); }
  method OnButton_Down() { Note(v = "Down"); }
  method OnButton_Up() { Note(v = "Up"); }
  method OnButton_Press() { Note(v = "Press"); }
}
class Object3D {
  int $count = 0;
  method Object3D() {
    Create3DNode(name = "child");
    Note(v = "Built");
  }
  method Hello(int $n) {
    operate $count = $count + $n;
    Note(v = $count);
  }
  method Where() { Note(v = IsExistDecor("child")); Note(v = GetDecorGlobalX("none")); }
  method Busy() {
    Note(v = "Busy");
    wait 1000;
    Note(v = "Rested");
  }
}
)";

constexpr const char* kOneButton =
    R"(Create3DStage(name = "s"); Create3DButton(name = "s/b", class = @Button3D());)"
    R"( Enter(to = "s", subject = "Group");)";

constexpr int kMiddleX = 400;
constexpr int kMiddleY = 300;

// Counts a wheel notch up or down as a press, as a play screen whose key map says so would.
class CWheelPressStage : public CStage {
 public:
  using CStage::CStage;
  bool IsButtonMessage(int code) override {
    return code == -1 || code == 1 || CStage::IsButtonMessage(code);
  }
};

constexpr CDecorQuerySite kStageQuerySite{
    20529, 152, 176, [](void* object) -> CDecor& { return *static_cast<CDecor*>(object); }};

class Object3DTest : public ::testing::Test {
 protected:
  // A stage running the main script with the classes, its first frame run and drawn (the
  // transform pass of the drawing builds the 3D scene the hit tests look at).
  template <class Stage = CStage>
  Stage& Start(const std::string& main) {
    // One runner at a time: the one before goes first.
    m_runner.reset();
    m_runner = std::make_unique<velmora_test::CStageRunner>();
    // The stage's system functions know the decor queries, so class methods that call them
    // compile; an object's own queries answer its calls.
    AddDecorQueries(m_runner->shell.systemFunctions, kStageQuerySite);
    Stage& stage = m_runner->Start(velmora_test::ControlSceneOf<Stage>(main, kButtonClass));
    m_runner->RunFrame(16);
    CSurface screen;
    screen.CreateFilled(800, 600, 0xFF000000u);
    m_runner->DrawFrame(screen);
    return stage;
  }
  velmora_test::CStageRunner& Runner() { return *m_runner; }
  CLines& Notes() { return m_runner->notes; }
  int Mouse(uint32_t message, int x, int y) {
    m_runner->shell.cursorX = x;
    m_runner->shell.cursorY = y;
    return m_runner->SendMessage(message, 0, platform::MakeLParam(x, y));
  }
  static CDecor& DecorAt(CStage& stage, const std::string& path) {
    CDecor* decor = stage.GetRootDecor()->FindDescendant(path);
    EXPECT_NE(decor, nullptr) << path;
    return *decor;
  }
  static void Send(CStage& stage, const std::string& path, const char* message) {
    stage.GetRootDecor()->SendMessageTo(path, NamedMessage(message));
  }

 private:
  std::unique_ptr<velmora_test::CStageRunner> m_runner;
};

// The constructor runs on start and builds the object's 3D child below the object; a message
// named like a method runs it with its parameters on the object's own members; another message
// does nothing.
TEST_F(Object3DTest, HandlersRunOnTheObjectsMembers) {
  CStage& stage = Start(
      R"(Create3DStage(name = "s"); Create3DObject(name = "s/o", class = @Object3D());)"
      R"( Request(to = "s/o", order = @Hello(n = 2)); Request(to = "s/o", order = @Hello(n = 3));)"
      R"( Request(to = "s/o", order = @Goodbye());)");
  EXPECT_EQ(NoteNames(Notes()), (CLines{"Built", "2", "5"}));
  CDecor& object = DecorAt(stage, "s/o");
  EXPECT_EQ(object.GetKind(), kDecor3DObject);
  EXPECT_TRUE(object.Is3DNode());
  EXPECT_TRUE(DecorAt(stage, "s/o/child").Is3DNode());
}

// A running handler counts as a running action of channels 1 and 6 until "Silent"; "UnSilent"
// brings it back. Neither starts a handler, nor does a message while locked; "#Unlock" is obeyed.
TEST_F(Object3DTest, SilenceAndLock) {
  CStage& stage =
      Start(R"(Create3DStage(name = "s"); Create3DObject(name = "s/o", class = @Object3D());)"
            R"( Request(to = "s/o", order = @Busy());)");
  CDecor& object = DecorAt(stage, "s/o");
  EXPECT_TRUE(object.IsActionRunning(kChannelAll));
  EXPECT_EQ(object.GetRestActionTime(kChannelEffect), static_cast<unsigned>(-1));
  Send(stage, "s/o", "Silent");
  EXPECT_FALSE(object.IsActionRunning(kChannelAll));
  EXPECT_EQ(object.GetRestActionTime(kChannelEffect), 0u);
  Send(stage, "s/o", "UnSilent");
  EXPECT_TRUE(object.IsActionRunning(kChannelEffect));

  Send(stage, "s/o", "#Lock");
  Send(stage, "s/o", "Busy");
  Send(stage, "s/o", "#Unlock");
  EXPECT_EQ(NoteNames(Notes()), (CLines{"Built", "Busy"}));
  Runner().RunFrame(1000);
  EXPECT_EQ(NoteNames(Notes()), (CLines{"Built", "Busy", "Rested"}));
}

// The object's script asks its decor queries from the object itself; the global position of a
// missing decor ends the program at the 3D object's own source place.
TEST_F(Object3DTest, DecorQueriesStartAtTheObject) {
  CStage& stage =
      Start(R"(Create3DStage(name = "s"); Create3DObject(name = "s/o", class = @Object3D());)");
  EXPECT_EQ(velmora_test::FatalReports([&] { Send(stage, "s/o", "Where"); }),
            (CLines{"Internal Error 20135-160"}));
  EXPECT_EQ(NoteNames(Notes()), (CLines{"Built", "true"}));
}

// An object without a class runs no script but still holds its 3D children.
TEST_F(Object3DTest, ClasslessObjectOnlyGroups) {
  CStage& stage = Start(R"(Create3DStage(name = "s"); Create3DObject(name = "s/o");)"
                        R"( Create3DNode(name = "s/o/n", x = 5.0);)");
  CDecor& object = DecorAt(stage, "s/o");
  EXPECT_FALSE(object.IsActionRunning(kChannelAll));
  EXPECT_TRUE(DecorAt(stage, "s/o/n").Is3DNode());
}

// A click on the button's child 3D image presses it and the release ends the press; a click
// beside the picture is no press. The capture is held exactly while the press lasts.
TEST_F(Object3DTest, ClickOnAChildImage) {
  Start(kOneButton);
  EXPECT_EQ(Mouse(platform::WM_LBUTTONDOWN, 10, 10), 0);
  EXPECT_EQ(Mouse(platform::WM_LBUTTONDOWN, kMiddleX, kMiddleY), 1);
  EXPECT_EQ(Runner().shell.captureCount, 1);
  Mouse(platform::WM_LBUTTONUP, kMiddleX, kMiddleY);
  EXPECT_EQ(Runner().shell.captureCount, 0);
  EXPECT_EQ(NoteNames(Notes()), (CLines{"Create", "Down", "Up"}));
  // The pointer moving onto the picture focuses the button, moving off it unfocuses it.
  Mouse(platform::WM_MOUSEMOVE, kMiddleX, kMiddleY);
  Mouse(platform::WM_MOUSEMOVE, 10, 10);
  EXPECT_EQ(NoteNames(Notes()), (CLines{"Create", "Down", "Up", "Focus", "UnFocus"}));
}

// Held 1000 ms with the command's delay 500 and interval 100, the button repeats 5 times on the
// engine's clock: the first repeat exactly at 600 ms, none at 599 ms.
TEST_F(Object3DTest, HeldPressRepeats) {
  Start(kOneButton);
  Mouse(platform::WM_LBUTTONDOWN, kMiddleX, kMiddleY);
  auto presses = [this] {
    int count = 0;
    for (const std::string& name : NoteNames(Notes())) count += name == "Press" ? 1 : 0;
    return count;
  };
  Runner().RunFrame(599);
  EXPECT_EQ(presses(), 0);
  Runner().RunFrame(1);
  EXPECT_EQ(presses(), 1);
  Runner().RunFrames(100, 4);
  EXPECT_EQ(presses(), 5);
}

// A disabled button runs its "OnButton_Disable" handler, then takes no press; the press it held
// ends without "Up".
TEST_F(Object3DTest, DisabledButtonTakesNoPress) {
  CStage& stage = Start(kOneButton);
  Mouse(platform::WM_LBUTTONDOWN, kMiddleX, kMiddleY);
  Send(stage, "s/b", "Disable");
  EXPECT_EQ(Runner().shell.captureCount, 0);
  EXPECT_EQ(Mouse(platform::WM_LBUTTONDOWN, kMiddleX, kMiddleY), 0);
  Send(stage, "s/b", "ButtonPush");
  EXPECT_EQ(NoteNames(Notes()), (CLines{"Create", "Down", "Disable"}));
  EXPECT_FALSE(static_cast<C3DButton&>(DecorAt(stage, "s/b")).IsPressed());
}

// Switching to another application while the button is held ends the press with "Up".
TEST_F(Object3DTest, DeactivationEndsThePress) {
  Start(kOneButton);
  Mouse(platform::WM_LBUTTONDOWN, kMiddleX, kMiddleY);
  Runner().SendMessage(platform::WM_ACTIVATEAPP, 0, 0);
  EXPECT_EQ(Runner().shell.captureCount, 0);
  EXPECT_EQ(NoteNames(Notes()), (CLines{"Create", "Down", "Up"}));
}

// Tab gives the only button the focus, Enter presses it and its release lets go. The button
// stands for the navigation where its node's origin lands on the screen: the middle.
TEST_F(Object3DTest, KeyboardFocusAndPress) {
  CStage& stage = Start(kOneButton);
  double x = 0;
  double y = 0;
  static_cast<C3DButton&>(DecorAt(stage, "s/b")).GetFocusPosition(x, y);
  EXPECT_EQ(x, kMiddleX);
  EXPECT_EQ(y, kMiddleY);
  EXPECT_EQ(Runner().PressKey(platform::VK_TAB), 1);
  EXPECT_EQ(Runner().PressKey(platform::VK_RETURN), 1);
  Runner().SendMessage(platform::WM_KEY_RELEASED, platform::VK_RETURN, 0);
  EXPECT_EQ(NoteNames(Notes()), (CLines{"Create", "Focus", "Down", "Up"}));
  EXPECT_EQ(stage.GetFocusNavigator()->GetFocused(),
            static_cast<C3DButton*>(&DecorAt(stage, "s/b")));
}

// A wheel notch over the button is a whole click where the context counts notches as presses,
// and nothing with the standard context.
TEST_F(Object3DTest, WheelNotchIsAClick) {
  const platform::WPARAM notchDown = platform::MakeWParam(0, static_cast<uint16_t>(-120));
  const platform::LPARAM middle = platform::MakeLParam(kMiddleX, kMiddleY);
  Start(kOneButton);
  EXPECT_EQ(Runner().SendMessage(platform::WM_MOUSEWHEEL, notchDown, middle), 0);
  EXPECT_EQ(NoteNames(Notes()), CLines{"Create"});

  Start<CWheelPressStage>(kOneButton);
  EXPECT_EQ(Runner().SendMessage(platform::WM_MOUSEWHEEL, notchDown, middle), 1);
  EXPECT_EQ(NoteNames(Notes()), (CLines{"Create", "Down", "Up"}));
  EXPECT_EQ(Runner().shell.captureCount, 0);
}

// What the two commands build: a 3D object and a 3D button with the 3D defaults (no hit, not
// sorted), the button in its groups, focusable and repeating after 500 ms every 100 ms.
TEST(Create3DObjectCommands, Prototypes) {
  const effect_test::CCompiledLine object =
      effect_test::CompileLine(R"(Create3DObject(name = "o", class = @K(a = 1));)");
  ASSERT_EQ(object.refusal, "");
  ASSERT_NE(object.prototype, nullptr);
  ASSERT_EQ(object.prototype->GetKind(), kDecor3DObject);
  const auto& object3D = static_cast<const C3DObject&>(*object.prototype);
  EXPECT_EQ(object3D.GetClassCommand().GetName(), "K");
  EXPECT_EQ(object3D.Get3DHitMode(), kHit3DNone);

  const effect_test::CCompiledLine button = effect_test::CompileLine(
      R"(Create3DButton(name = "b", class = @K(), group = "g1,g2", x = 4.0);)");
  ASSERT_EQ(button.refusal, "");
  ASSERT_NE(button.prototype, nullptr);
  ASSERT_EQ(button.prototype->GetKind(), kDecor3DButton);
  const auto& button3D = static_cast<const C3DButton&>(*button.prototype);
  EXPECT_EQ(button3D.GetGroups(), "g1,g2");
  EXPECT_TRUE(button3D.IsTabValid());
  EXPECT_EQ(button3D.GetPressBegin(), 500);
  EXPECT_EQ(button3D.GetPressCycle(), 100);
  EXPECT_EQ(button3D.GetPosition().x, 4);

  EXPECT_EQ(effect_test::CompileLine(R"(Create3DButton(class = @K());)").refusal.substr(0, 14),
            "Internal Error");
}

}  // namespace
