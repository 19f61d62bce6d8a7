// The play screen on 20 ms frames: its states and the entries of its layout, the reading modes,
// the input through the key map, idling of the control bar, the speed of its sound, and the play
// variables across saves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "decor/core/decor.h"
#include "decor/core/sub_stage.h"
#include "foundation/file_path.h"
#include "game/data/game_config.h"
#include "game/data/key_map.h"
#include "game/data/pass_data.h"
#include "game/data/play_data.h"
#include "game/play/play_stage.h"
#include "platform/window_messages.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/game/backlog/backlog_scene.h"
#include "tests/game/support/game_screen_runner.h"
#include "tests/support/golden_pictures.h"

namespace {

constexpr unsigned kFrameMs = 20;

// The layout "General/Menu/Game.txt": the four control buttons (a push raises the button's
// command, the Auto button notes its press lock), the icons, and the entries of the states.
constexpr const char* kPlayStageLayout = R"(
class CommandButton {
  string $order = "";
  method CommandButton(string $o = "") { operate $order = $o; }
  method ButtonPush() { System(order = @Command(name = $order)); }
}
class QuickSaveButton {
  method Enable() { Note(v = "QuickSave Enable"); }
  method Disable() { Note(v = "QuickSave Disable"); }
}
class AutoButton {
  method AutoButton() { CreateImage(name = "pic", image = "button.png"); }
  method ButtonPush() { System(order = @Auto()); }
  method ButtonPressLock() { Note(v = "Lock"); }
  method ButtonPressRelease() { Note(v = "Release"); }
}
motion Main() {
  CreateNode(name = "Control", y = 560);
  CreateImage(name = "Control/Bar", image = "bar.png");
  CreateObject(name = "Control/Auto", x = 700, y = 8, class = @AutoButton());
  CreateObject(name = "Control/Skip", class = @CommandButton(o = "Skip"));
  CreateObject(name = "Control/QuickSave", class = @QuickSaveButton());
  CreateNode(name = "Icon");
  CreateImage(name = "Icon/WaitIcon", x = 760, y = 520, image = "icon.png", alpha = 0%);
  CreateNode(name = "Icon/Question");
  Enter(to = "Control", subject = "Group");
  Enter(to = "Icon", subject = "Group");
}
motion ToSkip() {}
motion EndSkip(bool $auto = false, float $speed = 1.0, bool $sound = false) {}
motion ToAuto(float $speed = 1.0) {}
motion ReverseAuto(float $speed = 1.0) {}
motion ToAutoMax(float $speed = 1.0) {}
motion EndAuto() {}
)";

// A PNG of one colour.
std::string FilledPng(int width, int height, std::uint32_t colour) {
  CSurface picture;
  picture.CreateFilled(width, height, colour);
  std::vector<unsigned char> bytes;
  EncodePng(picture, bytes);
  return std::string(bytes.begin(), bytes.end());
}

// An 800 x 600 dusk: blue at the top to orange at the bottom.
std::string DuskPng() {
  CSurface picture;
  picture.CreateFilled(800, 600, 0xFF000000u);
  for (int y = 0; y < 600; ++y) {
    const auto t = static_cast<std::uint32_t>(y * 255 / 599);
    std::uint32_t* row = picture.GetRow(y);
    for (int x = 0; x < 800; ++x)
      row[x] = 0xFF000000u | (40 + t * 180 / 255) << 16 | 60u << 8 | (160 - t * 120 / 255);
  }
  std::vector<unsigned char> bytes;
  EncodePng(picture, bytes);
  return std::string(bytes.begin(), bytes.end());
}

// The layout with its pictures: a dark bar along the bottom, a light Auto button on it, a red
// wait icon above its right end.
velmora_test::CPackMembers LayoutPack() {
  return {{"Game.txt", velmora_test::WithCrLf(kPlayStageLayout)},
          {"Hide.txt", velmora_test::WithCrLf("motion Main() {}\nmotion Act_Exit() {}\n")},
          {"bar.png", FilledPng(800, 40, 0xFF203040u)},
          {"button.png", FilledPng(80, 24, 0xFFC0C8D0u)},
          {"icon.png", FilledPng(24, 24, 0xFFE03020u)}};
}

