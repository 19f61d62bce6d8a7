// The base of the game's screens: the player's files read by the first screen and written by the
// last, the reset questions of damaged files, the game functions, the game's statements and the
// screen's commands, fast-forward, and the live play's variables in the scripts.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/shared_data.h"
#include "decor/core/focus_navigator.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/text_encoding.h"
#include "game/data/game_config.h"
#include "game/data/key_map.h"
#include "game/data/pass_data.h"
#include "game/data/play_data.h"
#include "game/data/player_data.h"
#include "game/data/settings_files.h"
#include "game/stage/game_stage.h"
#include "platform/window_messages.h"
#include "raster/geometry.h"
#include "script/values/native_function.h"
#include "script/values/script_position.h"
#include "tests/fatal_reports.h"
#include "tests/game/support/game_screen_runner.h"
#include "tests/game/support/player_files.h"
#include "tests/support/rename_counter.h"

namespace {

using CLines = std::vector<std::string>;
using platform::MessageBoxAnswer;

std::unique_ptr<CGameStage> GameScreen(const std::string& script = "motion Main() { }") {
  return velmora_test::ScriptStage<CGameStage>(script);
}

CScriptPosition Position(const std::string& label, int statement) {
  CScriptPosition position;
  position.file = CFilePath("Scene\\Day1.txt");
  position.label = label;
  position.statement = statement;
  return position;
}

// The live play's "$Route".
int Route() { return PlayData().GetCurrent().variables.Find("Route")->GetValue().GetInt(); }

// The bytes a writer gives for the object, through a file of the UserData folder.
template <class Object>
std::string WrittenBytes(game_test::CGameScreenRunner& runner, Object& object) {
  EXPECT_EQ(object.Save(CFilePath("UserData\\Written.tmp")), 0);
  return game_test::ReadWhole(runner.UserFile("Written.tmp"));
}

}  // namespace

// The first game screen reads the player's files and a second one reads nothing; destroying one
// of two writes nothing, destroying the last writes Passage.dat, then the game's settings files
// in the one order the settings dialog writes them too (VLConfig.ini, Key.dat), each with the
// bytes its writer gives.
TEST(GameStageTest, FirstBuiltReadsLastDestroyedWritesInOrder) {
  game_test::CGameScreenRunner runner;
  GameConfig().SetGameSpeed(2.0f);
  ASSERT_EQ(GameConfig().Save(CFilePath(kGameConfigFile)), 0);
  ResetPlayerData();

  auto first = GameScreen();
  EXPECT_EQ(CGameStage::GetLiveCount(), 1);
  EXPECT_FLOAT_EQ(GameConfig().GetGameSpeed(), 2.0f);
  GameConfig().SetGameSpeed(3.0f);
  PassData().MarkPassed(Position("Main", 4));
  KeyMap().codes[kKeyMapRightButton] = kActionHistory;

  test_support::CRenameCounter renames(runner.UserFile(""));
  auto second = GameScreen();
  EXPECT_EQ(CGameStage::GetLiveCount(), 2);
  EXPECT_FLOAT_EQ(GameConfig().GetGameSpeed(), 3.0f);  // not read again
  EXPECT_FALSE(PassData().IsEmpty());
  second.reset();
  EXPECT_EQ(renames.Order(), CLines{});

  first.reset();
  EXPECT_EQ(CGameStage::GetLiveCount(), 0);
  EXPECT_EQ(renames.Order(), (CLines{"Passage.dat", "VLConfig.ini", "Key.dat"}));
  EXPECT_EQ(game_test::ReadWhole(runner.UserFile("Passage.dat")), WrittenBytes(runner, PassData()));
  EXPECT_EQ(game_test::ReadWhole(runner.UserFile("Key.dat")), WrittenBytes(runner, KeyMap()));
  EXPECT_EQ(game_test::ReadWhole(runner.UserFile("VLConfig.ini")),
            WrittenBytes(runner, GameConfig()));
  EXPECT_TRUE(runner.headless.messageBoxes.Shown().empty());

  test_support::CRenameCounter dialogRenames(runner.UserFile(""));
  EXPECT_TRUE(SaveSettingsFiles(1, 2));
  EXPECT_EQ(dialogRenames.Order(), (CLines{"Config.ini", "VLConfig.ini", "Key.dat"}));
}

