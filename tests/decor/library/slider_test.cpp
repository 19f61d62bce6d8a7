// The Slider as a player and a script meet it: values rounded to the pitch and clamped, the head
// placed along its axis, drags and bar clicks turned into values, the wheel, keys and messages,
// the change events and where they go, and the settings that leave the pointer no mapping.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decor/core/stage.h"
#include "decor/library/controls/control.h"
#include "decor/library/controls/slider.h"
#include "platform/window_messages.h"
#include "tests/decor/library/control_scenes.h"

namespace {

using velmora_test::NoteNames;
using CLines = std::vector<std::string>;

// A bar of 210 x 20 at the slider's corner and a head of 10 x 20 lying over it at y = 5 (its
// place on x shows the value); every event is noted by name, the change events with the name
// and value they carry. "Panel" notes the change events it is told of.
constexpr const char* kSliderClasses = R"(
class SliderLog {
  method SliderLog() {
    CreateImage(name = "Bar", image = "bar.png");
    CreateImage(name = "Head", image = "head.png", y = 5);
  }
  method OnSlider_Create() { Note(v = "Create"); }
  method OnSlider_Enable() { Note(v = "Enable"); }
  method OnSlider_Disable() { Note(v = "Disable"); }
  method OnSlider_BarFocus() { Note(v = "BarFocus"); }
  method OnSlider_BarUnFocus() { Note(v = "BarUnFocus"); }
  method OnSlider_BarDown() { Note(v = "BarDown"); }
  method OnSlider_BarUp() { Note(v = "BarUp"); }
  method OnSlider_HeadFocus() { Note(v = "HeadFocus"); }
  method OnSlider_HeadUnFocus() { Note(v = "HeadUnFocus"); }
  method OnSlider_HeadDown() { Note(v = "HeadDown"); }
  method OnSlider_HeadUp() { Note(v = "HeadUp"); }
  method OnSlider_Changed(string $name = "", int $value = -1) {
    Note(v = @Changed(n = $name, v = $value));
  }
  method OnSlider_ChangedByControl(string $name = "", int $value = -1) {
    Note(v = @ByControl(n = $name, v = $value));
  }
}
class HeadlessLog {
  method OnSlider_Changed(string $name = "", int $value = -1) { Note(v = "Changed"); }
}
class Panel {
  method OnSlider_Changed(string $name = "", int $value = -1) {
    Note(v = @Panel(n = $name, v = $value));
  }
}
)";

// The slider's corner on the picture.
constexpr int kSliderX = 100;
constexpr int kSliderY = 100;
// A height on the picture where both the bar and the head lie.
constexpr int kSliderOnY = kSliderY + 10;