std::string DescribeValue(const CVariant& value) {
  switch (value.GetKind()) {
    case kKindBool: return value.GetBool() ? "true" : "false";
    case kKindInt: return std::to_string(value.GetInt());
    case kKindFloat: {
      std::ostringstream text;
      text << value.GetFloat();
      return text.str();
    }
    default: return "?";
  }
}

// "Name" or "Name(a = 1, b = true)".
std::string DescribeCommand(const CCommandValue& command) {
  std::string text = command.GetName();
  for (int index = 0; index < command.GetParamCount(); ++index) {
    text += index == 0 ? "(" : ", ";
    const CCommandParam* param = command.GetParam(index);
    text += param->GetName() + " = " + DescribeValue(param->Value());
  }
  return command.GetParamCount() > 0 ? text + ")" : text;
}

// A play screen that traces the states it enters and the layout entries it runs, and records
// every command it hears ("Name" alone, or with the parameters of a command button's order).
class CTracingPlayStage : public CPlayStage {
 public:
  using CPlayStage::CPlayStage;

  bool RunEntry(const CCommandValue& command) override {
    const bool ran = CPlayStage::RunEntry(command);
    if (ran) trace.push_back("entry " + DescribeCommand(command));
    return ran;
  }
  void OnEnterState(int state) override {
    trace.push_back("state " + std::to_string(state));
    CPlayStage::OnEnterState(state);
  }
  void OnAction(const CCommandValue& command) override {
    // A command button names its command in its order.
    if (command.GetName() == "Command") {
      const CCommandParam* name = command.FindParam("name");
      CPlayStage::OnAction(CCommandValue(name->Value().GetString()));
      return;
    }
    commands.push_back(command.GetName());
    CPlayStage::OnAction(command);
  }

  std::vector<std::string> trace;
  std::vector<std::string> commands;
};

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Every player data object is fresh for each screen (the runner resets them); the shared auto
// mode is the run's and is reset here.
class PlayScreen {
 public:
  // autoSpeed 0 starts with auto off.
  explicit PlayScreen(const std::string& scene, const std::string& declarations = std::string(),
                      const std::function<void(CGameConfigValues&)>& configure = {},
                      float autoSpeed = 0.0f, const velmora_test::CPackMembers& sceneFiles = {})
      : runner(declarations) {
    CPlayStage::SetSharedAutoMode(autoSpeed > 0.0f ? kAutoOn : kAutoOff,
                                  autoSpeed > 0.0f ? autoSpeed : 1.0f);
    velmora_test::WriteScriptPack("General/Menu", LayoutPack());
    // The screens the play screen calls: the hide screen's layout is in the pack above.
    backlog_test::WriteLayoutPack(true);
    scenePath = velmora_test::PackMainScript(velmora_test::WithCrLf(scene), sceneFiles);
    auto made = std::make_unique<CTracingPlayStage>(CFilePath(scenePath), CCommandValue("Main"));
    // The configuration is read as the first game screen is built, so it is edited after.
    if (configure) {
      CGameConfigValues values;
      GameConfig().CopyTo(values);
      configure(values);
      GameConfig().Assign(values);
    }
    stage = &runner.Start(std::move(made));
  }

  void Frames(int count) { runner.RunFrames(kFrameMs, count); }
  // The pointer moves to the point of the picture.
  void MoveTo(int x, int y) {
    runner.shell.cursorX = x;
    runner.shell.cursorY = y;
    runner.SendMessage(platform::WM_MOUSEMOVE, 0, static_cast<platform::LPARAM>(y << 16 | x));
  }
  CSubStage& Game() { return *static_cast<CSubStage*>(Root().FindDescendant("Game")); }
  CDecor& Root() { return *stage->GetRootDecor(); }
  // The notes without their times.
  std::vector<std::string> Notes() const {
    std::vector<std::string> names;
    for (const std::string& note : runner.notes) names.push_back(note.substr(0, note.find('@')));
    return names;
  }
  // The notes of the layout's Auto button ("Lock", "Release"), without their times.
  std::vector<std::string> AutoButtonNotes() const {
    std::vector<std::string> notes;
    for (const std::string& note : Notes()) {
      if (note == "Lock" || note == "Release") notes.push_back(note);
    }
    return notes;
  }
  // The notes of the scene (those of the layout's buttons left out), with their times.
  std::vector<std::string> SceneNotes() const {
    std::vector<std::string> scene;
    for (const std::string& note : runner.notes) {
      if (!IsButtonNote(note.substr(0, note.find('@')))) scene.push_back(note);
    }
    return scene;
  }
  // A note of the layout's Auto or QuickSave button ("QuickSave Enable", "QuickSave Disable").
  static bool IsButtonNote(const std::string& note) {
    return note == "Lock" || note == "Release" || note.rfind("QuickSave ", 0) == 0;
  }

