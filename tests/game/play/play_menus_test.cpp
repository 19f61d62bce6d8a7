// The play screen's menus, confirmations and quick saves on 20 ms frames: the commands with the
// confirmations on and off, the input of an open box, closing the system menu, quick save into the
// twenty rotating files (and its failures), the quick menu's entries, quick load, and the pictures
// the screen takes of itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "decor/core/decor.h"
#include "decor/core/focus_navigator.h"
#include "decor/core/script_object.h"
#include "decor/core/sub_stage.h"
#include "decor/library/image.h"
#include "foundation/error_dialogs.h"
#include "foundation/file_path.h"
#include "game/data/game_config.h"
#include "game/data/play_data.h"
#include "game/data/quick_save_files.h"
#include "game/play/play_stage.h"
#include "game/stage/game_screens.h"
#include "platform/window_messages.h"
#include "raster/blit_kernels.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/game/support/game_screen_runner.h"
#include "tests/game/support/player_files.h"
#include "tests/game/support/result_caller.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/golden_pictures.h"
#include "tests/support/rename_counter.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kFrameMs = 20;

// The layout "General/Menu/Game.txt": the save icon notes "Save", the quick menu's Return button
// notes its focus, the quick menu's entries are
// plates that note their number and date and hold their thumbnail, the confirmation box has its
// Yes and No buttons, the control bar its quick-save button and a history button of the
// layout's own (buttons without a picture); the entries of the states are traced by the screen
// below.
constexpr const char* kLayout = R"(
class SaveIcon {
  method Save() { Note(v = "icon Save"); }
}
class FocusNote {
  method ButtonFocus() { Note(v = "focus"); }
}
class CQSaveData {
  method CQSaveData(int $GameType = -1, int $GameMonth = -1, int $GameDay = -1, int $Number = -1,
                    int $Year = -1, int $Month = -1, int $Day = -1, int $Hour = -1,
                    int $Min = -1) {
    Note(v = "entry"); Note(v = $Number); Note(v = $GameType); Note(v = $GameMonth);
    Note(v = $GameDay); Note(v = $Year);
    CreateColor(name = "Plate", w = 180, h = 38, color = RGB(40, 56, 96));
  }
}
motion Main() {
  CreateNode(name = "Icon");
  CreateObject(name = "Icon/SaveIcon", class = @SaveIcon());
  CreateNode(name = "Quick");
  CreateColor(name = "Quick/Back", x = 590, y = 90, w = 200, h = 140, color = RGB(24, 32, 64));
  CreateNode(name = "Quick/Middle", x = 600, y = 100, z = 1);
  CreateNode(name = "Quick/Bottom");
  CreateObject(name = "Quick/Bottom/Return", class = @FocusNote());
  CreateNode(name = "Caution", z = 50);
  CreateColor(name = "Caution/Back", x = 250, y = 250, w = 300, h = 100, color = RGB(250, 240, 200));
  CreateButtonEx(name = "Caution/Back/Yes", x = 40, y = 50, tab = 220, order = @Yes());
  CreateColor(name = "Caution/Back/Yes/Face", w = 80, h = 30, color = RGB(60, 160, 60));
  CreateButtonEx(name = "Caution/Back/No", x = 180, y = 50, tab = 221, order = @No());
  CreateColor(name = "Caution/Back/No/Face", w = 80, h = 30, color = RGB(160, 60, 60));
  CreateNode(name = "Control", y = 560);
  CreateButtonEx(name = "Control/QuickSave", x = 200, tab = 100, order = @QuickSave());
  CreateButtonEx(name = "Control/Log", x = 296, tab = 101, order = @BackLog());
  Enter(to = "Icon,Quick,Caution,Control", subject = "Group");
}
)";

// The scene's picture: blue at the top to orange at the bottom, a white square at (100, 100).
std::string ScenePng() {
  CSurface picture;
  picture.CreateFilled(800, 600, 0xFF000000u);
  for (int y = 0; y < 600; ++y) {
    const auto t = static_cast<std::uint32_t>(y * 255 / 599);
    std::uint32_t* row = picture.GetRow(y);
    for (int x = 0; x < 800; ++x) {
      const bool square = x >= 100 && x < 300 && y >= 100 && y < 300;
      row[x] = square ? 0xFFFFFFFFu
                      : 0xFF000000u | (40 + t * 180 / 255) << 16 | 60u << 8 | (160 - t * 120 / 255);
    }
  }
  std::vector<unsigned char> bytes;
  EncodePng(picture, bytes);
  return std::string(bytes.begin(), bytes.end());
}

// A scene that shows its picture and a line of text, then waits for ever.
constexpr const char* kScene = R"(
motion Main() {
  CreateImage(name = "bg", image = "scene.png");
  CreateText(name = "line", x = 40, y = 480, text = "The lamps of the town come on", id = "L1");
  Enter(to = "bg");
  Enter(to = "line");
  Wait(time = 1000000);
}
)";

// The same scene, waiting for the player's decide input once its line is shown; a decide that
// reaches the wait is noted.
std::string KeyWaitScene() {
  std::string scene = kScene;
  scene.insert(scene.find("  Wait("), "  WaitKey();\n  Note(v = \"passed\");\n");
  return scene;
}
const std::string kKeyWaitScene = KeyWaitScene();