class SliderTest : public ::testing::Test {
 protected:
  // A stage whose Main runs before, creates the slider at the path (class SliderLog unless the
  // keywords name one) at the corner with the keywords, enters it into the group, then runs
  // rest.
  CStage& Start(const std::string& keywords, const std::string& rest = "",
                const std::string& path = "vol", const std::string& before = "") {
    m_runner.reset();
    m_runner = std::make_unique<velmora_test::CStageRunner>();
    m_path = path;
    const std::string classKeyword =
        keywords.find("class =") == std::string::npos ? "class = @SliderLog(), " : "";
    const std::string main = before + "CreateSlider(name = \"" + path +
                             "\", x = " + std::to_string(kSliderX) +
                             ", y = " + std::to_string(kSliderY) + ", " + classKeyword + keywords +
                             "); Enter(to = \"" + path + "\", subject = \"Group\"); " + rest;
    return m_runner->Start(velmora_test::ScriptStage<CStage>(
        velmora_test::WithCrLf(std::string(kSliderClasses) + "\nmotion Main() { " + main + " }\n"),
        {{"bar.png", velmora_test::OpaquePng(210, 20)},
         {"head.png", velmora_test::OpaquePng(10, 20)}}));
  }
  velmora_test::CStageRunner& Runner() { return *m_runner; }
  CLines Notes() { return NoteNames(m_runner->notes); }
  // The notes after the first count of them.
  CLines NotesAfter(size_t count) {
    const CLines all = Notes();
    return CLines(all.begin() + static_cast<std::ptrdiff_t>(count), all.end());
  }
  CStage& Stage() { return static_cast<CStage&>(*m_runner->manager.GetCurrentStage()); }
  CSlider& Slider() {
    return static_cast<CSlider&>(*Stage().GetRootDecor()->FindDescendant(m_path));
  }
  // A script's message to the slider.
  void Send(const char* message) {
    Stage().GetRootDecor()->SendMessageTo(m_path, NamedMessage(message));
  }
  void HeadPosition(double& x, double& y) { Slider().FindDescendant("Head")->GetPosition(x, y); }
  // A mouse message with the pointer at the slider's local x on the bar's height.
  int Mouse(uint32_t message, int localX) {
    const int x = kSliderX + localX;
    m_runner->shell.cursorX = x;
    m_runner->shell.cursorY = kSliderOnY;
    return m_runner->SendMessage(message, 0, platform::MakeLParam(x, kSliderOnY));
  }
  int Key(int virtualKey) { return m_runner->PressKey(virtualKey); }

 private:
  std::unique_ptr<velmora_test::CStageRunner> m_runner;
  std::string m_path;
};

// The note of a change event that told the class of "vol" at that value.
std::string Change(const char* note, int value) {
  return std::string("@") + note + "(n=\"vol\", v=" + std::to_string(value) + ")";
}

constexpr const char* kVolumeKeywords = "min = 0, max = 100, pitch = 10, length = 200";

}  // namespace

// Values round to the nearest multiple of the pitch, halves up, and are clamped to the range;
// the head goes to value x length / range on its axis and keeps its other coordinate.
TEST_F(SliderTest, ValuesRoundClampAndPlaceTheHead) {
  struct CCase {
    const char* direction;
    int asked;
    int value;
    double headX;
    double headY;
  };
  constexpr CCase kCases[] = {
      {"Horizonal", 44, 40, 80.0, 5.0},  {"Horizonal", 45, 50, 100.0, 5.0},
      {"Horizonal", -3, 0, 0.0, 5.0},    {"Horizonal", 105, 100, 200.0, 5.0},
      {"Horizonal", -15, 0, 0.0, 5.0},   {"Vertical", 50, 50, 0.0, 100.0},
      {"Vertical", 96, 100, 0.0, 200.0},
  };
  for (const CCase& c : kCases) {
    Start(std::string(kVolumeKeywords) + ", init = 20, direction = \"" + c.direction + "\"");
    EXPECT_TRUE(Slider().SetValue(c.asked, false)) << c.direction << " " << c.asked;
    EXPECT_EQ(Slider().GetValue(), c.value) << c.asked;
    double x = 0;
    double y = 0;
    HeadPosition(x, y);
    EXPECT_DOUBLE_EQ(x, c.headX) << c.direction << " " << c.asked;
    EXPECT_DOUBLE_EQ(y, c.headY) << c.direction << " " << c.asked;
  }
  // The same value again is no change, unless forced.
  EXPECT_FALSE(Slider().SetValue(100, false));
  EXPECT_TRUE(Slider().SetValue(100, true));
  EXPECT_EQ(Notes(), (CLines{"Create"}));
}

// A pitch of 0 or less quantises as a pitch of 1: values are kept as they are and "Inc" steps
// by one, where the value would otherwise be divided by zero.
TEST_F(SliderTest, PitchZeroOrLessStepsByOne) {
  for (const char* pitch : {"0", "-4"}) {
    Start(std::string("min = 0, max = 100, length = 200, init = 7, pitch = ") + pitch);
    EXPECT_EQ(Slider().GetValue(), 7) << pitch;
    Send("Inc");
    EXPECT_EQ(Slider().GetValue(), 8) << pitch;
    EXPECT_EQ(Notes(), (CLines{"Create", Change("Changed", 8)})) << pitch;
  }
}