  ~PlayScreen() {
    for (const platform::MessageBoxRequest& box : runner.headless.messageBoxes.Shown())
      ADD_FAILURE() << "box: " << box.caption << " " << box.text;
  }

  game_test::CGameScreenRunner runner;
  std::string scenePath;
  CTracingPlayStage* stage = nullptr;
};

}  // namespace

// The screen answers its kind and its memory mode to the scene flow and to the scripts.
TEST(PlayStageTest, AnswersKindAndMemoryMode) {
  game_test::CGameScreenRunner runner;
  auto stage = velmora_test::ScriptStage<CPlayStage>("motion Main() { WaitKey(); }");
  EXPECT_EQ(stage->GetStageKind(), 9);
  EXPECT_FALSE(stage->GetProperty("IsMemoryMode").GetBool());
  stage->SetMemoryMode(true);
  EXPECT_TRUE(stage->GetProperty("IsMemoryMode").GetBool());
  EXPECT_FALSE(stage->GetProperty("IsMemory").GetBool());
}

// One scene read through: reading, a skip over read text that unread text ends, a choice that
// leaves a return mark. The states and entries are kept as a text golden.
TEST(PlayStageTest, TracesStatesAndEntriesOfOneScene) {
  PlayScreen screen(R"(
motion Main() {
  int $i = 0;
  while ($i < 3) { operate $i += 1; WaitKey(); }
  CreateNode(name = "a");
  CreateNode(name = "b");
  select { case "a": Note(v = "a"); case "b": Note(v = "b"); }
  WaitKey();
}
)");
  // A scene history, so that a choice has a scene to go back to.
  PlayData().BeginScene();
  screen.Frames(1);
  screen.stage->trace.push_back("-- click");
  screen.runner.Click(10, 10);
  screen.Frames(2);
  // The second turn of the loop is read text: the Skip key skips it, up to the unread text after
  // the loop.
  screen.stage->trace.push_back("-- Skip key");
  screen.runner.PressKey(platform::VK_SHIFT);
  screen.Frames(2);
  screen.stage->trace.push_back("-- Tab, Enter");
  screen.runner.PressKey(platform::VK_TAB);
  screen.runner.PressKey(platform::VK_RETURN);
  screen.Frames(2);
  EXPECT_TRUE(Contains(screen.Notes(), "a"));
  EXPECT_FALSE(Contains(screen.Notes(), "b"));
  EXPECT_EQ(PlayData().GetReturnMarkCount(), 1);

  std::string trace;
  for (const std::string& line : screen.stage->trace) trace += line + "\n";
  const std::string golden = velmora_test::GoldenPath("game/play/goldens/reading_trace.txt");
  if (velmora_test::IsUpdatingGoldens()) {
    std::ofstream(golden, std::ios::binary) << trace;
  } else {
    std::ifstream file(golden, std::ios::binary);
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(trace, expected.str());
  }
}

// The Auto key climbs the ladder 1, 2, 4, 8, 16, 32 from off and stays at 32, where the Auto
// button is locked; ReverseAuto walks back down and then switches auto off.
TEST(PlayStageTest, AutoKeyClimbsTheLadderAndReverseAutoWalksBack) {
  PlayScreen screen("motion Main() { WaitKey(); WaitKey(); }", "",
                    [](CGameConfigValues& values) { values.autoWait = 60000; });
  screen.Frames(1);
  std::vector<float> speeds;
  for (int press = 0; press < 7; ++press) {
    screen.runner.PressKey(platform::VK_CONTROL);
    screen.Frames(1);
    ASSERT_EQ(CPlayStage::GetAutoMode(), kAutoOn);
    speeds.push_back(CPlayStage::GetAutoSpeed());
    EXPECT_EQ(screen.AutoButtonNotes().back(), press >= 5 ? "Lock" : "Release") << press;
    EXPECT_FLOAT_EQ(static_cast<float>(screen.Game().GetTempo()), speeds.back()) << press;
  }
  EXPECT_EQ(speeds, (std::vector<float>{1, 2, 4, 8, 16, 32, 32}));
  EXPECT_EQ(screen.stage->trace.back(), "entry ToAuto(speed = 32)");

  speeds.clear();
  for (int press = 0; press < 6; ++press) {
    screen.stage->OnAction(CCommandValue("ReverseAuto"));
    speeds.push_back(CPlayStage::GetAutoMode() == kAutoOn ? CPlayStage::GetAutoSpeed() : 0.0f);
  }
  EXPECT_EQ(speeds, (std::vector<float>{16, 8, 4, 2, 1, 0}));
  EXPECT_EQ(screen.stage->trace.back(), "entry EndAuto");
  EXPECT_EQ(screen.AutoButtonNotes().back(), "Release");
}

