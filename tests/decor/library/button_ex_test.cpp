// The ButtonEx as a player meets it: its state pictures fading on the engine's clock as the
// pointer, presses, script requests and the keyboard change its state; the click on the SYSTEM
// group's channel 0; the order sent to a target pattern or to the script context; and the
// Button's events, which all still reach the script.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decor/core/stage.h"
#include "decor/core/stage_services.h"
#include "decor/library/controls/button_ex.h"
#include "decor/library/image.h"
#include "platform/audio_device.h"
#include "platform/window_messages.h"
#include "tests/decor/library/control_scenes.h"
#include "tests/support/recording_sound.h"

namespace {

using velmora_test::NoteNames;
using CLines = std::vector<std::string>;

// The state pictures lie at the button's corner, 100 x 40.
constexpr int kOnLookX = 50;
constexpr int kOnLookY = 20;

// Notes the Button's events, and "Got<value>" for an order "Hit" that reaches an object.
constexpr const char* kClasses = R"(
class ExLog {
  method ExLog() { CreateImage(name = "pic", image = "bn.png"); }
  method OnButton_Create() { Note(v = "Create"); }
  method OnButton_Enable() { Note(v = "Enable"); }
  method OnButton_Disable() { Note(v = "Disable"); }
  method OnButton_Focus() { Note(v = "Focus"); }
  method OnButton_UnFocus() { Note(v = "UnFocus"); }
  method OnButton_Down() { Note(v = "Down"); }
  method OnButton_Up() { Note(v = "Up"); }
  method OnButton_Press() { Note(v = "Press"); }
}
class Receiver {
  string $tag = "";
  method Receiver(string $t = "") { operate $tag = $t; }
  method Hit(string $n = "") { Note(v = $tag + "Got" + $n); }
}
)";

constexpr const char* kAllLooks =
    "normal = \"bn.png\", focus = \"h.png\", down = \"d.png\", invalid = \"i.png\"";

class ButtonExTest : public ::testing::Test {
 protected:
  ~ButtonExTest() override { platform::SetSoundDeviceAvailable(m_soundBefore); }

  // A stage whose Main creates "b" with the keywords, enters it into the group, then runs rest.
  CStage& Start(const std::string& keywords, const std::string& rest = "") {
    m_runner.reset();
    m_runner = std::make_unique<velmora_test::CStageRunner>();
    auto sound = std::make_unique<velmora_test::CRecordingSound>();
    m_sound = sound.get();
    m_runner->manager.SetSound(std::move(sound));
    const std::string png = velmora_test::OpaquePng(100, 40);
    const std::string main = "CreateButtonEx(name = \"b\", class = @ExLog(), " + keywords +
                             "); Enter(to = \"b\", subject = \"Group\"); " + rest;
    return m_runner->Start(velmora_test::ScriptStage<CStage>(
        velmora_test::WithCrLf(std::string(kClasses) + "\nmotion Main() { " + main + " }\n"),
        {{"bn.png", png}, {"h.png", png}, {"d.png", png}, {"i.png", png}}));
  }
  velmora_test::CStageRunner& Runner() { return *m_runner; }
  CLines& Notes() { return m_runner->notes; }
  CStage& Stage() { return static_cast<CStage&>(*m_runner->manager.GetCurrentStage()); }
  CButtonEx& Button() {
    return static_cast<CButtonEx&>(*Stage().GetRootDecor()->FindDescendant("b"));
  }
  // The opacity of a state picture; -1 when the button has no such child.
  double Opacity(const std::string& state) {
    CDecor* picture = Button().FindDescendant(state);
    return picture == nullptr ? -1.0 : picture->GetOpacity();
  }
  void Mouse(uint32_t message, int x, int y) {
    m_runner->shell.cursorX = x;
    m_runner->shell.cursorY = y;
    m_runner->SendMessage(message, 0, platform::MakeLParam(x, y));
  }
  // The Play lines of the sound log.
  CLines Plays() const {
    CLines plays;
    for (const std::string& line : m_sound->log)
      if (line.rfind("Play", 0) == 0) plays.push_back(line);
    return plays;
  }
  velmora_test::CRecordingSound& Sound() { return *m_sound; }