// "Name" or "Name(k = 1, ...)" with the int parameters.
std::string EntryText(const CCommandValue& command) {
  std::string text = command.GetName();
  for (int index = 0; index < command.GetParamCount(); ++index) {
    const CCommandParam* param = command.GetParam(index);
    text += (index == 0 ? "(" : ", ") + param->GetName() + " = " +
            std::to_string(param->Value().GetInt());
  }
  return command.GetParamCount() > 0 ? text + ")" : text;
}

// A play screen that traces the entries it runs and the states it enters.
class CMenuPlayStage : public CPlayStage {
 public:
  using CPlayStage::CPlayStage;
  bool RunEntry(const CCommandValue& command) override {
    trace.push_back(EntryText(command));
    return CPlayStage::RunEntry(command);
  }
  void OnEnterState(int state) override {
    trace.push_back(std::to_string(state));
    CPlayStage::OnEnterState(state);
  }
  std::vector<std::string> trace;
};

// A play screen called by a caller, with the layout and the scene packed, the configuration edited
// as the test asks and a scene title set.
class MenuScreen {
 public:
  explicit MenuScreen(const std::function<void(CGameConfigValues&)>& configure = {},
                      bool memory = false, const std::string& sceneScript = kScene)
      : runner("", {{"Save.def", "\"Dusk*\", 4, 12\r\n"}}) {
    CPlayStage::SetSharedAutoMode(kAutoOff, 1.0f);
    velmora_test::WriteScriptPack(
        "General/Menu",
        {{"Game.txt", velmora_test::WithCrLf(kLayout)},
         {"Hide.txt", velmora_test::WithCrLf("motion Main() {} motion Act_Exit() {}")}});
    caller = &runner.Start(velmora_test::ScriptStage<game_test::CResultCaller>("motion Main() {}"));
    const std::string scene = velmora_test::PackMainScript(velmora_test::WithCrLf(sceneScript),
                                                           {{"scene.png", ScenePng()}});
    auto made = std::make_unique<CMenuPlayStage>(CFilePath(scene), CCommandValue("Main"));
    made->SetMemoryMode(memory);
    stage = made.get();
    CGameConfigValues values;
    GameConfig().CopyTo(values);
    if (configure) configure(values);
    GameConfig().Assign(values);
    PlayData().GetCurrent().title = "Dusk street";
    PlayData().BeginScene();
    caller->CallStage(std::move(made));
    Frames(1);
  }

  ~MenuScreen() {
    for (const platform::MessageBoxRequest& box : Boxes()) {
      if (!expectBoxes) ADD_FAILURE() << "box: " << box.caption << " " << box.text;
    }
  }

  void Frames(int count) { runner.RunFrames(kFrameMs, count); }
  void Command(const std::string& name) { stage->OnAction(CCommandValue(name)); }
  CDecor& Root() { return *stage->GetRootDecor(); }
  // The notes without their times.
  std::vector<std::string> Notes() const {
    std::vector<std::string> names;
    for (const std::string& note : runner.notes) names.push_back(note.substr(0, note.find('@')));
    return names;
  }
  std::vector<platform::MessageBoxRequest> Boxes() const {
    return runner.headless.messageBoxes.Shown();
  }
  // The files of UserData whose names begin with the prefix, sorted.
  std::vector<std::string> UserFiles(const std::string& prefix) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(runner.UserFile("")))
      if (entry.path().filename().string().rfind(prefix, 0) == 0)
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  game_test::CGameScreenRunner runner;
  game_test::CResultCaller* caller = nullptr;
  CMenuPlayStage* stage = nullptr;
  // The test looks at the boxes itself.
  bool expectBoxes = false;
};

std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Quick saves 1..count, each with the title "Old n"; their bytes by number.
std::vector<std::string> WriteQuickSaves(MenuScreen& screen, int count) {
  std::vector<std::string> bytes(static_cast<size_t>(count) + 1);
  for (int number = 1; number <= count; ++number) {
    CPlayData old(false);
    old.GetCurrent().title = "Old " + std::to_string(number);
    EXPECT_EQ(old.Save(QuickSaveFile(number)), 0);
    bytes[static_cast<size_t>(number)] = ReadBytes(screen.runner.UserFile(
        "Quick" + std::string(number < 10 ? "0" : "") + std::to_string(number) + ".dat"));
  }
  return bytes;
}

std::string QuickName(int number) {
  return "Quick" + std::string(number < 10 ? "0" : "") + std::to_string(number) + ".dat";
}

// The pointer moves to the point, then the left button goes down there.
void ClickAt(game_test::CGameScreenRunner& runner, int x, int y) {
  runner.shell.cursorX = x;
  runner.shell.cursorY = y;
  runner.SendMessage(platform::WM_MOUSEMOVE, 0, platform::MakeLParam(x, y));
  runner.Click(x, y);
}

bool IsSaveIconLocked(MenuScreen& screen) {
  auto* icon = static_cast<CObjectBase*>(screen.Root().FindByPath("Menu/Icon/SaveIcon"));
  return icon != nullptr && icon->IsInputLocked();
}

}  // namespace