// Before every switch of screens the already-read record is written when a position was marked
// since it was last read or written, so that a program killed later keeps it; a switch after
// nothing new (or after a position read before) writes nothing.
TEST(GameStageTest, ASwitchWritesThePassDataWhenItChanged) {
  game_test::CGameScreenRunner runner;
  ResetPlayerData();
  runner.Start(GameScreen());
  test_support::CRenameCounter renames(runner.UserFile(""));
  ASSERT_EQ(runner.manager.CallStage(GameScreen()), 0);
  EXPECT_EQ(renames.Order(), CLines{});

  PassData().MarkPassed(Position("Main", 4));
  ASSERT_EQ(runner.manager.ReturnStage(std::string()), 0);
  EXPECT_EQ(renames.Order(), CLines{"Passage.dat"});
  const std::string written = game_test::ReadWhole(runner.UserFile("Passage.dat"));

  PassData().MarkPassed(Position("Main", 4));
  ASSERT_EQ(runner.manager.CallStage(GameScreen()), 0);
  EXPECT_EQ(renames.Order(), CLines{"Passage.dat"});
  EXPECT_EQ(written, WrittenBytes(runner, PassData()));
}

// The last screen's settings files that cannot be written (a folder in their place) are reported
// as the settings dialog reports them, in the order they are written: the configuration's box,
// then the key map's, which ends with the screen's own file id and line.
TEST(GameStageTest, LastDestroyedReportsUnwrittenSettingsInTheirOrder) {
  game_test::CGameScreenRunner runner;
  ResetPlayerData();
  auto screen = GameScreen();
  std::filesystem::create_directories(runner.UserFile("VLConfig.ini"));
  std::filesystem::create_directories(runner.UserFile("Key.dat"));
  runner.QueueAnswers({MessageBoxAnswer::No, MessageBoxAnswer::No});
  screen.reset();
  const auto& boxes = runner.headless.messageBoxes.Shown();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_NE(boxes.front().text.find("VLConfig.ini"), std::string::npos);
  for (size_t i = 1; i < boxes.size(); ++i)
    EXPECT_NE(boxes[i].text.find("Key.dat"), std::string::npos) << i;
  EXPECT_NE(boxes.back().text.find("50031-673"), std::string::npos);
}

// Without VLConfig.ini the game's settings come from Config.ini; without Key.dat and
// Passage.dat the defaults hold and nothing is asked, also where an earlier run of the process
// left its key map and read text behind.
TEST(GameStageTest, MissingFilesKeepDefaultsWithoutQuestions) {
  game_test::CGameScreenRunner runner;
  GameConfig().SetAutoWait(1500);
  ASSERT_EQ(GameConfig().Save(CFilePath("UserData\\Config.ini")), 0);
  ResetPlayerData();
  PassData().MarkPassed(Position("Main", 4));
  KeyMap().codes[kKeyMapRightButton] = kActionHistory;
  auto screen = GameScreen();
  EXPECT_EQ(GameConfig().GetAutoWait(), 1500);
  EXPECT_EQ(KeyMap(), CKeyMap());
  EXPECT_TRUE(PassData().IsEmpty());
  EXPECT_TRUE(runner.headless.messageBoxes.Shown().empty());
}