 private:
  bool m_soundBefore = platform::SoundDeviceAvailable();
  std::unique_ptr<velmora_test::CStageRunner> m_runner;
  velmora_test::CRecordingSound* m_sound = nullptr;
};

}  // namespace

// The fades on 10 ms frames: the hover brings "Highlight" in over 100 ms; a press shows "Down"
// at once and fades it out over 500 ms, slowly at first.
TEST_F(ButtonExTest, HoverAndPressFades) {
  Start(kAllLooks);
  EXPECT_EQ(Opacity("Normal"), 1.0);
  Mouse(platform::WM_MOUSEMOVE, kOnLookX, kOnLookY);
  Runner().RunFrames(10, 5);
  EXPECT_DOUBLE_EQ(Opacity("Highlight"), 0.5);
  Runner().RunFrames(10, 5);
  EXPECT_DOUBLE_EQ(Opacity("Highlight"), 1.0);

  Mouse(platform::WM_LBUTTONDOWN, kOnLookX, kOnLookY);
  EXPECT_DOUBLE_EQ(Opacity("Down"), 1.0);
  EXPECT_DOUBLE_EQ(Opacity("Highlight"), 1.0);
  Runner().RunFrames(10, 25);
  EXPECT_DOUBLE_EQ(Opacity("Down"), 0.9375);
  Runner().RunFrames(10, 24);
  EXPECT_GT(Opacity("Down"), 0.0);
  Runner().RunFrame(10);
  EXPECT_DOUBLE_EQ(Opacity("Down"), 0.0);
  EXPECT_EQ(NoteNames(Notes()), (CLines{"Create", "Focus", "Down"}));
}

// Disabling brings "Invalid" over "Normal" in 200 ms and drops "Highlight"; enabling with the
// navigator on the button hides "Invalid" in 200 ms and the refocus brings "Highlight" back in
// 100 ms.
TEST_F(ButtonExTest, DisableAndEnableFades) {
  Start(kAllLooks,
        "wait 100; Request(to = \"b\", order = @Disable());"
        " wait 300; Request(to = \"b\", order = @Enable());");
  Runner().PressKey(platform::VK_TAB);
  Runner().RunFrames(10, 10);
  EXPECT_DOUBLE_EQ(Opacity("Highlight"), 1.0);
  EXPECT_DOUBLE_EQ(Opacity("Invalid"), 0.0);
  // The request runs in the frame that reaches 100 ms; its fades step from the next one.
  Runner().RunFrames(10, 10);
  EXPECT_DOUBLE_EQ(Opacity("Invalid"), 0.5);
  EXPECT_DOUBLE_EQ(Opacity("Highlight"), 0.5);
  Runner().RunFrames(10, 10);
  EXPECT_DOUBLE_EQ(Opacity("Invalid"), 1.0);
  EXPECT_DOUBLE_EQ(Opacity("Highlight"), 0.0);
  Runner().RunFrames(10, 10);
  Runner().RunFrames(10, 10);
  EXPECT_DOUBLE_EQ(Opacity("Highlight"), 1.0);
  EXPECT_DOUBLE_EQ(Opacity("Invalid"), 0.5);
  Runner().RunFrames(10, 10);
  EXPECT_DOUBLE_EQ(Opacity("Invalid"), 0.0);
  EXPECT_EQ(NoteNames(Notes()), (CLines{"Create", "Focus", "Disable", "Enable", "Focus"}));
}

// A press held 750 ms repeats at 600 and 700: three clicks and three orders. Each click loads
// the sound into channel 0 of the SYSTEM group and plays it once, at full volume, centred.
TEST_F(ButtonExTest, RepeatsClickAndOrderAgain) {
  platform::SetSoundDeviceAvailable(true);
  Start(std::string(kAllLooks) +
            ", sound = \"click.wav\", press_begin = 500, press_cycle = 100,"
            " target = \"menu/*\", order = @Hit(n = \"1\")",
        "CreateObject(name = \"menu\"); CreateObject(name = \"menu/a\", class = @Receiver(t = "
        "\"a\"));");
  Mouse(platform::WM_MOUSEMOVE, kOnLookX, kOnLookY);
  Mouse(platform::WM_LBUTTONDOWN, kOnLookX, kOnLookY);
  Runner().RunFrames(10, 75);
  const std::string play =
      "Play " + std::to_string(kSoundGroupSystem) + " channel=0 loop=0 volume=1 pan=0 ratio=1";
  EXPECT_EQ(Plays(), (CLines{play, play, play}));
  int loads = 0;
  for (const std::string& line : Sound().log)
    if (line.rfind("LoadChannel " + std::to_string(kSoundGroupSystem) + " 0 ", 0) == 0) ++loads;
  EXPECT_EQ(loads, 3);
  int orders = 0;
  for (const std::string& note : Notes()) orders += note.rfind("aGot1", 0) == 0 ? 1 : 0;
  EXPECT_EQ(orders, 3);
}