// Twenty quick saves exist; one more drops the oldest, moves each other up one number and writes
// the play as Quick01. The quick menu then offers the three newest, 40 pixels apart, each with a
// 40 x 30 nearest-neighbour copy of its stored thumbnail.
TEST(PlayMenusTest, QuickSaveRotatesTwentyFilesAndTheQuickMenuShowsTheNewest) {
  MenuScreen screen;
  const std::vector<std::string> old = WriteQuickSaves(screen, 20);
  screen.Command("QuickSave");
  EXPECT_TRUE(screen.Boxes().empty());
  EXPECT_EQ(screen.Notes().back(), "icon Save");
  std::vector<std::string> expected;
  for (int number = 1; number <= 20; ++number) expected.push_back(QuickName(number));
  EXPECT_EQ(screen.UserFiles("Quick"), expected);
  for (int number = 2; number <= 20; ++number)
    EXPECT_EQ(ReadBytes(screen.runner.UserFile(QuickName(number))), old[number - 1]) << number;
  CPlayData newest(false);
  ASSERT_EQ(newest.Load(QuickSaveFile(1)), 0);
  EXPECT_EQ(newest.GetCurrent().title, "Dusk street");

  screen.runner.notes.clear();
  screen.runner.shell.cursorX = 420;
  screen.runner.shell.cursorY = 310;
  screen.Command("QuickMenu");
  EXPECT_EQ(screen.stage->GetState(), 107);
  EXPECT_EQ(screen.stage->trace.end()[-2], "ToQuickMenu(DataNum = 3, px = 420, py = 310)");
  // Each entry notes its number, the date of its title in Save.def and its year.
  const int year = newest.GetSaveTime()[5] + 1900;
  const std::string y = std::to_string(year);
  EXPECT_EQ(screen.Notes(),
            (std::vector<std::string>{"entry", "1", "0", "4", "12", y, "entry", "2", "0", "0", "0",
                                      y, "entry", "3", "0", "0", "0", y}));
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    CDecor* entry = screen.Root().FindByPath("Menu/Quick/Middle/Quick" + std::to_string(k));
    ASSERT_NE(entry, nullptr);
    double x = 0;
    double top = 0;
    entry->GetPosition(x, top);
    EXPECT_EQ(top, 40.0 * k);
    auto* thumb = static_cast<CImageBase*>(entry->FindDescendant("Thumb"));
    ASSERT_NE(thumb, nullptr);
    CPlayData summary(false);
    ASSERT_EQ(summary.LoadSummary(QuickSaveFile(k + 1)), 0);
    CSurface nearest;
    nearest.Create(40, 30);
    BlitNormalScaled(nearest, CDoubleRect(0, 0, 40, 30), summary.GetThumbnail(), nullptr, nullptr);
    EXPECT_EQ(velmora_test::PictureDifference(*thumb->GetSurface(), nearest), "");
  }
  // Opened again, the menu builds its entries anew.
  screen.Command("Cancel");
  screen.Command("QuickMenu");
  EXPECT_NE(screen.Root().FindByPath("Menu/Quick/Middle/Quick2"), nullptr);
  screen.Frames(20);
  CSurface picture;
  picture.CreateFilled(800, 600, 0xFF000000u);
  screen.runner.DrawFrame(picture);
  EXPECT_EQ(velmora_test::CompareWithGolden(picture, "game/play/goldens/quick_menu.png"), "");
}