// In auto mode a key wait lets the scene run on at once with AutoWait 0, and after AutoWait ms
// of scene time otherwise: the script resumes in the frame that reaches them.
TEST(PlayStageTest, AutoModeWaitsAutoWaitAtEachKeyWait) {
  const std::string scene =
      R"(motion Main() { WaitKey(); Note(v = "1"); WaitKey(); Note(v = "2"); })";
  {
    PlayScreen screen(
        scene, "", [](CGameConfigValues& values) { values.autoWait = 0; }, 1.0f);
    screen.Frames(1);
    EXPECT_EQ(screen.SceneNotes(), (std::vector<std::string>{"1@0", "2@0"}));
  }
  {
    PlayScreen screen(
        scene, "", [](CGameConfigValues& values) { values.autoWait = 1500; }, 1.0f);
    screen.Frames(74);
    EXPECT_TRUE(screen.SceneNotes().empty());
    screen.Frames(1);
    EXPECT_EQ(screen.SceneNotes(), (std::vector<std::string>{"1@1500"}));
    screen.Frames(75);
    EXPECT_EQ(screen.SceneNotes(), (std::vector<std::string>{"1@1500", "2@3000"}));
  }
}

// Input through the key map (the defaults: left button decide, middle none, right HideText,
// wheel toward ShortSkip, away BackLog, Ctrl Auto), in reading at a key wait and in skip.
TEST(PlayStageTest, InputActsThroughTheKeyMap) {
  using platform::WM_MBUTTONDOWN;
  using platform::WM_RBUTTONDOWN;
  struct Row {
    const char* what;
    bool skip;
    std::function<void(game_test::CGameScreenRunner&)> input;
    const char* command;  // the command the input sent ("" for none)
    int state;            // the state right after the input
    bool waitEnded;
    int autoMode;
  };
  const auto click = [](game_test::CGameScreenRunner& r) { r.Click(10, 10); };
  const auto middle = [](game_test::CGameScreenRunner& r) { r.SendMessage(WM_MBUTTONDOWN, 0, 0); };
  const Row rows[] = {
      {"left click", false, click, "", 100, true, kAutoOff},
      {"right click", false, [](auto& r) { r.SendMessage(WM_RBUTTONDOWN, 0, 0); }, "HideText", 100,
       false, kAutoOff},
      {"wheel toward", false, [](auto& r) { r.Wheel(-120); }, "ShortSkip", 108, true, kAutoOff},
      {"wheel away", false, [](auto& r) { r.Wheel(120); }, "BackLog", 100, false, kAutoOff},
      {"arrow key", false, [](auto& r) { r.PressKey(platform::VK_DOWN); }, "OK", 100, true,
       kAutoOff},
      {"middle button", false, middle, "", 100, false, kAutoOff},
      {"click in skip", true, click, "Manual", 100, true, kAutoOff},
      {"Auto key in skip", true, [](auto& r) { r.PressKey(platform::VK_CONTROL); }, "Cancel", 100,
       true, kAutoOn},
      {"middle button in skip", true, middle, "Manual", 100, true, kAutoOff},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Auto is on in skip, so that what ends the skip shows whether it ends auto too.
    PlayScreen screen(
        R"(motion Main() { WaitKey(); Note(v = "after"); Wait(time = 100); WaitKey(); })", "",
        [](CGameConfigValues& values) {
          values.isFullSkip = true;
          values.autoWait = 60000;
        },
        row.skip ? 1.0f : 0.0f);
    if (row.skip) {
      screen.stage->OnAction(CCommandValue("Skip"));
      ASSERT_EQ(screen.stage->GetState(), 101);
    }
    screen.Frames(1);
    screen.stage->commands.clear();
    row.input(screen.runner);
    EXPECT_EQ(screen.stage->commands, row.command[0] != '\0' ? std::vector<std::string>{row.command}
                                                             : std::vector<std::string>{});
    EXPECT_EQ(screen.stage->GetState(), row.state);
    EXPECT_EQ(CPlayStage::GetAutoMode(), row.autoMode);
    // A wait that heard its input ends as its frame ends; the scene goes on in the next.
    screen.Frames(2);
    EXPECT_EQ(Contains(screen.Notes(), "after"), row.waitEnded);
    // A short skip lasts until the next key wait.
    EXPECT_EQ(screen.stage->GetState(), 100);
  }
}