// A damaged or short Key.dat or Passage.dat asks its question: Yes resets it and goes on (the
// file is rewritten at the end); No, or any answer in a run that no one watches, ends the
// program with the player's files as they were and no screen counted.
TEST(GameStageTest, DamagedKeyMapOrPassDataAsksItsQuestion) {
  const std::string keyMap = game_test::KeyMapFile(std::vector<int32_t>(31, kActionDecide));
  const std::string passData = game_test::PassDataFile(game_test::U32(0));
  const struct {
    const char* file;
    std::string bytes;
    const char* question;
    MessageBoxAnswer answer;
    bool unattended;
    bool goesOn;
  } kCases[] = {
      {"Key.dat", keyMap.substr(0, 127), "キーマップデータファイルを開けません",
       MessageBoxAnswer::Yes, false, true},
      {"Key.dat", "KeyMap__", "キーマップデータファイルを開けません", MessageBoxAnswer::No, false,
       false},
      {"Key.dat", keyMap.substr(0, 135), "キーマップデータファイルを開けません",
       MessageBoxAnswer::Yes, true, false},
      {"Passage.dat", passData.substr(0, 19), "既読データファイルを開けません",
       MessageBoxAnswer::Yes, false, true},
      {"Passage.dat", "PassData" + passData.substr(8, 8) + "xxxx", "既読データファイルを開けません",
       MessageBoxAnswer::No, false, false},
      {"Passage.dat", passData.substr(0, passData.size() - 1), "既読データファイルを開けません",
       MessageBoxAnswer::Yes, true, false},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(std::string(test.file) + " " + std::to_string(test.bytes.size()));
    game_test::CGameScreenRunner runner;
    game_test::WriteWhole(runner.UserFile(test.file), test.bytes);
    SetUnattended(test.unattended);
    runner.QueueAnswers({test.answer});
    PassData().MarkPassed(Position("Before", 1));  // a reset empties the record
    KeyMap().codes[kKeyMapLeftButton] = kActionCancel;
    if (test.goesOn) {
      auto screen = GameScreen();
      EXPECT_EQ(CGameStage::GetLiveCount(), 1);
      if (std::string(test.file) == "Key.dat") {
        EXPECT_EQ(KeyMap(), CKeyMap());
      } else {
        EXPECT_TRUE(PassData().IsEmpty());
      }
    } else {
      EXPECT_THROW(GameScreen(), CException_Internal);
      EXPECT_EQ(CGameStage::GetLiveCount(), 0);
    }
    const auto shown = runner.headless.messageBoxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Velmora!");
    EXPECT_EQ(shown[0].buttons, platform::MessageBoxButtons::YesNo);
    EXPECT_EQ(shown[0].text.rfind(ShiftJisFromUtf8(test.question), 0), 0u);
    if (!test.goesOn) {
      EXPECT_EQ(game_test::ReadWhole(runner.UserFile(test.file)), test.bytes);
      EXPECT_FALSE(std::filesystem::exists(runner.UserFile("VLConfig.ini")));
    }
  }
}

// The twelve game functions as scripts call them, in front of the stage's built-ins; a
// confirmation name is compared exactly.
TEST(GameStageTest, GameFunctionsReachTheConfigurationAndThePlay) {
  game_test::CGameScreenRunner runner;
  CGameStage& screen = runner.Start(GameScreen(
      "motion Main() {\r\n"
      "  Note(v = GetFlexWaitRate()); Note(v = GetConfig_FlexWait());\r\n"
      "  Note(v = GetConfig_BaseSpeed()); Note(v = GetConfig_AutoWait());\r\n"
      "  operate SetConfig_BaseSpeed(2.5); operate SetConfig_FlexWait(0.5);\r\n"
      "  operate SetConfig_AutoWait(1500);\r\n"
      "  operate SetConfig_Caution(\"Before\", false);\r\n"
      "  Note(v = GetConfig_Caution(\"Before\")); Note(v = GetConfig_Caution(\"Save\"));\r\n"
      "  Note(v = IsValidReturn()); Note(v = IsHerePassed()); Note(v = GetStageValue(\"X\"));\r\n"
      "  WaitKey(); Note(v = IsValidReturn()); Note(v = GetFlexWaitRate());\r\n"
      "}\r\n"));
  EXPECT_EQ(runner.notes, (CLines{"1.0@0", "1.0@0", "1.0@0", "0@0", "false@0", "true@0", "false@0",
                                  "false@0", "false@0"}));
  EXPECT_FLOAT_EQ(GameConfig().GetGameSpeed(), 2.5f);
  EXPECT_FLOAT_EQ(GameConfig().GetActionWait(), 0.5f);
  EXPECT_EQ(GameConfig().GetAutoWait(), 1500);
  EXPECT_FALSE(GameConfig().IsCautionBefore());

  PlayData().BeginScene();
  PlayData().PushReturnMark();
  runner.PressKey(platform::VK_RETURN);
  runner.RunFrames(20, 2);
  ASSERT_EQ(runner.notes.size(), 11u) << ::testing::PrintToString(runner.notes);
  EXPECT_EQ(runner.notes[9], "true@40");
  EXPECT_EQ(runner.notes[10], "0.5@40");

  // The marked text position is read against the already-read record.
  CVariant passed;
  const CFunctionCall isHerePassed("IsHerePassed");
  screen.EnterStatement(Position("Main", 2));
  EXPECT_FALSE(screen.CallBuiltIn(passed, isHerePassed).GetBool());
  PassData().MarkPassed(Position("Main", 2));
  EXPECT_TRUE(screen.CallBuiltIn(passed, isHerePassed).GetBool());
  screen.LeaveStatement(Position("Main", 2));
  EXPECT_FALSE(screen.CallBuiltIn(passed, isHerePassed).GetBool());
}