// A quick save that cannot finish loses nothing: with Quick05 a folder the move into it is refused
// (676), with writes failing the new save is never written (690); every earlier save keeps its
// name and bytes, no temporary stays, the icon is locked and the play goes on.
TEST(PlayMenusTest, FailedQuickSaveReportsAndLosesNothing) {
  struct Row {
    const char* what;
    bool folderAt5;
    bool writesFail;
    const char* line;
  };
  const Row rows[] = {{"Quick05 a folder", true, false, "676"},
                      {"writes failing", false, true, "690"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MenuScreen screen;
    std::vector<std::string> old = WriteQuickSaves(screen, 20);
    if (row.folderAt5) {
      fs::remove(screen.runner.UserFile(QuickName(5)));
      fs::create_directory(screen.runner.UserFile(QuickName(5)));
      old[5].clear();
    }
    screen.expectBoxes = true;
    // Each box is answered No: further save errors are still shown.
    screen.runner.QueueAnswers({platform::MessageBoxAnswer::No, platform::MessageBoxAnswer::No});
    {
      std::unique_ptr<test_support::CFileSizeLimit> limit;
      if (row.writesFail) limit = std::make_unique<test_support::CFileSizeLimit>(100);
      screen.Command("QuickSave");
    }
    // A failed write has told of itself first; the quick save's own box comes last.
    ASSERT_EQ(screen.Boxes().size(), row.writesFail ? 2u : 1u);
    const platform::MessageBoxRequest box = screen.Boxes().back();
    EXPECT_NE(box.caption.find("Save Error"), std::string::npos);
    EXPECT_NE(box.text.find("50043-" + std::string(row.line)), std::string::npos) << box.text;
    EXPECT_TRUE(IsSaveIconLocked(screen));
    for (int number = 1; number <= 20; ++number) {
      if (old[number].empty()) continue;
      EXPECT_EQ(ReadBytes(screen.runner.UserFile(QuickName(number))), old[number]) << number;
    }
    EXPECT_EQ(screen.UserFiles("Quick").size(), 20u);
    // The play goes on.
    screen.Frames(2);
    EXPECT_EQ(screen.stage->GetState(), 100);
  }
}

// A quick save of a play too large for a save file shows one box that says so and names Quick01,
// the file the player asked for (not the new save written beside the others), and the run names
// Quick01 as the file not saved; every earlier save keeps its name and bytes, and the play goes on.
TEST(PlayMenusTest, AQuickSaveTooLargeSaysSoNamingQuick01) {
  MenuScreen screen;
  const std::vector<std::string> old = WriteQuickSaves(screen, 3);
  PlayData().GetCurrent().title = std::string(kMaxSaveFileBytes, 'p');
  PlayData().BeginScene();
  screen.expectBoxes = true;
  screen.runner.QueueAnswers({platform::MessageBoxAnswer::No, platform::MessageBoxAnswer::No});
  screen.Command("QuickSave");
  ASSERT_EQ(screen.Boxes().size(), 1u);
  EXPECT_TRUE(game_test::IsSaveTooLargeBox(screen.Boxes()[0], "Quick01.dat"))
      << screen.Boxes()[0].text;
  EXPECT_TRUE(GetFirstFailedSave().ends_with("/Quick01.dat")) << GetFirstFailedSave();
  EXPECT_TRUE(IsSaveIconLocked(screen));
  for (int number = 1; number <= 3; ++number)
    EXPECT_EQ(ReadBytes(screen.runner.UserFile(QuickName(number))), old[number]) << number;
  EXPECT_EQ(screen.UserFiles("Quick").size(), 3u);
  screen.Frames(2);
  EXPECT_EQ(screen.stage->GetState(), 100);
}

// A rotation killed part-way is finished before the quick saves are next looked at: the new save
// left beside them becomes Quick01 and every other keeps its order, or the oldest save set aside
// goes back to Quick20; Quick01..20 are then whole and in order, and nothing but the save the
// rotation drops is gone. "N" is the new save, "n" the save first written as Quick n, "-" none.
TEST(PlayMenusTest, AnInterruptedQuickSaveRotationIsFinished) {
  struct Row {
    const char* what;
    std::vector<std::string> files;  // Quick01..20, then QuickNew and QuickOld
    std::vector<std::string> after;  // Quick01..20
  };
  std::vector<std::string> full;  // "1".."20"
  for (int n = 1; n <= 20; ++n) full.push_back(std::to_string(n));
  const auto shifted = [&](int count) {  // N, then 1..count
    std::vector<std::string> names = {"N"};
    for (int n = 1; n <= count; ++n) names.push_back(std::to_string(n));
    names.resize(20, "-");
    return names;
  };
  const auto with = [](std::vector<std::string> names, const char* fresh, const char* oldest) {
    names.resize(20, "-");
    names.push_back(fresh);
    names.push_back(oldest);
    return names;
  };
  std::vector<std::string> midway = full;  // Quick20 set aside, 19 and 18 moved up
  midway[19] = "19";
  midway[18] = "18";
  midway[17] = "-";
  std::vector<std::string> allMoved = shifted(19);
  allMoved[0] = "-";
  std::vector<std::string> undoneButOldest = full;
  undoneButOldest[19] = "-";
  const Row rows[] = {
      {"killed before anything moved", with(full, "N", "-"), shifted(19)},
      {"killed midway", with(midway, "N", "20"), shifted(19)},
      {"killed before the new save took Quick01", with(allMoved, "N", "20"), shifted(19)},
      {"killed before the oldest was deleted", with(shifted(19), "-", "20"), shifted(19)},
      {"three saves, killed before anything moved", with({"1", "2", "3"}, "N", "-"), shifted(3)},
      {"an undone rotation killed before the oldest went back", with(undoneButOldest, "-", "20"),
       full},
      {"nothing interrupted",
       with({"1", "2", "3", "4", "5"}, "-", "-"),
       {"1", "2", "3", "4", "5", "-", "-", "-", "-", "-",
        "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MenuScreen screen;
    for (size_t i = 0; i < row.files.size(); ++i) {
      if (row.files[i] == "-") continue;
      const CFilePath file =
          i < 20 ? QuickSaveFile(static_cast<int>(i) + 1)
                 : CFilePath(i == 20 ? "UserData\\QuickNew.dat" : "UserData\\QuickOld.dat");
      CPlayData save(false);
      save.GetCurrent().title = row.files[i];
      save.BeginScene();  // a save stores the title of its scene's start
      ASSERT_EQ(save.Save(file), 0);
    }
    int numbers[kQuickSavesOffered];
    CollectQuickSaves(kQuickSavesOffered, numbers);
    std::vector<std::string> after;
    for (int number = 1; number <= 20; ++number) {
      CPlayData summary(false);
      after.push_back(summary.LoadSummary(QuickSaveFile(number)) == 0 ? summary.GetCurrent().title
                                                                      : "-");
    }
    EXPECT_EQ(after, row.after);
    EXPECT_FALSE(fs::exists(screen.runner.UserFile("QuickNew.dat")));
    EXPECT_FALSE(fs::exists(screen.runner.UserFile("QuickOld.dat")));
  }
}

// In memory mode the saves and loads do nothing, the quick menu is opened without "DataNum" or
// entries, and going to the title asks through the gallery's entry.
TEST(PlayMenusTest, MemoryModeLeavesSavesAlone) {
  MenuScreen screen({}, true);
  WriteQuickSaves(screen, 2);
  for (const char* command : {"Save", "Load", "QuickSave", "QuickLoad"}) {
    SCOPED_TRACE(command);
    const size_t traced = screen.stage->trace.size();
    screen.Command(command);
    EXPECT_EQ(screen.stage->trace.size(), traced);
    EXPECT_EQ(screen.stage->GetState(), 100);
    EXPECT_EQ(screen.UserFiles("Quick").size(), 2u);
  }
  screen.runner.shell.keyOperation = true;
  screen.Command("QuickMenu");
  EXPECT_EQ(screen.stage->trace.end()[-2], "ToQuickMenu");
  EXPECT_EQ(screen.Root().FindByPath("Menu/Quick/Middle/Quick0"), nullptr);
  screen.Command("Cancel");
  screen.Command("GoTitle");
  EXPECT_EQ(screen.stage->trace.end()[-2], "Caution_GoGallery");
  EXPECT_EQ(screen.stage->GetState(), 110);
  screen.Command("Yes");
  EXPECT_EQ(screen.caller->results, std::vector<std::string>{"Exit"});
}

// A replay that goes back to the start of its scene starts again in a fresh screen of its own,
// in memory mode, without returning to its caller.
TEST(PlayMenusTest, MemoryModeRestartStartsTheScreenAgain) {
  MenuScreen screen([](CGameConfigValues& values) { values.isCautionRestart = false; }, true);
  screen.Command("Restart");
  screen.Frames(2);
  EXPECT_TRUE(screen.caller->results.empty());
  auto* current = dynamic_cast<CPlayStage*>(screen.runner.manager.GetCurrentStage());
  ASSERT_NE(current, nullptr);
  EXPECT_NE(current, screen.stage);
  EXPECT_TRUE(current->IsMemoryMode());
  EXPECT_EQ(current->GetState(), 100);
}

// The commands that lead to a confirmation, with the confirmations on and off: the state and
// entry they reach, "No" going back through the matching entry to the state before, and the
// conditions of "Before" and "Return".
TEST(PlayMenusTest, CommandsReachTheirConfirmationOrAction) {
  struct Row {
    const char* command;
    int history;      // scene history entries
    int returnMarks;  // return marks
    int from;         // 100 reading, 106 the system menu, 107 the quick menu
    bool caution;
    std::vector<std::string> trace;  // after the command
    std::vector<std::string> back;   // after "No" (with the confirmation on)
    const char* result;              // the caller's result (with the confirmation off)
  };
  const Row rows[] = {
      {"EndGame", 0, 0, 100, true, {"Caution_EndGame", "111"}, {"Cancel_EndGame", "100"}, ""},
      {"EndGame", 0, 0, 100, false, {"Play_EndGame", "117"}, {}, ""},
      {"GoTitle", 0, 0, 106, true, {"Caution_GoTitle", "110"}, {"Cancel_GoTitle", "106"}, ""},
      {"GoTitle", 0, 0, 100, false, {"Play_GoTitle", "116"}, {}, "BackToTitle"},
      {"Restart", 0, 0, 107, true, {"Caution_Restart", "114"}, {"Cancel_Restart", "107"}, ""},
      {"Restart", 0, 0, 100, false, {"Play_Restart", "120"}, {}, "Load"},
      {"Before", 1, 0, 100, true, {}, {}, ""},
      {"Before", 2, 0, 100, true, {"Caution_Before", "113"}, {"Cancel_Before", "100"}, ""},
      {"Before", 2, 0, 100, false, {"Play_Before", "119"}, {}, "Load"},
      {"Return", 0, 0, 100, true, {}, {}, ""},
      {"Return", 1, 1, 100, true, {"Caution_Return", "109"}, {"Cancel_Return", "100"}, ""},
      {"Return", 1, 1, 100, false, {"Play_Return", "115"}, {}, "Load"},
      {"QuickLoad",
       0,
       0,
       107,
       true,
       {"Caution_QuickLoad(number = 1)", "112"},
       {"Cancel_QuickLoad(number = 1)", "107"},
       ""},
      {"QuickLoad", 0, 0, 100, false, {"Play_QuickLoad", "118"}, {}, "Load"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.command) + (row.caution ? " asked" : " at once") + " from " +
                 std::to_string(row.from));
    MenuScreen screen([&row](CGameConfigValues& values) {
      values.isCautionEndGame = values.isCautionGoTitle = values.isCautionRestart = row.caution;
      values.isCautionBefore = values.isCautionReturn = values.isCautionQuickLoad = row.caution;
    });
    WriteQuickSaves(screen, 2);
    PlayData().ClearHistory();
    for (int entry = 0; entry < row.history; ++entry) PlayData().BeginScene();
    for (int mark = 0; mark < row.returnMarks; ++mark) PlayData().PushReturnMark();
    if (row.from == 106) screen.Command("Menu");
    if (row.from == 107) screen.Command("QuickMenu");
    ASSERT_EQ(screen.stage->GetState(), row.from);
    screen.runner.notes.clear();
    screen.stage->trace.clear();
    CCommandValue command(row.command);
    if (std::string(row.command) == "QuickLoad") command.AddIntParam("number", 1);
    screen.stage->OnAction(command);
    EXPECT_EQ(screen.stage->trace, row.trace);
    // "Return" focuses the quick menu's button, without a mark not even that.
    const std::vector<std::string> notes = screen.Notes();
    const bool focused = std::count(notes.begin(), notes.end(), "focus") > 0;
    EXPECT_EQ(focused, std::string(row.command) == "Return" && row.returnMarks > 0);
    if (row.trace.empty()) {
      EXPECT_EQ(screen.stage->GetState(), row.from);
    }
    if (!row.back.empty()) {
      screen.stage->trace.clear();
      screen.Command("No");
      EXPECT_EQ(screen.stage->trace, row.back);
      EXPECT_EQ(screen.stage->GetState(), row.from);
    }
    const std::vector<std::string> results =
        row.result[0] != '\0' ? std::vector<std::string>{row.result} : std::vector<std::string>{};
    EXPECT_EQ(screen.caller->results, results);
  }
}

// Going back as the play data says: a return to the last choice, to the previous scene and to the
// start of the scene each leave the live play where the scene flow then resumes it.
TEST(PlayMenusTest, ActionStatesGoBackInThePlayData) {
  struct Row {
    const char* command;
    const char* title;  // the title the play then names
  };
  const Row rows[] = {{"Return", "First"}, {"Before", "Second"}, {"Restart", "Third"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    MenuScreen screen([](CGameConfigValues& values) {
      values.isCautionBefore = values.isCautionReturn = values.isCautionRestart = false;
    });
    // Three scenes; the choice was made in the first.
    for (const char* title : {"First", "Second", "Third"}) {
      PlayData().GetCurrent().title = title;
      PlayData().BeginScene();
      if (std::string(title) == "First") PlayData().PushReturnMark();
    }
    PlayData().GetCurrent().title = "Third, later";
    screen.Command(row.command);
    EXPECT_EQ(screen.caller->results, std::vector<std::string>{"Load"});
    EXPECT_EQ(PlayData().GetCurrent().title, row.title);
  }
}

// A quick load whose file is damaged keeps the live play, says why in the "Data Error" box and
// pops back to the state it came from.
TEST(PlayMenusTest, FailedQuickLoadKeepsThePlay) {
  MenuScreen screen([](CGameConfigValues& values) { values.isCautionQuickLoad = false; });
  screen.expectBoxes = true;
  WriteQuickSaves(screen, 1);
  std::ofstream(screen.runner.UserFile(QuickName(1)), std::ios::binary | std::ios::trunc)
      << "PlayData";
  screen.Command("QuickMenu");
  screen.Command("QuickLoad");
  EXPECT_EQ(screen.stage->GetState(), 107);
  EXPECT_TRUE(screen.caller->results.empty());
  EXPECT_EQ(PlayData().GetCurrent().title, "Dusk street");
  ASSERT_EQ(screen.Boxes().size(), 2u);
  // The quick menu's entry and the load each say the file is damaged.
  EXPECT_NE(screen.Boxes()[0].caption.find("Data Error"), std::string::npos);
  EXPECT_NE(screen.Boxes()[0].text.find("50043-787"), std::string::npos);
  EXPECT_NE(screen.Boxes()[1].caption.find("Data Error"), std::string::npos);
  EXPECT_NE(screen.Boxes()[1].text.find("50043-719"), std::string::npos);
  EXPECT_EQ(screen.Root().FindByPath("Menu/Quick/Middle/Quick0"), nullptr);
}

// An entry of the quick menu loads the save it shows, also when an older one went meanwhile: with
// Quick01 removed after the menu listed three saves, the second entry still loads Quick02 (not
// Quick03, now the second of the files), and the first tells that its file is missing and leaves
// the menu and the play as they were.
TEST(PlayMenusTest, AQuickMenuEntryLoadsTheSaveItShows) {
  struct Row {
    int entry;
    const char* title;  // the play's title afterwards
    const char* result;
  };
  const Row rows[] = {{1, "Old 2", "Load"}, {0, "Dusk street", ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.entry);
    MenuScreen screen([](CGameConfigValues& values) { values.isCautionQuickLoad = false; });
    screen.expectBoxes = true;
    for (int number = 1; number <= 3; ++number) {
      CPlayData old(false);
      old.GetCurrent().title = "Old " + std::to_string(number);
      old.BeginScene();
      ASSERT_EQ(old.Save(QuickSaveFile(number)), 0);
    }
    screen.Command("QuickMenu");
    ASSERT_EQ(screen.stage->GetState(), 107);
    fs::remove(screen.runner.UserFile(QuickName(1)));
    CCommandValue load("QuickLoad");
    load.AddIntParam("number", row.entry);
    const auto kept = std::exchange(GameScreens().hasScenePoint,
                                    [](const CFilePath&, const std::string&) { return true; });
    screen.stage->OnAction(load);
    screen.Frames(2);
    GameScreens().hasScenePoint = kept;
    EXPECT_EQ(PlayData().GetCurrent().title, row.title);
    const std::vector<std::string> results =
        row.result[0] != '\0' ? std::vector<std::string>{row.result} : std::vector<std::string>{};
    EXPECT_EQ(screen.caller->results, results);
    if (results.empty()) {
      EXPECT_EQ(screen.stage->GetState(), 107);
      ASSERT_EQ(screen.Boxes().size(), 1u);
      EXPECT_NE(screen.Boxes()[0].text.find("50043-719"), std::string::npos);
      EXPECT_NE(screen.Boxes()[0].text.find("Quick01.dat"), std::string::npos);
    } else {
      EXPECT_TRUE(screen.Boxes().empty());
    }
  }
}

// A quick save whose scene the flow no longer holds (the story's files changed since) is refused
// as the load screen refuses it: the live play stays and the "Data Error" box says why.
TEST(PlayMenusTest, QuickLoadOfASceneTheFlowLacksKeepsThePlay) {
  MenuScreen screen([](CGameConfigValues& values) { values.isCautionQuickLoad = false; });
  screen.expectBoxes = true;
  CPlayData gone(false);
  gone.GetCurrent().title = "Gone";
  gone.BeginScene();
  ASSERT_EQ(gone.Save(QuickSaveFile(1)), 0);
  const auto kept =
      std::exchange(GameScreens().hasScenePoint,
                    [](const CFilePath&, const std::string& point) { return point != "Gone"; });
  screen.Command("QuickMenu");
  screen.Command("QuickLoad");
  GameScreens().hasScenePoint = kept;
  EXPECT_TRUE(screen.caller->results.empty());
  EXPECT_EQ(PlayData().GetCurrent().title, "Dusk street");
  ASSERT_EQ(screen.Boxes().size(), 1u);
  EXPECT_NE(screen.Boxes()[0].caption.find("Data Error"), std::string::npos);
  EXPECT_NE(screen.Boxes()[0].text.find("50043-719"), std::string::npos) << screen.Boxes()[0].text;
}

// In a confirmation any mapped input answers No (the box's No button is pushed), a click outside
// the box included; a click on its Yes button reaches the button. Keyboard and mouse alike, also
// while the scene waits for a decide input, which the box's input never reaches.
TEST(PlayMenusTest, ConfirmationInputAnswersNoOutsideTheBox) {
  struct Row {
    const char* what;
    std::function<void(game_test::CGameScreenRunner&)> input;
    int state;  // after the input
  };
  const Row rows[] = {
      {"right click", [](auto& r) { r.SendMessage(platform::WM_RBUTTONDOWN, 0, 0); }, 100},
      {"Escape", [](auto& r) { r.PressKey(platform::VK_ESCAPE); }, 100},
      {"click outside", [](auto& r) { ClickAt(r, 20, 20); }, 100},
      {"click on Yes",
       [](auto& r) {
         ClickAt(r, 300, 310);
         r.SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(300, 310));
       },
       117},
  };
  for (const std::string& scene : {std::string(kScene), kKeyWaitScene}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what + std::string(scene == kScene ? "" : ", the scene at a key wait"));
      MenuScreen screen([](CGameConfigValues& values) { values.isCautionEndGame = true; }, false,
                        scene);
      screen.Frames(20);
      screen.Command("EndGame");
      ASSERT_EQ(screen.stage->GetState(), 111);
      screen.stage->trace.clear();
      row.input(screen.runner);
      screen.Frames(2);
      EXPECT_EQ(screen.stage->GetState(), row.state);
      if (row.state == 100) {
        ASSERT_FALSE(screen.stage->trace.empty());
        EXPECT_EQ(screen.stage->trace.front(), "Cancel_EndGame");
      }
      const std::vector<std::string> notes = screen.Notes();
      EXPECT_EQ(std::count(notes.begin(), notes.end(), "passed"), 0) << "the scene's wait took it";
    }
  }
}