// A left click over the Auto button is the button's: the screen does not turn it into "OK" (or
// a short skip), while a click elsewhere is.
TEST(PlayStageTest, LeavesClickOverAutoButtonToTheButton) {
  PlayScreen screen("motion Main() { Wait(time = 1000000); }", "",
                    [](CGameConfigValues& values) { values.isValidShortSkip = true; });
  // The layout has faded in.
  screen.Frames(20);
  screen.stage->commands.clear();
  screen.MoveTo(710, 570);
  screen.runner.Click(710, 570);
  EXPECT_TRUE(screen.stage->commands.empty());
  EXPECT_EQ(screen.stage->GetState(), 100);
  screen.MoveTo(10, 10);
  screen.runner.Click(10, 10);
  EXPECT_EQ(screen.stage->commands, std::vector<std::string>{"ShortSkip"});
  EXPECT_EQ(screen.stage->GetState(), 108);
}

// With IsHideControl the bar stays for 3000 ms without input and fades out (500 ms) once they
// have passed; a move of the pointer brings it back (300 ms).
TEST(PlayStageTest, HidesIdleControlBar) {
  PlayScreen screen("motion Main() { WaitKey(); }", "",
                    [](CGameConfigValues& values) { values.isHideControl = true; });
  CDecor& control = *screen.Root().FindByPath("Menu/Control");
  screen.Frames(150);
  EXPECT_FALSE(screen.stage->IsControlBarHidden());
  screen.runner.RunFrame(1);
  EXPECT_TRUE(screen.stage->IsControlBarHidden());
  screen.Frames(24);
  EXPECT_GT(control.GetOpacity(), 0.0);
  screen.Frames(1);
  EXPECT_EQ(control.GetOpacity(), 0.0);

  screen.MoveTo(400, 300);
  EXPECT_FALSE(screen.stage->IsControlBarHidden());
  screen.Frames(14);
  EXPECT_LT(control.GetOpacity(), 1.0);
  screen.Frames(1);
  EXPECT_EQ(control.GetOpacity(), 1.0);
  // Idle again from the move on.
  screen.Frames(135);
  EXPECT_FALSE(screen.stage->IsControlBarHidden());
  screen.runner.RunFrame(1);
  EXPECT_TRUE(screen.stage->IsControlBarHidden());
}

// The scene's tempo is the play speed: 256 in skip, where the sound's time runs 256 times faster
// too, unless the scene asked for "SoundGlobalize".
TEST(PlayStageTest, ScalesSoundTimeByPlaySpeedUnlessGlobalized) {
  PlayScreen screen("motion Main() { Wait(time = 1000000); }", "",
                    [](CGameConfigValues& values) { values.isFullSkip = true; });
  screen.Frames(1);
  EXPECT_EQ(screen.Game().GetTempo(), 1.0);
  unsigned before = screen.runner.sound.updatedMs;
  screen.Frames(1);
  EXPECT_EQ(screen.runner.sound.updatedMs - before, kFrameMs);

  screen.stage->OnAction(CCommandValue("Skip"));
  ASSERT_EQ(screen.stage->GetState(), 101);
  EXPECT_EQ(screen.Game().GetTempo(), 256.0);
  before = screen.runner.sound.updatedMs;
  screen.Frames(1);
  EXPECT_EQ(screen.runner.sound.updatedMs - before, 256 * kFrameMs);

  screen.stage->OnAction(CCommandValue("SoundGlobalize"));
  before = screen.runner.sound.updatedMs;
  screen.Frames(1);
  EXPECT_EQ(screen.runner.sound.updatedMs - before, kFrameMs);
  EXPECT_EQ(screen.Game().GetTempo(), 256.0);
}