// A confirmation name outside the table ends the program at the function's own line.
TEST(GameStageTest, UnknownConfirmationNameIsFatal) {
  const struct {
    const char* call;
    const char* report;
  } kCases[] = {
      {"operate SetConfig_Caution(\"before\", true);", "Internal Error 50031-310"},
      {"bool $b = GetConfig_Caution(\"Loads\");", "Internal Error 50031-273"},
  };
  for (const auto& test : kCases) {
    game_test::CGameScreenRunner runner;
    const CLines reports = velmora_test::FatalReports(
        [&] { runner.Start(GameScreen(std::string("motion Main() { ") + test.call + " }")); });
    ASSERT_FALSE(reports.empty()) << test.call;
    EXPECT_EQ(reports[0], test.report) << test.call;
  }
}

namespace {

// A screen that records the commands its scripts send and answers one property.
class CRecordingScreen : public CGameStage {
 public:
  using CGameStage::CGameStage;
  void OnAction(const CCommandValue& command) override { actions.push_back(command.GetName()); }
  CVariant GetProperty(const std::string& name) override {
    return name == "Depth" ? MakeIntVariant(3) : CGameStage::GetProperty(name);
  }
  void Update(unsigned elapsedMs) override { UpdateWithFastForward(elapsedMs); }

  CLines actions;
};

}  // namespace

// The game's statements run at once, "System" reaches OnAction, "GetStageValue" the screen's
// property, and the screen is of kind 8 compiling at the game's level.
TEST(GameStageTest, ScreenRunsGameStatementsAndTakesItsCommands) {
  game_test::CGameScreenRunner runner;
  CRecordingScreen& screen = runner.Start(velmora_test::ScriptStage<CRecordingScreen>(
      "motion Main() { LogBorder(); System(order = @ToSkip(speed = 2)); "
      "Note(v = GetStageValue(\"Depth\")); Note(v = GetStageValue(\"Other\")); }"));
  EXPECT_EQ(PlayData().GetLog().GetCount(), 1);
  EXPECT_EQ(screen.actions, CLines{"ToSkip"});
  EXPECT_EQ(runner.notes, (CLines{"3@0", "false@0"}));
  EXPECT_EQ(screen.GetStageKind(), 8);
  EXPECT_EQ(screen.GetCompilerMode(), 200);
}

// While Ctrl is held a screen that fast-forwards runs 32 times faster: a 640 ms wait ends in the
// first 20 ms frame, and without Ctrl in the 32nd.
TEST(GameStageTest, CtrlFastForwards) {
  for (const bool ctrl : {true, false}) {
    game_test::CGameScreenRunner runner;
    if (ctrl) runner.shell.keysDown.push_back(platform::VK_CONTROL);
    runner.Start(velmora_test::ScriptStage<CRecordingScreen>(
        "motion Main() { wait 640; Note(v = \"on\"); }"));
    int frames = 0;
    while (runner.notes.empty() && frames < 100) {
      runner.RunFrame(20);
      ++frames;
    }
    EXPECT_EQ(frames, ctrl ? 1 : 32) << ctrl;
  }
}