// By keyboard a confirmation opens with the focus on its safe answer: Yes where going back keeps
// the play, No before leaving the game or the scene. Enter is the focused button's, not the
// screen's, nor the scene's when it waits for a decide input.
TEST(PlayMenusTest, KeyboardAnswersTheFocusedButton) {
  struct Row {
    const char* command;
    int state;           // the confirmation
    int afterEnter;      // the state once Enter has pressed the focused button
    const char* result;  // the caller's result
  };
  const Row rows[] = {{"EndGame", 111, 100, ""}, {"Restart", 114, 120, "Load"}};
  for (const auto& [scene, row] :
       {std::pair(std::string(kScene), rows[0]), std::pair(std::string(kScene), rows[1]),
        std::pair(kKeyWaitScene, rows[0]), std::pair(kKeyWaitScene, rows[1])}) {
    SCOPED_TRACE(row.command + std::string(scene == kScene ? "" : ", the scene at a key wait"));
    MenuScreen screen(
        [](CGameConfigValues& values) { values.isCautionEndGame = values.isCautionRestart = true; },
        false, scene);
    screen.Frames(20);
    screen.runner.shell.keyOperation = true;
    screen.Command(row.command);
    ASSERT_EQ(screen.stage->GetState(), row.state);
    screen.runner.PressKey(platform::VK_RETURN);
    screen.runner.SendMessage(platform::WM_KEY_RELEASED, platform::VK_RETURN, 0);
    screen.Frames(2);
    const std::vector<std::string> results =
        row.result[0] != '\0' ? std::vector<std::string>{row.result} : std::vector<std::string>{};
    EXPECT_EQ(screen.caller->results, results);
    if (results.empty()) {
      EXPECT_EQ(screen.stage->GetState(), row.afterEnter);
    }
    const std::vector<std::string> notes = screen.Notes();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "passed"), 0) << "the scene's wait took it";
  }
}