// Play variables of Data.def reach the scenes: set in one scene, read by the next (a condition
// and a value), and carried by a save made there. The one expression that reads the variable
// sees the live play after a reset and after a load between two of its evaluations.
TEST(PlayStageTest, PlayVariablesReachTheNextSceneAndSurviveSaveAndLoad) {
  PlayScreen screen(R"(motion Main() { operate $Route = 2; Note(v = $Route); WaitKey(); })",
                    "play int $Route = 0;\r\n");
  screen.Frames(1);
  // The scene flow begins the next scene in the same screen.
  PlayData().BeginScene();
  screen.stage->ContinueScene(CFilePath(velmora_test::PackMainScript(velmora_test::WithCrLf(R"(
motion Main() {
  int $n = 0;
  while ($n < 3) {
    if ($Route == 2) { Note(v = "route 2"); }
    Note(v = $Route);
    WaitKey();
    operate $n += 1;
  }
}
)"))),
                              CCommandValue(), true);
  screen.Frames(1);
  const CFilePath saved("UserData\\Play.sav");
  ASSERT_EQ(PlayData().Save(saved), 0);
  PlayData().Reset();
  screen.runner.Click(10, 10);
  screen.Frames(2);
  ASSERT_EQ(PlayData().Load(saved), 0);
  screen.runner.Click(10, 10);
  screen.Frames(2);
  EXPECT_EQ(screen.SceneNotes(), (std::vector<std::string>{"2@0", "route 2@40", "2@40", "0@80",
                                                           "route 2@120", "2@120"}));
}

// What the player sees while reading: the scene's picture, its typed line, the control bar of
// the layout, and the wait icon faded in once the line waits for the player.
TEST(PlayStageTest, DrawsReadingFrame) {
  PlayScreen screen(R"(
motion Main() {
  CreateImage(name = "bg", image = "dusk.png");
  CreateText(name = "line", x = 40, y = 480, text = "The lamps of the town come on", id = "L1");
  Enter(to = "bg");
  Enter(to = "line");
  WaitKey();
}
)",
                    "", {}, 0.0f, {{"dusk.png", DuskPng()}});
  // The line has typed itself out (a character a tenth of a second) and the icon faded in.
  screen.Frames(200);
  EXPECT_TRUE(screen.stage->IsKeyWaitShown());
  CSurface picture;
  picture.CreateFilled(800, 600, 0xFF000000u);
  screen.runner.DrawFrame(picture);
  EXPECT_EQ(velmora_test::CompareWithGolden(picture, "game/play/goldens/reading_frame.png"), "");
}

// Read text starts a skip by itself with IsAutoSkip (not in memory mode); a skip the player
// cancels holds it back until the next key wait begins.
TEST(PlayStageTest, AutoSkipOfReadTextIsHeldBackAfterCancel) {
  const CScriptPosition read{CFilePath("Scene.txt"), 1, "Main", 3};
  for (const bool memory : {false, true}) {
    SCOPED_TRACE(memory);
    PlayScreen screen("motion Main() { Wait(time = 1000000); }", "",
                      [](CGameConfigValues& values) { values.isAutoSkip = true; });
    screen.stage->SetMemoryMode(memory);
    PassData().MarkPassed(read);
    screen.Frames(1);
    screen.stage->EnterStatement(read);
    if (memory) {
      EXPECT_EQ(screen.stage->GetState(), 100);
      continue;
    }
    EXPECT_EQ(screen.stage->GetState(), 101);
    screen.stage->OnAction(CCommandValue("Cancel"));
    EXPECT_EQ(screen.stage->trace.back(), "state 100");
    EXPECT_EQ(screen.stage->trace.end()[-2],
              "entry EndSkip(auto = false, speed = 1, sound = false)");
    screen.stage->EnterStatement(read);
    EXPECT_EQ(screen.stage->GetState(), 100);
    screen.stage->OnWaitKeyBegin();
    screen.stage->EnterStatement(read);
    EXPECT_EQ(screen.stage->GetState(), 101);
  }
}

// A scene that disables the controls runs through its key waits (unless it allows them) with the
// layout faded out; enabling them again brings the layout back and reading on.
TEST(PlayStageTest, SceneDisablesAndEnablesControls) {
  PlayScreen screen(R"(
motion Main() {
  System(order = @DisableControl());
  WaitKey();
  Note(v = "through");
  System(order = @AllowWaitKey());
  WaitKey();
  Note(v = "held");
}
)");
  screen.Frames(20);
  EXPECT_EQ(screen.stage->GetState(), 103);
  // The key wait is run through; the state's entry gave the frame to drawing.
  EXPECT_EQ(screen.SceneNotes(), std::vector<std::string>{"through@20"});
  auto& menu = *static_cast<CSubStage*>(screen.Root().FindDescendant("Menu"));
  EXPECT_EQ(menu.GetAnimatedValue(), 0.0);

  screen.stage->OnAction(CCommandValue("EnableControl"));
  EXPECT_EQ(screen.stage->GetState(), 100);
  // The state takes the command without keeping it from the menus.
  EXPECT_EQ(screen.stage->commands.back(), "EnableControl");
  screen.Frames(25);
  EXPECT_EQ(menu.GetAnimatedValue(), 1.0);
  screen.runner.Click(10, 10);
  screen.Frames(2);
  EXPECT_EQ(screen.SceneNotes().back(), "held@940");
}

namespace {

// A screen that keeps the results of the screens it called.
class CCallerStage : public CStage {
 public:
  CCallerStage() : CStage(CFilePath(), CCommandValue()) {}
  void TakeResult(CStageBase& finishing, const std::string& result) override {
    results.push_back(result);
    finished.push_back(&finishing);
    CStage::TakeResult(finishing, result);
  }
  std::vector<std::string> results;
  // The screens whose returns gave the results.
  std::vector<CStageBase*> finished;
};

}  // namespace

// Called from another screen: a "Load" of a screen it called goes past it in one return, from
// that screen straight to its own caller, and the end of its scene returns "EndGame"; retired, it
// releases every sound, once. In memory mode the quick save is disabled from the start.
TEST(PlayStageTest, ReturnsToItsCallerAndReleasesItsSounds) {
  for (const bool load : {true, false}) {
    SCOPED_TRACE(load);
    game_test::CGameScreenRunner runner;
    CCallerStage& caller = runner.Start(std::make_unique<CCallerStage>());
    velmora_test::WriteScriptPack("General/Menu", LayoutPack());
    auto play = velmora_test::ScriptStage<CPlayStage>(load ? "motion Main() { WaitKey(); }"
                                                           : "motion Main() { Wait(time = 100); }");
    play->SetMemoryMode(true);
    CPlayStage& opened = *play;
    caller.CallStage(std::move(play));
    runner.RunFrame(kFrameMs);
    EXPECT_TRUE(Contains(runner.notes, "QuickSave Disable@0"));
    EXPECT_FALSE(Contains(runner.notes, "QuickSave Enable@0"));
    CStageBase* finishing = &opened;
    if (load) {
      auto loading = velmora_test::EmptyStage();
      finishing = loading.get();
      opened.CallStage(std::move(loading));
      runner.RunFrame(kFrameMs);
      runner.manager.ReturnStage("Load");
    } else {
      runner.RunFrames(kFrameMs, 6);
    }
    EXPECT_EQ(runner.manager.GetCurrentStage(), &caller);
    EXPECT_EQ(caller.results, std::vector<std::string>{load ? "Load" : "EndGame"});
    EXPECT_EQ(caller.finished, std::vector<CStageBase*>{finishing});
    EXPECT_EQ(std::count(runner.sound.log.begin(), runner.sound.log.end(), "ReleaseAll"), 1);
  }
}

// A choice reached in skip ends the skip through "EndSkip" (no sound parameter) into 102; there
// a click beside the choices is "Cancel".
TEST(PlayStageTest, ChoiceEndsSkip) {
  PlayScreen screen(R"(
motion Main() {
  CreateNode(name = "a");
  CreateNode(name = "b");
  Wait(time = 100000);
  select { case "a": Note(v = "a"); case "b": Note(v = "b"); }
}
)",
                    "", [](CGameConfigValues& values) { values.isFullSkip = true; });
  screen.stage->OnAction(CCommandValue("Skip"));
  ASSERT_EQ(screen.stage->GetState(), 101);
  screen.Frames(20);
  ASSERT_EQ(screen.stage->GetState(), 102);
  EXPECT_EQ(screen.stage->trace.end()[-2], "entry EndSkip(auto = false, speed = 1)");
  EXPECT_EQ(screen.Game().GetTempo(), 1.0);
  screen.stage->commands.clear();
  screen.runner.Click(10, 10);
  EXPECT_EQ(screen.stage->commands, std::vector<std::string>{"Cancel"});
  EXPECT_EQ(screen.stage->GetState(), 102);
}