// A click on the bar puts the value under the pointer, landing on multiples of "snap"; a drag of
// the head follows the pointer, keeps the place it was taken by and ignores "snap". Both raise
// ChangedByControl, then Changed, for every change, and end with their release event.
TEST_F(SliderTest, BarClickSnapsAndHeadDragDoesNot) {
  Start("min = 0, max = 100, pitch = 1, snap = 25, length = 200");
  Mouse(platform::WM_MOUSEMOVE, 60);
  // 60 of 200 is 30, snapped to 25.
  EXPECT_EQ(Mouse(platform::WM_LBUTTONDOWN, 60), 1);
  EXPECT_EQ(Runner().shell.captureCount, 1);
  EXPECT_EQ(Slider().GetValue(), 25);
  Mouse(platform::WM_MOUSEMOVE, 90);  // a bar press follows the pointer, unsnapped
  EXPECT_EQ(Slider().GetValue(), 45);
  Mouse(platform::WM_LBUTTONUP, 90);
  EXPECT_EQ(Runner().shell.captureCount, 0);
  EXPECT_EQ(Notes(),
            (CLines{"Create", "BarFocus", "BarDown", Change("ByControl", 25), Change("Changed", 25),
                    Change("ByControl", 45), Change("Changed", 45), "BarUp"}));

  // The head now covers 90 to 100; taken at 92, it keeps that grip.
  const size_t before = Notes().size();
  Mouse(platform::WM_MOUSEMOVE, 92);
  EXPECT_EQ(Mouse(platform::WM_LBUTTONDOWN, 92), 1);
  EXPECT_EQ(Slider().GetValue(), 45);
  Mouse(platform::WM_MOUSEMOVE, 76);  // the head to 74: 37, no snap
  EXPECT_EQ(Slider().GetValue(), 37);
  Mouse(platform::WM_MOUSEMOVE, 400);  // far beyond the end: clamped
  EXPECT_EQ(Slider().GetValue(), 100);
  Mouse(platform::WM_LBUTTONUP, 400);
  EXPECT_EQ(Runner().shell.captureCount, 0);
  EXPECT_EQ(
      NotesAfter(before),
      (CLines{"BarUnFocus", "HeadFocus", "HeadDown", Change("ByControl", 37), Change("Changed", 37),
              Change("ByControl", 100), Change("Changed", 100), "HeadUp"}));
}

// Keys, the wheel and script messages change the value with Changed alone; "SetHead" moves the
// head without any event.
TEST_F(SliderTest, KeysWheelAndMessagesRaiseChangedOnly) {
  Start(std::string(kVolumeKeywords) + ", init = 50",
        "wait 100; Request(to = \"vol\", order = @Inc());"
        " wait 100; Request(to = \"vol\", order = @SetHead(value = 20));");
  Key(platform::VK_TAB);
  EXPECT_TRUE(Slider().IsHeadFocused());
  Key(platform::VK_RIGHT);
  EXPECT_EQ(Slider().GetValue(), 60);
  Runner().Wheel(120);
  EXPECT_EQ(Slider().GetValue(), 50);
  Runner().RunFrames(10, 10);
  EXPECT_EQ(Slider().GetValue(), 60);
  Runner().RunFrames(10, 10);
  EXPECT_EQ(Slider().GetValue(), 20);
  double x = 0;
  double y = 0;
  HeadPosition(x, y);
  EXPECT_DOUBLE_EQ(x, 40.0);
  EXPECT_EQ(Notes(), (CLines{"Create", "HeadFocus", Change("Changed", 60), Change("Changed", 50),
                             // The head moved away from the pointer (which lies outside).
                             "HeadUnFocus", Change("Changed", 60)}));
}