// The focused control's path, or "" when nothing has the focus.
std::string FocusedPath(MenuScreen& screen) {
  CFocusTarget* focused = screen.stage->GetFocusNavigator()->GetFocused();
  return focused != nullptr ? focused->GetFocusPath() : std::string();
}

// A key pressed and released.
void Press(MenuScreen& screen, int key) {
  screen.runner.PressKey(key);
  screen.runner.SendMessage(platform::WM_KEY_RELEASED, static_cast<platform::WPARAM>(key), 0);
}

// While a confirmation asks, Tab and the arrows keep the focus on its two buttons, never on the
// control bar behind it, and Enter answers the one they lit.
TEST(PlayMenusTest, KeyboardKeepsToTheConfirmationsButtons) {
  MenuScreen screen([](CGameConfigValues& values) { values.isCautionRestart = true; }, false,
                    kKeyWaitScene);
  screen.Frames(20);
  screen.runner.shell.keyOperation = true;
  screen.Command("Restart");
  ASSERT_EQ(screen.stage->GetState(), 114);
  const std::pair<int, const char*> steps[] = {
      {platform::VK_RIGHT, "Menu/Caution/Back/No"}, {platform::VK_TAB, "Menu/Caution/Back/Yes"},
      {platform::VK_TAB, "Menu/Caution/Back/No"},   {platform::VK_TAB, "Menu/Caution/Back/Yes"},
      {platform::VK_DOWN, "Menu/Caution/Back/Yes"}, {platform::VK_RIGHT, "Menu/Caution/Back/No"},
      {platform::VK_LEFT, "Menu/Caution/Back/Yes"}};
  for (const auto& [key, path] : steps) {
    Press(screen, key);
    EXPECT_EQ(FocusedPath(screen), path) << key;
  }
  Press(screen, platform::VK_RETURN);
  screen.Frames(2);
  EXPECT_EQ(screen.caller->results, std::vector<std::string>{"Load"});
  const std::vector<std::string> notes = screen.Notes();
  EXPECT_EQ(std::count(notes.begin(), notes.end(), "passed"), 0) << "the scene's wait took it";
}