// The scene's tempo follows the configured GameSpeed as it changes, as a factor of it.
TEST(PlayStageTest, FollowsGameSpeed) {
  PlayScreen screen("motion Main() { Wait(time = 1000000); }", "",
                    [](CGameConfigValues& values) { values.isFullSkip = true; });
  screen.Frames(1);
  EXPECT_EQ(screen.Game().GetTempo(), 1.0);
  // The main window's chain hears of the change as the configuration announces it.
  GameConfig().SetGameSpeed(2.0f);
  screen.runner.SendMessage(platform::WM_CONFIG_CHANGED, kConfigGameSpeed, 2);
  EXPECT_EQ(screen.Game().GetTempo(), 2.0);
  screen.stage->OnAction(CCommandValue("Skip"));
  EXPECT_EQ(screen.Game().GetTempo(), 512.0);
}

// A click or Enter while a line types shows the line whole at once and the scene still waits for
// the next decide at the finished line (the wait icon comes only then); that decide goes on. The
// text's own style types 100 ms a character, so the 12 characters would take 1.2 s.
TEST(PlayStageTest, DecideWhileALineTypesShowsItWhole) {
  const std::string scene = R"(motion Main() {
  CreateText(name = "line", x = 40, y = 480, base_interval = 100, text = "abcdefghijkl");
  Enter(to = "line");
  WaitDecor(to = "line");
  Note(v = "typed");
  WaitKey();
  Note(v = "next");
})";
  for (const bool byKey : {false, true}) {
    PlayScreen screen(scene);
    screen.Frames(10);
    CDecor& line = *screen.Root().FindDescendant("Game/line");
    EXPECT_GT(line.GetRestActionTime(kChannelAll), 600u) << byKey;
    if (byKey) {
      screen.runner.PressKey(platform::VK_RETURN);
    } else {
      screen.runner.Click(10, 10);
    }
    screen.Frames(1);
    EXPECT_EQ(line.GetRestActionTime(kChannelAll), 0u) << byKey;
    EXPECT_EQ(screen.SceneNotes().size(), 1u) << byKey;
    EXPECT_TRUE(screen.stage->IsKeyWaitShown()) << byKey;
    screen.Frames(5);
    EXPECT_EQ(screen.SceneNotes().size(), 1u) << "the finished line waits " << byKey;
    screen.runner.Click(10, 10);
    screen.Frames(2);
    ASSERT_EQ(screen.SceneNotes().size(), 2u) << byKey;
    EXPECT_EQ(screen.SceneNotes()[1].substr(0, 4), "next") << byKey;
  }
}