namespace {

// A screen that asks a question while `asking` is set: the node "Caution/Back" holds its buttons
// "Yes" and "No", and a button "Behind" stands outside it; each button's order is its name.
class CAskingScreen : public CRecordingScreen {
 public:
  using CRecordingScreen::CRecordingScreen;
  bool asking = true;

 protected:
  CScreenQuestion* GetOpenQuestion() override { return asking ? &question : nullptr; }

 private:
  CScreenQuestion question{"Caution"};
};

constexpr const char* kAskingScript = R"(motion Main() {
  CreateButtonEx(name = "Behind", x = 10, y = 10, tab = 1, order = @Behind());
  CreateNode(name = "Caution", z = 50);
  CreateNode(name = "Caution/Back");
  CreateButtonEx(name = "Caution/Back/Yes", x = 300, y = 300, tab = 2, order = @Yes());
  CreateButtonEx(name = "Caution/Back/No", x = 400, y = 300, tab = 3, order = @No());
  Enter(to = "Behind,Caution", subject = "Group");
})";

}  // namespace

// While a question is up the keyboard keeps to its two buttons, whatever had the focus before:
// Tab goes from one to the other (to Yes first, Shift+Tab to No first), Left to Yes, Right to No,
// Up and Down move nothing, held keys repeat the same, and Enter and Space press the focused button
// of the question only. Without a question the same keys are the focus navigator's.
TEST(GameStageTest, QuestionKeepsTheKeyboardOnItsButtons) {
  using platform::VK_DOWN;
  using platform::VK_LEFT;
  using platform::VK_RETURN;
  using platform::VK_RIGHT;
  using platform::VK_SHIFT;
  using platform::VK_SPACE;
  using platform::VK_TAB;
  using platform::VK_UP;
  struct Row {
    const char* what;
    bool asking;
    std::vector<int> keys;  // pressed and released in turn, the last one held to repeat once
    const char* focused;    // afterwards (not looked at after a push)
    CLines actions;
  };
  const Row rows[] = {
      {"Enter on the control behind", true, {VK_RETURN}, "Behind", {}},
      {"Space on the control behind", true, {VK_SPACE}, "Behind", {}},
      {"Tab", true, {VK_TAB}, "Caution/Back/Yes", {}},
      {"Tab twice", true, {VK_TAB, VK_TAB}, "Caution/Back/No", {}},
      {"Tab three times", true, {VK_TAB, VK_TAB, VK_TAB}, "Caution/Back/Yes", {}},
      {"Shift+Tab", true, {VK_SHIFT, VK_TAB}, "Caution/Back/No", {}},
      {"Shift+Tab twice", true, {VK_SHIFT, VK_TAB, VK_TAB}, "Caution/Back/Yes", {}},
      {"Left", true, {VK_LEFT}, "Caution/Back/Yes", {}},
      {"Right", true, {VK_RIGHT}, "Caution/Back/No", {}},
      {"Right, Left", true, {VK_RIGHT, VK_LEFT}, "Caution/Back/Yes", {}},
      {"Up and Down", true, {VK_TAB, VK_UP, VK_DOWN}, "Caution/Back/Yes", {}},
      {"Tab, Enter", true, {VK_TAB, VK_RETURN}, nullptr, {"Yes"}},
      {"Right, Space", true, {VK_RIGHT, VK_SPACE}, nullptr, {"No"}},
      {"no question: Enter", false, {VK_RETURN}, nullptr, {"Behind"}},
      {"no question: Tab", false, {VK_TAB}, "Caution/Back/Yes", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    game_test::CGameScreenRunner runner;
    CAskingScreen& screen = runner.Start(
        velmora_test::ScriptStage<CAskingScreen>(velmora_test::WithCrLf(kAskingScript)));
    screen.asking = row.asking;
    runner.RunFrame(20);
    ASSERT_TRUE(screen.GetFocusNavigator()->SetFocus(screen.GetRootDecor(), "Behind", 0.0));
    for (const int key : row.keys) {
      // Shift is held down over the keys after it.
      if (key == VK_SHIFT) {
        runner.shell.keysDown.push_back(VK_SHIFT);
        continue;
      }
      runner.PressKey(key);
      runner.SendMessage(platform::WM_KEY_RELEASED, static_cast<platform::WPARAM>(key), 0);
    }
    // A held key repeats: the same again.
    if (row.keys.back() != VK_TAB && row.keys.back() != VK_RETURN && row.keys.back() != VK_SPACE)
      runner.SendMessage(platform::WM_KEY_REPEATED, static_cast<platform::WPARAM>(row.keys.back()),
                         0);
    runner.RunFrame(20);
    CFocusTarget* focused = screen.GetFocusNavigator()->GetFocused();
    if (row.focused != nullptr) {
      EXPECT_EQ(focused != nullptr ? focused->GetFocusPath() : std::string(), row.focused);
    }
    EXPECT_EQ(screen.actions, row.actions);
  }
}

// While a question is up the inputs that leave answer No, whatever screen asks: the right button,
// a left click beside the box (one on the box is its own), a notch of the wheel toward the player
// (used up; a notch away is left to the screen) and each leaving key; other keys do nothing. A
// screen that answers by its key map leaves all of them to itself, and without a question none
// of them is the rule's.
TEST(GameStageTest, QuestionAnswersNoToTheInputsThatLeave) {
  constexpr const char* kScript = R"(motion Main() {
  CreateColor(name = "Behind", x = 0, y = 0, w = 100, h = 100, color = RGB(0, 0, 255));
  CreateColor(name = "Caution", x = 200, y = 200, w = 400, h = 200, z = 50, color = RGB(0, 0, 0));
  CreateNode(name = "Caution/Back");
  CreateButtonEx(name = "Caution/Back/No", x = 200, y = 100, tab = 3, order = @No());
  Enter(to = "Behind,Caution", subject = "Group");
})";
  struct Row {
    const char* what;
    uint32_t message;
    platform::WPARAM wParam;
    CIntPoint pointer;
    int answer;  // of the screen's chain, with the question up
  };
  const Row rows[] = {
      {"right button", platform::WM_RBUTTONDOWN, 0, {300, 250}, 1},
      {"left button beside the box", platform::WM_LBUTTONDOWN, 0, {50, 50}, 1},
      {"left button on the box", platform::WM_LBUTTONDOWN, 0, {300, 250}, 0},
      {"a notch toward the player",
       platform::WM_MOUSEWHEEL,
       platform::MakeWParam(0, 0xFF88),
       {300, 250},
       1},
      {"a notch away", platform::WM_MOUSEWHEEL, platform::MakeWParam(0, 120), {300, 250}, 0},
      {"Esc", platform::WM_KEY_PRESSED, platform::VK_ESCAPE, {0, 0}, 1},
      {"BackSpace", platform::WM_KEY_PRESSED, platform::VK_BACK, {0, 0}, 1},
      {"Page Up", platform::WM_KEY_PRESSED, platform::VK_PRIOR, {0, 0}, 1},
      {"Home", platform::WM_KEY_PRESSED, platform::VK_HOME, {0, 0}, 1},
      {"Delete", platform::WM_KEY_PRESSED, platform::VK_DELETE, {0, 0}, 1},
      {"F1", platform::WM_KEY_PRESSED, platform::VK_F1, {0, 0}, 1},
      {"F12", platform::WM_KEY_PRESSED, platform::VK_F12, {0, 0}, 1},
      {"A", platform::WM_KEY_PRESSED, 'A', {0, 0}, 0},
  };
  // The ways a screen stands: asking by the rule, asking by its key map, asking nothing.
  enum class Way { kRule, kKeyMap, kNone };
  class CLeavingScreen : public CRecordingScreen {
   public:
    using CRecordingScreen::CRecordingScreen;
    Way way = Way::kRule;

   protected:
    CScreenQuestion* GetOpenQuestion() override {
      return way == Way::kRule ? &m_rule : way == Way::kKeyMap ? &m_keyMap : nullptr;
    }

   private:
    CScreenQuestion m_rule{"Caution"};
    CScreenQuestion m_keyMap{"Caution", true};
  };
  for (const Way way : {Way::kRule, Way::kKeyMap, Way::kNone}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.what) + (way == Way::kRule     ? ", by the rule"
                                            : way == Way::kKeyMap ? ", by the key map"
                                                                  : ", no question"));
      game_test::CGameScreenRunner runner;
      CLeavingScreen& screen =
          runner.Start(velmora_test::ScriptStage<CLeavingScreen>(velmora_test::WithCrLf(kScript)));
      screen.way = way;
      runner.RunFrame(20);
      runner.shell.cursorX = row.pointer.x;
      runner.shell.cursorY = row.pointer.y;
      const int expected = way == Way::kRule ? row.answer : 0;
      EXPECT_EQ(runner.SendMessage(row.message, row.wParam,
                                   platform::MakeLParam(row.pointer.x, row.pointer.y)),
                expected);
      runner.RunFrame(20);
      EXPECT_EQ(screen.actions, expected != 0 ? CLines{"No"} : CLines{});
    }
  }
}