// On the story Left and Right light the control bar's buttons, and Enter presses the lit one (a
// quick save) instead of going on; Up and Down put the light out, and Enter then goes on. A
// disabled bar shows the layout's own buttons disabled too.
TEST(PlayMenusTest, EnterPressesTheLitControlBarButton) {
  MenuScreen screen({}, false, kKeyWaitScene);
  screen.Frames(20);
  screen.runner.shell.keyOperation = true;
  const auto passed = [&screen] {
    const std::vector<std::string> notes = screen.Notes();
    return std::count(notes.begin(), notes.end(), "passed");
  };
  Press(screen, platform::VK_RIGHT);
  ASSERT_EQ(FocusedPath(screen), "Menu/Control/QuickSave");
  Press(screen, platform::VK_RETURN);
  screen.Frames(2);
  EXPECT_EQ(screen.UserFiles("Quick"), std::vector<std::string>{QuickName(1)});
  EXPECT_EQ(passed(), 0) << "the story went on";
  Press(screen, platform::VK_RIGHT);
  EXPECT_EQ(FocusedPath(screen), "Menu/Control/Log");
  Press(screen, platform::VK_DOWN);
  EXPECT_EQ(FocusedPath(screen), "");
  screen.Frames(2);
  EXPECT_EQ(passed(), 0) << "Down only put the light out";
  Press(screen, platform::VK_SPACE);
  screen.Frames(2);
  EXPECT_EQ(passed(), 1);
  EXPECT_EQ(screen.UserFiles("Quick").size(), 1u);

  auto* log = dynamic_cast<CFocusTarget*>(screen.Root().FindByPath("Menu/Control/Log"));
  ASSERT_NE(log, nullptr);
  EXPECT_TRUE(log->CanFocus());
  screen.Command("Menu");
  EXPECT_FALSE(log->CanFocus()) << "lit behind the menu";
  screen.Command("EndMenu");
  EXPECT_TRUE(log->CanFocus());
}