// Ctrl held on a finished line (a press held 100 ms, as a person holds it) steps auto mode up to
// x1 through the key map and does nothing more: the scene's time runs at the play speed, so the
// next line walks in and types over its own 1200 ms, as after the Auto button.
TEST(PlayStageTest, HeldCtrlStartsAutoWithoutSpeedingTheScene) {
  const std::string scene = R"(motion Main() {
  WaitKey();
  CreateText(name = "line", x = 40, y = 480, base_interval = 100, text = "abcdefghijkl");
  Enter(to = "line");
  WaitDecor(to = "line");
  Note(v = "typed");
  WaitKey();
})";
  PlayScreen screen(scene, "", [](CGameConfigValues& values) { values.autoWait = 60000; });
  screen.Frames(1);
  screen.runner.shell.keysDown = {platform::VK_CONTROL};
  screen.runner.PressKey(platform::VK_CONTROL);
  screen.Frames(5);
  screen.runner.shell.keysDown.clear();
  screen.runner.SendMessage(platform::WM_KEY_RELEASED, platform::VK_CONTROL, 0);
  EXPECT_EQ(CPlayStage::GetAutoMode(), kAutoOn);
  EXPECT_FLOAT_EQ(CPlayStage::GetAutoSpeed(), 1.0f);
  CDecor* line = screen.Root().FindDescendant("Game/line");
  ASSERT_NE(line, nullptr);
  EXPECT_GT(line->GetRestActionTime(kChannelAll), 1000u);
  EXPECT_TRUE(screen.SceneNotes().empty());
  screen.Frames(60);
  EXPECT_EQ(screen.SceneNotes().size(), 1u);
}