// With notify ".." the change events go to the parent, not to the slider's own class.
TEST_F(SliderTest, NotifyReachesTheParent) {
  Start(std::string(kVolumeKeywords) + ", notify = \"..\"", "", "panel/vol",
        "CreateObject(name = \"panel\", class = @Panel()); ");
  Send("Inc");
  EXPECT_EQ(Slider().GetValue(), 10);
  EXPECT_EQ(Notes(), (CLines{"Create", Change("Panel", 10)}));
}

// A range of nothing (max equal to min) or a slider without "Head" stores the value but reports
// no change: no event, and the head stays where it was.
TEST_F(SliderTest, NoRangeOrNoHeadStoresWithoutEvent) {
  Start("min = 30, max = 30, length = 200");
  Send("Inc");
  EXPECT_EQ(Slider().GetValue(), 30);
  Slider().ChangeValue(31);
  EXPECT_EQ(Slider().GetValue(), 30);
  double x = 0;
  double y = 0;
  HeadPosition(x, y);
  EXPECT_DOUBLE_EQ(x, 0.0);
  EXPECT_EQ(Notes(), (CLines{"Create"}));

  Start(std::string(kVolumeKeywords) + ", class = @HeadlessLog()");
  Slider().ChangeValue(40);
  Send("PageDown");
  Send("Inc");
  EXPECT_EQ(Slider().GetValue(), 50);
  EXPECT_FALSE(Slider().SetValue(70, false));
  EXPECT_EQ(Slider().GetValue(), 70);
  EXPECT_TRUE(Notes().empty());
}

// With a length of 0 or less the pointer has no value: drags and bar clicks change nothing,
// where the value would otherwise be divided by zero; the press and release events still come.
TEST_F(SliderTest, NoLengthPointerChangesNothing) {
  for (const char* length : {"0", "-10"}) {
    Start(std::string("min = 0, max = 100, pitch = 10, init = 50, length = ") + length);
    // The head lies at 0, the value where it is.
    Mouse(platform::WM_MOUSEMOVE, 4);
    EXPECT_EQ(Mouse(platform::WM_LBUTTONDOWN, 4), 1);
    Mouse(platform::WM_MOUSEMOVE, 150);
    Mouse(platform::WM_LBUTTONUP, 150);
    Mouse(platform::WM_MOUSEMOVE, 120);
    EXPECT_EQ(Mouse(platform::WM_LBUTTONDOWN, 120), 1);
    Mouse(platform::WM_LBUTTONUP, 120);
    EXPECT_EQ(Slider().GetValue(), 50) << length;
    EXPECT_EQ(Runner().shell.captureCount, 0);
    EXPECT_EQ(Notes(), (CLines{"Create", "HeadFocus", "HeadDown", "HeadUp", "HeadUnFocus",
                               "BarFocus", "BarDown", "BarUp"}))
        << length;
  }
}

// "Disable" takes the slider out of the keys, the pointer's presses and the script's steps until
// "Enable"; a drag held when it came ends at its release without an event.
TEST_F(SliderTest, DisabledTakesNoInput) {
  Start(std::string(kVolumeKeywords) + ", init = 50");
  // The head covers 100 to 110.
  Mouse(platform::WM_MOUSEMOVE, 104);
  Mouse(platform::WM_LBUTTONDOWN, 104);
  Send("Disable");
  Mouse(platform::WM_LBUTTONUP, 104);
  EXPECT_EQ(Runner().shell.captureCount, 0);
  Send("Inc");
  Key(platform::VK_TAB);
  Key(platform::VK_RIGHT);
  EXPECT_EQ(Mouse(platform::WM_LBUTTONDOWN, 150), 0);
  EXPECT_EQ(Slider().GetValue(), 50);
  Send("Enable");
  Send("Inc");
  EXPECT_EQ(Notes(), (CLines{"Create", "HeadFocus", "HeadDown", "Disable", "Enable",
                             Change("Changed", 60)}));
}