// Closing the system menu writes the engine and game configurations and the key map, once each,
// also when nothing changed, and goes back to reading through "EndMenu".
TEST(PlayMenusTest, ClosingTheSystemMenuWritesTheSettingsFiles) {
  MenuScreen screen;
  screen.Command("Menu");
  ASSERT_EQ(screen.stage->GetState(), 106);
  test_support::CRenameCounter renames(screen.runner.UserFile(""));
  screen.Command("EndMenu");
  EXPECT_EQ(screen.stage->GetState(), 100);
  EXPECT_EQ(screen.stage->trace.end()[-2], "EndMenu");
  EXPECT_EQ(renames.Count("Config.ini"), 1);
  EXPECT_EQ(renames.Count("VLConfig.ini"), 1);
  EXPECT_EQ(renames.Count("Key.dat"), 1);
  // A quick menu closes without writing.
  screen.Command("QuickMenu");
  screen.Command("Cancel");
  EXPECT_EQ(screen.stage->trace.end()[-2], "EndQuickMenu");
  EXPECT_EQ(renames.Order().size(), 3u);
}

// The thumbnail a save stores: the scene (without the layout) reduced to 120 x 90, looked at as a
// golden picture; and the hide screen's text-hidden picture, the scene without its line or the
// layout.
TEST(PlayMenusTest, DrawsThumbnailAndTextHiddenPicture) {
  MenuScreen screen;
  screen.Frames(400);
  CSurface thumbnail;
  screen.stage->MakeThumbnail(thumbnail, 120, 90);
  EXPECT_EQ(velmora_test::CompareWithGolden(thumbnail, "game/play/goldens/thumbnail.png"), "");

  screen.Command("HideText");
  screen.Frames(1);
  CDecor* root = screen.runner.manager.GetCurrentStage() != nullptr
                     ? static_cast<CStage*>(screen.runner.manager.GetCurrentStage())->GetRootDecor()
                     : nullptr;
  ASSERT_NE(root, nullptr);
  auto* textHidden = static_cast<CImageBase*>(root->FindByPath("HideText"));
  ASSERT_NE(textHidden, nullptr);
  EXPECT_EQ(velmora_test::CompareWithGolden(*textHidden->GetSurface(),
                                            "game/play/goldens/text_hidden.png"),
            "");
  // The play screen waits underneath in its state.
  EXPECT_EQ(screen.stage->GetState(), 100);
}