// The live play's variables reach the scripts before the share variables: a scene sets one, a
// save and a load carry it to the next screen, and a share variable still resolves.
TEST(GameStageTest, PlayVariablesReachTheScripts) {
  game_test::CGameScreenRunner runner("share int $Count = 7;\r\nplay int $Route = 0;\r\n");
  SharedData().Reset();
  runner.manager.SetSharedData(&SharedData());
  runner.Start(GameScreen("motion Main() { operate $Route = 2; Note(v = $Route); }"));
  EXPECT_EQ(Route(), 2);
  PlayData().BeginScene();
  ASSERT_EQ(PlayData().Save(CFilePath("UserData\\Play0001.dat")), 0);
  PlayData().Reset();
  EXPECT_EQ(Route(), 0);
  ASSERT_EQ(PlayData().Load(CFilePath("UserData\\Play0001.dat")), 0);

  runner.manager.JumpStage(GameScreen(
      "motion Main() { if ($Route == 2) { Note(v = \"route 2\"); } Note(v = $Count); }"));
  EXPECT_EQ(runner.notes, (CLines{"2@0", "route 2@0", "7@0"}));
}

// One compiled expression evaluated across a load and a reset of the live play reads the
// variable anew each time (never the replaced one), and an assignment lands in the live play.
TEST(GameStageTest, ExpressionsFollowTheLivePlayAcrossLoads) {
  game_test::CGameScreenRunner runner("play int $Route = 0;\r\n");
  PlayData().GetCurrent().variables.Find("Route")->Assign(MakeIntVariant(2));
  PlayData().BeginScene();
  ASSERT_EQ(PlayData().Save(CFilePath("UserData\\Play0001.dat")), 0);

  runner.Start(GameScreen(
      "motion Main() { int $i = 0; while ($i < 3) { Note(v = $Route); WaitKey(); operate $i += 1; "
      "} operate $Route = 5; }"));
  ASSERT_EQ(PlayData().Load(CFilePath("UserData\\Play0001.dat")), 0);
  runner.PressKey(platform::VK_RETURN);
  runner.RunFrames(20, 2);
  PlayData().Reset();
  runner.PressKey(platform::VK_RETURN);
  runner.RunFrames(20, 2);
  EXPECT_EQ(runner.notes, (CLines{"0@0", "2@40", "0@80"}));
  runner.PressKey(platform::VK_RETURN);
  runner.RunFrames(20, 2);
  EXPECT_EQ(Route(), 5);
}