// The target pattern reaches every decor it names under the root of the script context.
TEST_F(ButtonExTest, TargetPatternReachesEveryMatch) {
  Start("normal = \"bn.png\", target = \"menu/*\", order = @Hit(n = \"7\")",
        "CreateObject(name = \"menu\"); CreateObject(name = \"menu/a\", class = @Receiver(t = "
        "\"a\"));"
        " CreateObject(name = \"menu/c\", class = @Receiver(t = \"c\"));");
  Mouse(platform::WM_MOUSEMOVE, kOnLookX, kOnLookY);
  Mouse(platform::WM_LBUTTONDOWN, kOnLookX, kOnLookY);
  Mouse(platform::WM_LBUTTONUP, kOnLookX, kOnLookY);
  Runner().RunFrame(10);
  CLines got;
  for (const std::string& name : NoteNames(Notes()))
    if (name.find("Got") != std::string::npos) got.push_back(name);
  EXPECT_EQ(got, (CLines{"aGot7", "cGot7"}));
}

// Without "sound", or while the sound device is unavailable, a press plays nothing; with no
// target on a plain stage the order has no effect and the events still come. A button with
// only "normal" raises every event a Button does.
TEST_F(ButtonExTest, SilentAndPlain) {
  platform::SetSoundDeviceAvailable(true);
  Start("normal = \"bn.png\", order = @Hit()");
  Mouse(platform::WM_MOUSEMOVE, kOnLookX, kOnLookY);
  Mouse(platform::WM_LBUTTONDOWN, kOnLookX, kOnLookY);
  Mouse(platform::WM_LBUTTONUP, kOnLookX, kOnLookY);
  EXPECT_TRUE(Plays().empty());
  EXPECT_EQ(Opacity("Highlight"), -1.0);
  EXPECT_EQ(Opacity("Normal"), 1.0);
  EXPECT_EQ(NoteNames(Notes()), (CLines{"Create", "Focus", "Down", "Up"}));

  platform::SetSoundDeviceAvailable(false);
  Start("normal = \"bn.png\", sound = \"click.wav\"");
  Mouse(platform::WM_MOUSEMOVE, kOnLookX, kOnLookY);
  Mouse(platform::WM_LBUTTONDOWN, kOnLookX, kOnLookY);
  Mouse(platform::WM_LBUTTONUP, kOnLookX, kOnLookY);
  EXPECT_TRUE(Plays().empty());
  EXPECT_EQ(NoteNames(Notes()), (CLines{"Create", "Focus", "Down", "Up"}));
}

// "OnButton_Create" is raised before the state pictures exist; they are there after Start.
TEST_F(ButtonExTest, CreateComesBeforeThePictures) {
  class CProbe : public CButtonEx {
   public:
    using CButtonEx::CButtonEx;
    bool sawNormal = true;

   protected:
    void OnCreate() override {
      sawNormal = FindDescendant(kButtonExNormal) != nullptr;
      CButtonEx::OnCreate();
    }
  };
  Start("normal = \"bn.png\"");
  CButtonExLooks looks;
  looks.normal = static_cast<CImageBase&>(*Button().FindDescendant(kButtonExNormal)).GetPath();
  auto* probe =
      new CProbe(0, 0, 0, CFilePath(), CCommandValue(), false, 0, CCommandValue(), looks, "", 0, 0);
  Stage().GetRootDecor()->AddChild("probe", probe);
  probe->Start();
  EXPECT_FALSE(probe->sawNormal);
  EXPECT_NE(probe->FindDescendant(kButtonExNormal), nullptr);
}
