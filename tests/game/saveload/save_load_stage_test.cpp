// The save and load screen: which panels take a press in each mode, saving with and without its
// questions, loading (into a caller, into the scene flow, and a damaged file that changes
// nothing), moving, copying and deleting with their checked failures, the wheel and the keys,
// the detail display, the page kept between openings, and the picture of a page.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "decor/core/decor.h"
#include "decor/core/focus_navigator.h"
#include "decor/core/stage_manager.h"
#include "decor/library/controls/button_ex.h"
#include "decor/library/image.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "game/data/game_config.h"
#include "game/data/play_data.h"
#include "game/data/save_definition.h"
#include "game/game_layer.h"
#include "game/saveload/save_load_stage.h"
#include "game/saveload/save_slots.h"
#include "game/stage/game_screens.h"
#include "platform/window_messages.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/fatal_reports.h"
#include "tests/game/saveload/save_load_layout.h"
#include "tests/game/support/game_screen_runner.h"
#include "tests/game/support/player_files.h"
#include "tests/game/support/result_caller.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/golden_pictures.h"
#include "tests/support/permission_bound_run.h"

namespace {

namespace fs = std::filesystem;
using CLines = std::vector<std::string>;
using platform::MessageBoxAnswer;
using Stage = CSaveLoadStage;

constexpr const char kDeclarations[] = "play int $Route = 0;\r\n";
// Save.def: dated titles, and a special kind for the rest of the epilogue.
constexpr const char kSaveDefinition[] =
    "# The in-game dates of the scenes\r\n\"Day1*\", 7, 14\r\n\"Day2*\", 7, 15\r\n"
    "\"Epilogue*\", Epilog, 0\r\n";

constexpr std::uint32_t kPlaceholderPlay = 0xFF9098A0u;
constexpr std::uint32_t kPlaceholderQuick = 0xFFA09070u;

std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

std::string PngBytes(int width, int height, std::uint32_t colour) {
  CSurface picture;
  picture.CreateFilled(width, height, colour);
  std::vector<unsigned char> bytes;
  EncodePng(picture, bytes);
  return std::string(bytes.begin(), bytes.end());
}

// The scene flow the fake maker made, and the live play's title when it was made.
int g_sceneFlowsMade = 0;
std::string g_sceneList;
std::string g_resumedTitle;

std::unique_ptr<CStageBase> MakeFakeSceneFlow(const CFilePath& sceneList, bool) {
  ++g_sceneFlowsMade;
  g_sceneList = sceneList.GetRawName();
  g_resumedTitle = PlayData().GetCurrent().title;
  return velmora_test::ScriptStage<CGameStage>("motion Main() { Note(v = \"scene flow\"); }");
}

// The scene flow the fake maker stands for holds every scene point but "Nowhere".
bool FakeHasScenePoint(const CFilePath& /*sceneList*/, const std::string& point) {
  return point != "Nowhere";
}

class SaveLoadStageTest : public testing::Test {
 protected:
  SaveLoadStageTest() {
    ResetSaveDefinition();
    ResetGameRunState();
    velmora_test::WriteScriptPack("General/SaveLoad",
                                  {{"SaveLoad.txt", Crlf(game_test::kSaveLoadLayout)},
                                   {"thumb_play.png", PngBytes(114, 84, kPlaceholderPlay)},
                                   {"thumb_quick.png", PngBytes(114, 84, kPlaceholderQuick)}});
    g_sceneFlowsMade = 0;
    m_keptSceneFlow = std::exchange(GameScreens().flow, MakeFakeSceneFlow);
    m_keptScenePointCheck = std::exchange(GameScreens().hasScenePoint, FakeHasScenePoint);
  }
  ~SaveLoadStageTest() override {
    GameScreens().flow = m_keptSceneFlow;
    GameScreens().hasScenePoint = m_keptScenePointCheck;
  }

  // A save in the slot made by the play data's writer: the title as its scene start, the
  // thumbnail filled with the colour, saved at 2024-03-05 hour:42.
  void WriteSave(int index, const std::string& title, std::uint32_t colour, int hour = 10) {
    CPlayData play(false);
    play.GetCurrent().title = title;
    play.BeginScene();
    play.GetThumbnail().FillRect(colour, nullptr);
    runner.headless.clock.SetLocalTime(2024, 3, 5, hour, 42);
    ASSERT_EQ(play.Save(GetSlotFileName(index)), 0);
  }
  fs::path SlotPath(int index) {
    const std::string name = GetSlotFileName(index).GetRawName();
    return runner.UserFile(name.substr(name.rfind('\\') + 1));
  }
  std::string SlotBytes(int index) { return game_test::ReadWhole(SlotPath(index)); }
  // Spoils a byte of the slot's section 1, so that its summary no longer reads.
  void DamageSummary(int index) {
    std::string bytes = SlotBytes(index);
    bytes[20] = static_cast<char>(bytes[20] ^ 0x5A);
    game_test::WriteWhole(SlotPath(index), bytes);
  }

  // The screen as the first stage (as from the title stand-in, with nothing underneath).
  Stage& OpenAlone(bool save) {
    Stage& stage = runner.Start(std::make_unique<Stage>(nullptr, save));
    runner.RunFrame(16);
    return stage;
  }
  // The screen called by a game screen, as the play screen calls it.
  Stage& OpenOverCaller(bool save) {
    m_caller =
        &runner.Start(velmora_test::ScriptStage<game_test::CResultCaller>("motion Main() { }"));
    auto opened = std::make_unique<Stage>(nullptr, save);
    Stage& stage = *opened;
    m_caller->CallStage(std::move(opened));
    runner.RunFrame(16);
    return stage;
  }

  // Leaves the screen and opens a new one over the same caller.
  Stage& Reopen(Stage& stage, bool save) {
    Send(stage, "Exit");
    runner.RunFrame(16);
    EXPECT_EQ(runner.manager.GetCurrentStage(), m_caller);
    auto opened = std::make_unique<Stage>(nullptr, save);
    Stage& reopened = *opened;
    m_caller->CallStage(std::move(opened));
    runner.RunFrame(16);
    return reopened;
  }

  // The notes since the last call, without their times.
  CLines Notes() {
    CLines lines;
    for (const std::string& note : runner.notes) lines.push_back(note.substr(0, note.rfind('@')));
    runner.notes.clear();
    return lines;
  }
  static CButtonEx* Panel(Stage& stage, int index) {
    return dynamic_cast<CButtonEx*>(stage.GetRootDecor()->FindDescendant(GetPanelName(index)));
  }
  static CImageBase* Thumb(Stage& stage, int index) {
    return dynamic_cast<CImageBase*>(
        stage.GetRootDecor()->FindDescendant(GetPanelName(index) + "/Node/Thumb"));
  }
  // The indices of the enabled panels of the page shown.
  static std::vector<int> EnabledPanels(Stage& stage) {
    std::vector<int> enabled;
    const int first = Stage::GetCurrentPage() * kSlotsPerPage;
    for (int index = first; index < first + kSlotsPerPage; ++index) {
      CButtonEx* panel = Panel(stage, index);
      if (panel != nullptr && panel->IsEnabled()) enabled.push_back(index);
    }
    return enabled;
  }
  static void Send(Stage& stage, const char* name, int number = -1) {
    CCommandValue command(name);
    if (number != -1 || std::string(name) == "Panel") command.AddIntParam("number", number);
    stage.OnAction(command);
  }
  // A left click at the centre of the panel.
  int ClickPanel(int index) {
    const int cell = index % kSlotsPerPage;
    return runner.Click(120 + 140 * (cell % 5), 123 + 113 * (cell / 5));
  }
  std::vector<platform::MessageBoxRequest> Boxes() { return runner.headless.messageBoxes.Shown(); }
  static bool HasCode(const platform::MessageBoxRequest& box, const std::string& code) {
    return box.text.find("KR07VX-1.0-" + code + " ") != std::string::npos;
  }

  // Loading slot 2 from the opened screen, without the caution, over a live play titled "Live":
  // the load is refused with the data-error box, the screen is back in its main state and the
  // live play keeps its title.
  void ExpectLoadOfSlot2Refused(Stage& stage) {
    GameConfig().SetIsCautionLoad(false);
    Notes();
    ClickPanel(2);
    EXPECT_EQ(stage.GetState(), Stage::kStateMain);
    EXPECT_EQ(Notes(), (CLines{"SelectPanel", "Act_Load", "Act_LoadCancel:Panel02"}));
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Velmora! - Data Error");
    EXPECT_TRUE(HasCode(boxes[0], "50052-359")) << boxes[0].text;
    EXPECT_EQ(PlayData().GetCurrent().title, "Live");
  }

  // Loading slot 2, which names a scene point the flow does not hold, from the opened screen.
  void ExpectUnknownScenePointRefused(Stage& stage) {
    PlayData().GetCurrent().title = "Live";
    ExpectLoadOfSlot2Refused(stage);
    EXPECT_EQ(g_sceneFlowsMade, 0);
    EXPECT_EQ(runner.manager.GetCurrentStage(), &stage);
  }

  game_test::CGameScreenRunner runner{kDeclarations, {{"Save.def", kSaveDefinition}}};
  game_test::CResultCaller* m_caller = nullptr;

 private:
  decltype(CGameScreenMakers::flow) m_keptSceneFlow = nullptr;
  decltype(CGameScreenMakers::hasScenePoint) m_keptScenePointCheck = nullptr;
};

// Slots name their files and panels: Play0001..Play0060, then Quick01..Quick20.
TEST(SaveSlotsTest, FileAndPanelNames) {
  const struct {
    int index;
    const char* file;
    const char* panel;
    int type;
  } kCases[] = {
      {0, "UserData\\Play0001.dat", "Panel00", 0},
      {59, "UserData\\Play0060.dat", "Panel59", 0},
      {60, "UserData\\Quick01.dat", "Panel60", 1},
      {79, "UserData\\Quick20.dat", "Panel79", 1},
  };
  for (const auto& test : kCases) {
    EXPECT_EQ(GetSlotFileName(test.index).GetRawName(), test.file);
    EXPECT_EQ(GetPanelName(test.index), test.panel);
    EXPECT_EQ(GetSlotType(test.index), test.type);
  }
}

// The seven panel modes on a numbered page and on the quick page: which panels take a press,
// with saves in slots 1 and 3 and in Quick01 and Quick03.
TEST_F(SaveLoadStageTest, PanelModesTable) {
  for (int index : {0, 2, 60, 62}) WriteSave(index, "Day1 Morning", 0xFF336699u);
  std::vector<int> page1All;
  std::vector<int> page1Empty;
  std::vector<int> quickEmpty;
  std::vector<int> quickAll;
  for (int i = 0; i < kSlotsPerPage; ++i) {
    page1All.push_back(i);
    quickAll.push_back(60 + i);
    if (i != 0 && i != 2) page1Empty.push_back(i);
    if (i != 0 && i != 2) quickEmpty.push_back(60 + i);
  }
  const std::vector<int> none;
  const struct {
    int mode;
    std::vector<int> page1;
    std::vector<int> quickPage;
  } kCases[] = {
      {Stage::kPanelsNone, none, none},
      {Stage::kPanelsAll, page1All, quickAll},
      {Stage::kPanelsSaved, {0, 2}, {60, 62}},
      {Stage::kPanelsEmpty, page1Empty, quickEmpty},
      {Stage::kPanelsAllButQuick, page1All, none},
      {Stage::kPanelsSavedButQuick, {0, 2}, none},
      {Stage::kPanelsEmptyButQuick, page1Empty, none},
  };
  Stage* stage = &OpenOverCaller(false);
  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "saving" : "loading");
    if (save) stage = &Reopen(*stage, true);
    for (const auto& test : kCases) {
      SCOPED_TRACE(test.mode);
      Send(*stage, "Page", 1);
      stage->SetPanelMode(test.mode);
      EXPECT_EQ(EnabledPanels(*stage), test.page1);
      Send(*stage, "Page", 4);  // a new page keeps the mode
      EXPECT_EQ(EnabledPanels(*stage), test.quickPage);
    }
  }
}

// The states choose the modes: loading enables the saves (on the quick page too), saving every
// numbered slot; picking a save to delete or move, only numbered saves; a copy's source may be a
// quick save; a destination, only empty numbered slots.
TEST_F(SaveLoadStageTest, StatesChooseTheirPanelModes) {
  WriteSave(0, "Day1 Morning", 0xFF336699u);
  WriteSave(60, "Day1 Noon", 0xFF996633u);
  Stage& loading = OpenOverCaller(false);
  EXPECT_EQ(loading.GetState(), Stage::kStateMain);
  EXPECT_EQ(loading.GetPanelMode(), Stage::kPanelsSaved);
  EXPECT_EQ(EnabledPanels(loading), std::vector<int>{0});
  runner.PressKey('4');
  EXPECT_EQ(EnabledPanels(loading), std::vector<int>{60});
  runner.PressKey('1');
  Stage& stage = Reopen(loading, true);
  const struct {
    const char* command;
    int number;
    int state;
    int mode;
  } kSteps[] = {
      {nullptr, -1, Stage::kStateMain, Stage::kPanelsAllButQuick},
      {"FileDelete", -1, Stage::kStateDeletePick, Stage::kPanelsSavedButQuick},
      {"Cancel", -1, Stage::kStateMain, Stage::kPanelsAllButQuick},
      {"FileMove", -1, Stage::kStateMovePick, Stage::kPanelsSavedButQuick},
      {"Panel", 0, Stage::kStateMoveTarget, Stage::kPanelsEmptyButQuick},
      {"Cancel", -1, Stage::kStateMain, Stage::kPanelsAllButQuick},
      {"FileCopy", -1, Stage::kStateCopyPick, Stage::kPanelsSaved},
      {"Panel", 0, Stage::kStateCopyTarget, Stage::kPanelsEmptyButQuick},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.command != nullptr ? step.command : "start");
    if (step.command != nullptr) Send(stage, step.command, step.number);
    EXPECT_EQ(stage.GetState(), step.state);
    EXPECT_EQ(stage.GetPanelMode(), step.mode);
  }
  // The source stays pressed while its destination is chosen.
  EXPECT_TRUE(Panel(stage, 0)->IsPressLocked());
}

// While saving, the quick page takes no press at all, its empty slots included, and every panel
// of it is disabled under the screen's value "PageRefused", also the empty ones a copy's pick had
// disabled already when the copy's destination leaves the page out; a copy's pick takes the quick
// saves, and loading takes them too. The numbered pages are never refused whole. With Quick02
// saved.
TEST_F(SaveLoadStageTest, TheQuickPageIsRefusedWholeWhileSaving) {
  WriteSave(61, "Day1 Noon", 0xFF996633u);
  std::vector<int> quickPage;
  for (int index = 60; index < 80; ++index) quickPage.push_back(index);
  const std::vector<int> none;
  // The panels of the page shown whose "Off" shows.
  const auto refusedPanels = [this](Stage& stage) {
    runner.RunFrame(16);
    std::vector<int> refused;
    const int first = Stage::GetCurrentPage() * kSlotsPerPage;
    for (int index = first; index < first + kSlotsPerPage; ++index) {
      CDecor* off = stage.GetRootDecor()->FindDescendant(GetPanelName(index) + "/Off");
      if (off != nullptr && off->GetOpacity() > 0.5) refused.push_back(index);
    }
    return refused;
  };
  Stage& loading = OpenOverCaller(false);
  runner.PressKey('4');
  EXPECT_EQ(refusedPanels(loading), none) << "loading";
  Stage& stage = Reopen(loading, true);
  const struct {
    const char* command;
    int number;
    std::vector<int> refused;
    std::vector<int> enabled;
  } kSteps[] = {
      {nullptr, -1, quickPage, none},
      {"FileCopy", -1, none, {61}},
      {"Panel", 61, quickPage, none},
      {"Cancel", -1, quickPage, none},
      {"Page", 1, none, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
      {"Page", 4, quickPage, none},
      {"FileDelete", -1, quickPage, none},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.command != nullptr ? step.command : "start");
    if (step.command != nullptr) Send(stage, step.command, step.number);
    EXPECT_EQ(refusedPanels(stage), step.refused);
    EXPECT_EQ(EnabledPanels(stage), step.enabled);
  }
}

// Saving into slot 3 asks first with IsCautionSave; Yes writes Play0003.dat with the live
// play's thumbnail and runs "Act_SaveOK" for the panel. With the question off the save happens
// at once ("Act_SaveEnd"); saving onto the save asks through "Act_OverwriteCaution", and No
// leaves the file as it was. The panel shows the new thumbnail.
TEST_F(SaveLoadStageTest, SavingAsksAndWritesTheLivePlay) {
  Stage& stage = OpenOverCaller(true);
  PlayData().GetThumbnail().FillRect(0xFF20A040u, nullptr);
  PlayData().GetCurrent().title = "Day2 Evening";
  PlayData().BeginScene();
  EXPECT_EQ(Notes(), (CLines{"Start:save", "Act_ShowPage", "Act_Enter"}));

  ClickPanel(2);
  EXPECT_EQ(stage.GetState(), Stage::kStateSaveAsk);
  EXPECT_EQ(stage.GetSelectedSlot(), 2);
  EXPECT_EQ(Notes(), CLines{"Act_SaveCaution"});
  EXPECT_FALSE(fs::exists(SlotPath(2)));
  // A click on the question's own Yes is the question's.
  runner.Click(250 + 40 + 10, 250 + 50 + 10);
  EXPECT_EQ(stage.GetState(), Stage::kStateMain);
  EXPECT_EQ(Notes(), CLines{"Act_SaveOK:Panel02"});
  const std::string written = SlotBytes(2);
  EXPECT_EQ(written.substr(0, 12), std::string("PlayData\x6A\0\0\0", 12));
  CPlayData saved(false);
  ASSERT_EQ(saved.Load(GetSlotFileName(2)), 0);
  EXPECT_EQ(saved.GetCurrent().title, "Day2 Evening");
  ASSERT_EQ(saved.GetThumbnail().GetWidth(), kThumbnailWidth);
  EXPECT_EQ(saved.GetThumbnail().GetPixel(5, 5), 0xFF20A040u);
  ASSERT_NE(Thumb(stage, 2), nullptr);
  EXPECT_FALSE(Thumb(stage, 2)->IsFromCache());
  EXPECT_EQ(Thumb(stage, 2)->GetHeldPicture()->GetPixel(5, 5), 0xFF20A040u);

  GameConfig().SetIsCautionSave(false);
  ClickPanel(4);
  EXPECT_EQ(Notes(), (CLines{"SelectPanel", "Act_SaveEnd:Panel04"}));
  EXPECT_TRUE(fs::exists(SlotPath(4)));

  ClickPanel(2);
  EXPECT_EQ(stage.GetState(), Stage::kStateSaveAsk);
  EXPECT_EQ(Notes(), CLines{"Act_OverwriteCaution"});
  runner.Click(250 + 180 + 10, 250 + 50 + 10);  // No
  EXPECT_EQ(stage.GetState(), Stage::kStateMain);
  EXPECT_EQ(Notes(), CLines{"Act_SaveCancel:Panel02"});
  EXPECT_EQ(SlotBytes(2), written);
  EXPECT_TRUE(Boxes().empty());
}

// A save onto an existing slot that fails half-way reports the failure, keeps the old save
// whole and goes on in state 100.
TEST_F(SaveLoadStageTest, InterruptedOverwriteKeepsTheOldSave) {
  WriteSave(0, "Day1 Morning", 0xFF336699u);
  const std::string before = SlotBytes(0);
  Stage& stage = OpenOverCaller(true);
  GameConfig().SetIsCautionOverwrite(false);
  runner.QueueAnswers({MessageBoxAnswer::No, MessageBoxAnswer::No});
  {
    const test_support::CFileSizeLimit limit(1024);
    ClickPanel(0);
  }
  EXPECT_EQ(SlotBytes(0), before);
  EXPECT_EQ(stage.GetState(), Stage::kStateMain);
  const auto boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().caption, "Velmora! - Save Error");
  EXPECT_TRUE(HasCode(boxes.back(), "50052-457")) << boxes.back().text;
}

// A play too large for a save file is refused onto a slot with one box that says so and names
// the slot's file; the save there keeps its bytes and the screen goes on in state 100.
TEST_F(SaveLoadStageTest, APlayTooLargeToSaveSaysSoOnceNamingTheSlot) {
  WriteSave(0, "Day1 Morning", 0xFF336699u);
  const std::string before = SlotBytes(0);
  Stage& stage = OpenOverCaller(true);
  PlayData().GetCurrent().title = std::string(kMaxSaveFileBytes, 'p');
  PlayData().BeginScene();
  GameConfig().SetIsCautionOverwrite(false);
  runner.QueueAnswers({MessageBoxAnswer::No, MessageBoxAnswer::No});
  ClickPanel(0);
  EXPECT_EQ(SlotBytes(0), before);
  EXPECT_EQ(stage.GetState(), Stage::kStateMain);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(game_test::IsSaveTooLargeBox(boxes[0], SlotPath(0).filename().string()))
      << boxes[0].text;
}

// Loading from a play screen asks first, then returns "Load" with the save's play live.
TEST_F(SaveLoadStageTest, LoadingReturnsOrJumpsToTheSceneFlow) {
  WriteSave(2, "Day2 Night", 0xFF336699u);
  {
    Stage& stage = OpenOverCaller(false);
    Notes();
    ClickPanel(2);
    EXPECT_EQ(stage.GetState(), Stage::kStateLoadAsk);
    EXPECT_EQ(Notes(), CLines{"Act_LoadCaution"});
    runner.PressKey(platform::VK_TAB);  // the keyboard answers too: the focus goes to a button
    runner.SendMessage(platform::WM_RBUTTONDOWN, 0, 0);  // the right button answers No
    EXPECT_EQ(stage.GetState(), Stage::kStateMain);
    EXPECT_EQ(Notes(), CLines{"Act_LoadCancel:Panel02"});
    ClickPanel(2);
    Send(stage, "Yes");
    EXPECT_EQ(m_caller->results, CLines{"Load"});
    EXPECT_EQ(runner.manager.GetCurrentStage(), m_caller);
    EXPECT_EQ(PlayData().GetCurrent().title, "Day2 Night");
    EXPECT_EQ(g_sceneFlowsMade, 0);
  }
}

// With nothing underneath (as from the title stand-in) the loaded play goes to a new scene flow
// for "System/Scene.ssc", which replaces the screen.
TEST_F(SaveLoadStageTest, LoadingAloneJumpsToTheSceneFlow) {
  WriteSave(2, "Day2 Night", 0xFF336699u);
  Stage& stage = OpenAlone(false);
  GameConfig().SetIsCautionLoad(false);
  ASSERT_EQ(runner.manager.GetStageCount(), 1);
  PlayData().Reset();
  ClickPanel(2);
  EXPECT_EQ(stage.GetState(), Stage::kStateLoad);
  EXPECT_EQ(g_sceneFlowsMade, 1);
  EXPECT_EQ(g_sceneList, "System\\Scene.ssc");
  EXPECT_EQ(g_resumedTitle, "Day2 Night");
  EXPECT_NE(runner.manager.GetCurrentStage(), &stage);
  runner.RunFrame(16);
  EXPECT_EQ(Notes().back(), "scene flow");
}

// With no scene flow installed such a load is an internal error, not a screen left behind.
TEST_F(SaveLoadStageTest, LoadingAloneWithoutASceneFlowIsAnInternalError) {
  WriteSave(2, "Day2 Night", 0xFF336699u);
  GameScreens().flow = nullptr;
  OpenAlone(false);
  GameConfig().SetIsCautionLoad(false);
  EXPECT_EQ(velmora_test::FatalReports([&] { ClickPanel(2); }),
            std::vector<std::string>{"Internal Error 50052-1614"});
}

// A damaged save (a flipped byte of its second section's marker) shows the data-error box, and
// the live play keeps its title, variables and log; the screen is back in state 100.
TEST_F(SaveLoadStageTest, DamagedLoadLeavesTheLivePlay) {
  WriteSave(2, "Day2 Night", 0xFF336699u);
  std::string bytes = SlotBytes(2);
  const std::uint32_t section1 =
      static_cast<std::uint8_t>(bytes[12]) | static_cast<std::uint8_t>(bytes[13]) << 8 |
      static_cast<std::uint8_t>(bytes[14]) << 16 |
      static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[15])) << 24;
  bytes[28 + section1] = static_cast<char>(bytes[28 + section1] ^ 0x5A);
  game_test::WriteWhole(SlotPath(2), bytes);
  ASSERT_NE(CPlayData(false).Load(GetSlotFileName(2)), 0);

  Stage& stage = OpenOverCaller(false);
  PlayData().GetCurrent().title = "Live";
  PlayData().GetCurrent().variables.Find("Route")->GetValue().SetInt(7);
  PlayData().GetLog().AddSentence("a line");
  const int logCount = PlayData().GetLog().GetCount();
  ExpectLoadOfSlot2Refused(stage);
  EXPECT_EQ(PlayData().GetCurrent().variables.Find("Route")->GetValue().GetInt(), 7);
  EXPECT_EQ(PlayData().GetLog().GetCount(), logCount);
  EXPECT_TRUE(m_caller->results.empty());
}

// A save whose scene point the scene flow does not hold is refused at the load screen with the
// data-error box, before anything changes: from the title no scene flow is made and the screen
// stays; over a play, the live play keeps its title and the play goes on.
TEST_F(SaveLoadStageTest, ASaveOfAnUnknownScenePointIsRefusedFromTheTitle) {
  WriteSave(2, "Nowhere", 0xFF336699u);
  ExpectUnknownScenePointRefused(OpenAlone(false));
}

TEST_F(SaveLoadStageTest, ASaveOfAnUnknownScenePointIsRefusedOverAPlay) {
  WriteSave(2, "Nowhere", 0xFF336699u);
  ExpectUnknownScenePointRefused(OpenOverCaller(false));
  EXPECT_TRUE(m_caller->results.empty());
}

// A summary that cannot be read shows its box once per reading of the slot, not at every page
// shown, and its panel stays usable.
TEST_F(SaveLoadStageTest, UnreadableSummaryIsReportedOncePerReading) {
  WriteSave(1, "Day1 Morning", 0xFF336699u);
  DamageSummary(1);
  Stage& stage = OpenAlone(false);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(HasCode(Boxes()[0], "50052-1507")) << Boxes()[0].text;
  runner.PressKey('2');
  runner.PressKey('1');
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(EnabledPanels(stage), std::vector<int>{1});
}

// A slot read again whose file has been damaged since shows a fresh summary, not the thumbnail
// of the file it read before (here the refresh after a save that failed).
TEST_F(SaveLoadStageTest, DamagedOnRereadShowsNoEarlierThumbnail) {
  WriteSave(0, "Day1 Morning", 0xFF336699u);
  Stage& stage = OpenOverCaller(true);
  EXPECT_EQ(Thumb(stage, 0)->GetHeldPicture()->GetPixel(5, 5), 0xFF336699u);
  DamageSummary(0);
  const std::string bytes = SlotBytes(0);
  GameConfig().SetIsCautionOverwrite(false);
  runner.QueueAnswers({MessageBoxAnswer::No, MessageBoxAnswer::No});
  {
    const test_support::CFileSizeLimit limit(1024);
    ClickPanel(0);
  }
  EXPECT_EQ(SlotBytes(0), bytes);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_TRUE(HasCode(Boxes().back(), "50052-1507")) << Boxes().back().text;
  EXPECT_EQ(Thumb(stage, 0)->GetHeldPicture()->GetPixel(5, 5), 0u);
}

// Move Play0001 onto the empty slot 2: Play0002 holds the old bytes, Play0001 is gone and both
// panels show it; the screen waits for the next move.
TEST_F(SaveLoadStageTest, MoveRenamesOntoAnEmptySlot) {
  WriteSave(0, "Day1 Morning", 0xFF336699u);
  const std::string before = SlotBytes(0);
  Stage& stage = OpenOverCaller(true);
  Notes();
  Send(stage, "FileMove");
  ClickPanel(0);
  EXPECT_EQ(stage.GetState(), Stage::kStateMoveTarget);
  EXPECT_FALSE(Panel(stage, 0)->IsEnabled());  // its own slot is no destination
  ClickPanel(1);
  EXPECT_EQ(stage.GetState(), Stage::kStateMovePick);
  EXPECT_EQ(Notes(),
            (CLines{"Act_MoveFrom", "SelectPanel", "Act_MoveTo", "Act_MoveEnd", "Act_MoveFrom"}));
  EXPECT_FALSE(fs::exists(SlotPath(0)));
  EXPECT_EQ(SlotBytes(1), before);
  EXPECT_TRUE(Thumb(stage, 0)->IsFromCache());  // the placeholder
  EXPECT_EQ(Thumb(stage, 1)->GetHeldPicture()->GetPixel(5, 5), 0xFF336699u);
  EXPECT_EQ(EnabledPanels(stage), std::vector<int>{1});
  EXPECT_TRUE(Boxes().empty());
}

// A destination that turns out to exist is refused, not deleted or replaced, and a destination
// that cannot be written (a folder of the slot's name) fails the same way: the box with the
// move's or the copy's line, no file changed, and the screen goes on.
TEST_F(SaveLoadStageTest, FailedMoveOrCopyChangesNoFile) {
  WriteSave(0, "Day1 Morning", 0xFF336699u);
  WriteSave(60, "Day1 Noon", 0xFF996633u);
  const std::string source = SlotBytes(0);
  const std::string quick = SlotBytes(60);
  Stage& stage = OpenOverCaller(true);
  runner.QueueAnswers(
      {MessageBoxAnswer::No, MessageBoxAnswer::No, MessageBoxAnswer::No, MessageBoxAnswer::No});

  Send(stage, "FileMove");
  Send(stage, "Panel", 0);
  WriteSave(1, "Someone else's", 0xFF000000u);
  const std::string other = SlotBytes(1);
  Send(stage, "Panel", 1);
  EXPECT_EQ(stage.GetState(), Stage::kStateMovePick);
  EXPECT_EQ(SlotBytes(0), source);
  EXPECT_EQ(SlotBytes(1), other);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].caption, "Velmora! - Save Error");
  EXPECT_TRUE(HasCode(Boxes()[0], "50052-1612")) << Boxes()[0].text;

  fs::create_directory(SlotPath(2));
  Send(stage, "Panel", 0);
  Send(stage, "Panel", 2);
  EXPECT_EQ(SlotBytes(0), source);
  EXPECT_TRUE(fs::is_directory(SlotPath(2)));
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_TRUE(HasCode(Boxes()[1], "50052-1612")) << Boxes()[1].text;

  Send(stage, "Cancel");
  Send(stage, "FileCopy");
  Send(stage, "Panel", 60);
  Send(stage, "Panel", 1);
  EXPECT_EQ(SlotBytes(1), other);
  ASSERT_EQ(Boxes().size(), 3u);
  EXPECT_TRUE(HasCode(Boxes()[2], "50052-1613")) << Boxes()[2].text;
  Send(stage, "Panel", 60);
  Send(stage, "Panel", 2);
  EXPECT_EQ(stage.GetState(), Stage::kStateCopyPick);
  EXPECT_EQ(SlotBytes(60), quick);
  EXPECT_TRUE(fs::is_directory(SlotPath(2)));
  ASSERT_EQ(Boxes().size(), 4u);
  EXPECT_TRUE(HasCode(Boxes()[3], "50052-1613")) << Boxes()[3].text;
  EXPECT_EQ(fs::directory_iterator(SlotPath(2)), fs::directory_iterator());
}

// With the UserData folder read-only, a move and a copy onto an empty slot each show the box
// with their line, and no file changes.
TEST_F(SaveLoadStageTest, ReadOnlyDestinationChangesNoFile) {
  WriteSave(0, "Day1 Morning", 0xFF336699u);
  const std::string source = SlotBytes(0);
  Stage& stage = OpenOverCaller(true);
  runner.QueueAnswers({MessageBoxAnswer::No, MessageBoxAnswer::No});
  const fs::path userData = SlotPath(0).parent_path();
  fs::permissions(userData, fs::perms::owner_read | fs::perms::owner_exec);
  const auto run = test_support::RunBoundByPermissions([&](std::string& text) {
    Send(stage, "FileMove");
    Send(stage, "Panel", 0);
    Send(stage, "Panel", 1);
    Send(stage, "Cancel");
    Send(stage, "FileCopy");
    Send(stage, "Panel", 0);
    Send(stage, "Panel", 1);
    for (const auto& box : Boxes()) text += box.caption + "\n" + box.text + "\n";
    return stage.GetState();
  });
  fs::permissions(userData, fs::perms::owner_all);
  if (!run) GTEST_SKIP() << "permissions cannot be made to hold for this process";
  EXPECT_EQ(run->code, Stage::kStateCopyPick) << run->text;
  const size_t move = run->text.find("KR07VX-1.0-50052-1612 ");
  const size_t copy = run->text.find("KR07VX-1.0-50052-1613 ");
  EXPECT_NE(move, std::string::npos) << run->text;
  EXPECT_NE(copy, std::string::npos) << run->text;
  EXPECT_LT(move, copy);
  EXPECT_EQ(SlotBytes(0), source);
  EXPECT_EQ(std::distance(fs::directory_iterator(userData), fs::directory_iterator()), 1);
}

// A quick save may be copied: Quick01 onto the empty slot 5, chosen with the keys 4 and 1
// for the pages; both files then hold the same bytes.
TEST_F(SaveLoadStageTest, CopyFromAQuickSave) {
  WriteSave(60, "Day1 Noon", 0xFF996633u);
  Stage& stage = OpenOverCaller(true);
  Notes();
  Send(stage, "FileCopy");
  runner.PressKey('4');
  EXPECT_EQ(EnabledPanels(stage), std::vector<int>{60});
  ClickPanel(60);
  EXPECT_EQ(stage.GetState(), Stage::kStateCopyTarget);
  runner.PressKey(platform::VK_NUMPAD0 + 1);
  EXPECT_EQ(Stage::GetCurrentPage(), 0);
  ClickPanel(4);
  EXPECT_EQ(stage.GetState(), Stage::kStateCopyPick);
  EXPECT_EQ(SlotBytes(4), SlotBytes(60));
  EXPECT_EQ(Thumb(stage, 4)->GetHeldPicture()->GetPixel(5, 5), 0xFF996633u);
  EXPECT_TRUE(Boxes().empty());
}

// Deleting asks with IsCautionDelete; Yes removes the file and rebuilds its panel. A file gone
// before the answer is reported with the delete's line.
TEST_F(SaveLoadStageTest, DeleteAsksThenRemoves) {
  WriteSave(0, "Day1 Morning", 0xFF336699u);
  WriteSave(1, "Day1 Noon", 0xFF336699u);
  Stage& stage = OpenOverCaller(false);
  Notes();
  Send(stage, "FileDelete");
  ClickPanel(0);
  EXPECT_EQ(stage.GetState(), Stage::kStateDeleteAsk);
  runner.PressKey(platform::VK_ESCAPE);  // a key answers No
  EXPECT_EQ(stage.GetState(), Stage::kStateDeletePick);
  ClickPanel(0);
  runner.Click(20, 20);  // a click beside the question answers No as well
  EXPECT_EQ(stage.GetState(), Stage::kStateDeletePick);
  ClickPanel(0);
  Send(stage, "Yes");
  EXPECT_EQ(stage.GetState(), Stage::kStateDeletePick);
  EXPECT_EQ(Notes(), (CLines{"Act_DeleteFrom", "SelectPanel", "Act_DeleteCaution",
                             "Act_DeleteCancel:Panel00", "SelectPanel", "Act_DeleteCaution",
                             "Act_DeleteCancel:Panel00", "SelectPanel", "Act_DeleteCaution",
                             "Act_DeleteOK:Panel00", "Act_DeleteFrom"}));
  EXPECT_FALSE(fs::exists(SlotPath(0)));
  EXPECT_TRUE(Thumb(stage, 0)->IsFromCache());
  EXPECT_EQ(EnabledPanels(stage), std::vector<int>{1});

  runner.QueueAnswers({MessageBoxAnswer::No});
  ClickPanel(1);
  fs::remove(SlotPath(1));
  Send(stage, "Yes");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(HasCode(Boxes()[0], "50052-1611")) << Boxes()[0].text;
  EXPECT_EQ(stage.GetState(), Stage::kStateDeletePick);
}

// The wheel: four notches away on the first page leave the screen, three do not, and a page
// change resets the count; toward the player it turns the pages. Keys 1-4 switch pages in the
// selection states too, where F5 cancels; "Page" 0 or 5 changes nothing.
TEST_F(SaveLoadStageTest, WheelAndKeys) {
  Stage& stage = OpenOverCaller(false);
  Notes();
  for (int notch = 0; notch < 3; ++notch) runner.Wheel(120);
  EXPECT_EQ(stage.GetWheelCount(), 3);
  EXPECT_EQ(stage.GetState(), Stage::kStateMain);
  runner.PressKey('2');
  EXPECT_EQ(Stage::GetCurrentPage(), 1);
  EXPECT_EQ(stage.GetWheelCount(), 0);
  runner.Wheel(-120);  // toward the player: the next page, through its button
  EXPECT_EQ(Stage::GetCurrentPage(), 2);
  runner.Wheel(120);
  runner.Wheel(120);
  EXPECT_EQ(Stage::GetCurrentPage(), 0);
  for (int notch = 0; notch < 3; ++notch) runner.Wheel(120);
  EXPECT_EQ(stage.GetState(), Stage::kStateMain);
  Notes();
  runner.Wheel(120);
  EXPECT_EQ(Notes(), (CLines{"Act_Exit"}));
  EXPECT_EQ(m_caller->results, CLines{""});
}

// The right button and the leaving keys push "Exit" in state 100 and "Cancel" while a save is
// being chosen.
TEST_F(SaveLoadStageTest, LeavingInputs) {
  const struct {
    const char* what;
    uint32_t message;
    int key;
  } kInputs[] = {
      {"right button", platform::WM_RBUTTONDOWN, 0},
      {"Esc", platform::WM_KEY_PRESSED, platform::VK_ESCAPE},
      {"BackSpace", platform::WM_KEY_PRESSED, platform::VK_BACK},
      {"Home", platform::WM_KEY_PRESSED, platform::VK_HOME},
      {"Applications", platform::WM_KEY_PRESSED, platform::VK_APPS},
      {"F12", platform::WM_KEY_PRESSED, platform::VK_F12},
  };
  Stage* stage = &OpenOverCaller(false);
  for (const auto& input : kInputs) {
    SCOPED_TRACE(input.what);
    Send(*stage, "FileMove");
    Notes();
    runner.SendMessage(input.message, static_cast<platform::WPARAM>(input.key), 0);
    EXPECT_EQ(Notes(), CLines{"Act_MoveStop:"});
    EXPECT_EQ(stage->GetState(), Stage::kStateMain);
    runner.SendMessage(input.message, static_cast<platform::WPARAM>(input.key), 0);
    EXPECT_EQ(Notes(), CLines{"Act_Exit"});
    EXPECT_EQ(runner.manager.GetCurrentStage(), m_caller);
    auto again = std::make_unique<Stage>(nullptr, false);
    stage = again.get();
    m_caller->CallStage(std::move(again));
  }
}

TEST_F(SaveLoadStageTest, KeysInTheSelectionStates) {
  Stage& stage = OpenOverCaller(true);
  Send(stage, "FileMove");
  Notes();
  runner.PressKey('3');
  EXPECT_EQ(Stage::GetCurrentPage(), 2);
  EXPECT_NE(Panel(stage, 40), nullptr);
  EXPECT_EQ(Panel(stage, 0), nullptr);
  for (int page : {0, 5}) {
    Send(stage, "Page", page);
    EXPECT_EQ(Stage::GetCurrentPage(), 2);
  }
  Send(stage, "Page", 4);  // in a selection state too
  EXPECT_EQ(Stage::GetCurrentPage(), 3);
  for (int notch = 0; notch < 4; ++notch) runner.Wheel(-120);  // against the last page
  EXPECT_EQ(Notes(), (CLines{"Act_ShowPage", "Act_ShowPage", "Act_MoveStop:"}));
  EXPECT_EQ(stage.GetState(), Stage::kStateMain);
  Send(stage, "FileCopy");
  runner.PressKey(platform::VK_F1 + 4);
  EXPECT_EQ(stage.GetState(), Stage::kStateMain);
  EXPECT_EQ(Notes(), (CLines{"Act_CopyFrom", "Act_CopyStop:"}));
  for (int page : {0, 5}) {
    Send(stage, "Page", page);
    EXPECT_EQ(Stage::GetCurrentPage(), 3);
  }
  EXPECT_TRUE(Notes().empty());
}

// The detail display of a quick save (Quick02) gets its type, page and number, the in-game date
// of Save.def's first matching line, the save's time and, as the screen's value, the title of the
// scene the save was made in; an empty slot has none.
TEST_F(SaveLoadStageTest, DetailDisplayOfAQuickSave) {
  WriteSave(61, "Day2 Morning", 0xFF336699u, 21);
  Stage& stage = OpenOverCaller(false);
  runner.PressKey('4');
  Notes();
  runner.shell.cursorX = 260;
  runner.shell.cursorY = 123;
  runner.SendMessage(platform::WM_MOUSEMOVE, 0, 0);
  runner.RunFrame(16);
  EXPECT_EQ(stage.GetDisplayedSlot(), 61);
  EXPECT_EQ(Notes(), (CLines{"Display", "1", "4", "2", "0", "7", "15", "2024", "3", "5", "21", "42",
                             "Day2 Morning"}));
  ASSERT_NE(stage.GetRootDecor()->FindDescendant("DataDisplay"), nullptr);
  Send(stage, "Focus", 62);
  EXPECT_EQ(stage.GetRootDecor()->FindDescendant("DataDisplay"), nullptr);
  EXPECT_TRUE(Notes().empty());
}

// A kill inside a quick save leaves the new save whole beside the others (QuickNew.dat): the quick
// page finishes that rotation before it lists them, so it offers the new save as Quick01, the
// others one number up, and loads it.
TEST_F(SaveLoadStageTest, QuickPageFinishesAnInterruptedQuickSave) {
  WriteSave(60, "Day1 Morning", 0xFF336699u);
  WriteSave(61, "Day1 Noon", 0xFF446688u);
  {
    CPlayData play(false);
    play.GetCurrent().title = "Day2 Night";
    play.BeginScene();
    ASSERT_EQ(play.Save(CFilePath("UserData\\QuickNew.dat")), 0);
  }
  const std::string fresh = game_test::ReadWhole(runner.UserFile("QuickNew.dat"));
  const std::string older = SlotBytes(60);
  Stage& stage = OpenOverCaller(false);
  runner.PressKey('4');
  EXPECT_FALSE(fs::exists(runner.UserFile("QuickNew.dat")));
  EXPECT_TRUE(SlotBytes(60) == fresh) << "Quick01 is not the new save";
  EXPECT_TRUE(SlotBytes(61) == older) << "Quick02 is not the save that was Quick01";
  EXPECT_EQ(EnabledPanels(stage), (std::vector<int>{60, 61, 62}));
  GameConfig().SetIsCautionLoad(false);
  ClickPanel(60);
  EXPECT_EQ(m_caller->results, CLines{"Load"});
  EXPECT_EQ(PlayData().GetCurrent().title, "Day2 Night");
}

// A page shown again builds its panels from the files as they are: a save's thumbnail shows again
// (its file read again, the earlier panel having taken the picture), a save rewritten meanwhile
// shows its new one, and the summary of a damaged file is not read or reported again.
TEST_F(SaveLoadStageTest, PageShownAgainShowsTheFilesThumbnails) {
  WriteSave(0, "Day1 Morning", 0xFF336699u);
  WriteSave(1, "Day1 Noon", 0xFF446688u);
  WriteSave(2, "Day1 Evening", 0xFF552211u);
  DamageSummary(2);
  Stage& stage = OpenAlone(false);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Thumb(stage, 0)->GetHeldPicture()->GetPixel(5, 5), 0xFF336699u);
  WriteSave(1, "Day2 Noon", 0xFF778899u);
  for (int round = 0; round < 2; ++round) {
    runner.PressKey('2');
    runner.PressKey('1');
    EXPECT_EQ(Thumb(stage, 0)->GetHeldPicture()->GetPixel(5, 5), 0xFF336699u) << round;
    EXPECT_EQ(Thumb(stage, 1)->GetHeldPicture()->GetPixel(5, 5), 0xFF778899u) << round;
    EXPECT_EQ(Thumb(stage, 2)->GetHeldPicture()->GetPixel(5, 5), 0u) << round;
  }
  EXPECT_EQ(Boxes().size(), 1u);
}

// Opening the screen again shows the page shown last.
TEST_F(SaveLoadStageTest, ReopenedScreenShowsTheLastPage) {
  Stage& stage = OpenOverCaller(false);
  runner.PressKey('3');
  Stage& reopened = Reopen(stage, true);
  EXPECT_EQ(Stage::GetCurrentPage(), 2);
  EXPECT_NE(Panel(reopened, 40), nullptr);
  EXPECT_TRUE(Panel(reopened, 40)->IsEnabled());
}

// Keyboard alone: Tab takes the focus to the first panel, Enter presses it.
TEST_F(SaveLoadStageTest, KeyboardChoosesAPanel) {
  Stage& stage = OpenOverCaller(true);
  GameConfig().SetIsCautionSave(false);
  Notes();
  runner.PressKey(platform::VK_TAB);
  runner.RunFrame(16);
  runner.PressKey(platform::VK_RETURN);
  runner.RunFrame(16);
  EXPECT_EQ(stage.GetSelectedSlot(), 0);
  EXPECT_TRUE(fs::exists(SlotPath(0)));
}

// While a question is up the keyboard keeps to its two buttons: Tab goes to Yes and then back
// and forth, Left to Yes, Right to No, Up and Down nowhere, and nothing behind the question takes
// the focus; Enter answers the focused button. Each question of the screen (saving into an empty
// slot, overwriting, loading, deleting) is answered Yes by Tab and Enter alone.
TEST_F(SaveLoadStageTest, EveryQuestionIsAnsweredByTheKeyboardAlone) {
  const auto focused = [](Stage& stage) {
    CFocusTarget* target = stage.GetFocusNavigator()->GetFocused();
    return target != nullptr ? target->GetFocusPath() : std::string();
  };
  const struct {
    int key;
    const char* focus;
  } kMoves[] = {
      {platform::VK_TAB, "Caution/Back/Yes"},  {platform::VK_TAB, "Caution/Back/No"},
      {platform::VK_TAB, "Caution/Back/Yes"},  {platform::VK_RIGHT, "Caution/Back/No"},
      {platform::VK_RIGHT, "Caution/Back/No"}, {platform::VK_DOWN, "Caution/Back/No"},
      {platform::VK_LEFT, "Caution/Back/Yes"}, {platform::VK_UP, "Caution/Back/Yes"},
      {platform::VK_RIGHT, "Caution/Back/No"},
  };
  enum class Question { kSave, kOverwrite, kLoad, kDelete };
  for (const Question question :
       {Question::kSave, Question::kOverwrite, Question::kLoad, Question::kDelete}) {
    SCOPED_TRACE(static_cast<int>(question));
    WriteSave(1, "Day1 Noon", 0xFF336699u);
    fs::remove(SlotPath(0));
    const bool save = question == Question::kSave || question == Question::kOverwrite;
    Stage* opened = nullptr;
    if (m_caller == nullptr) {
      opened = &OpenOverCaller(save);
    } else {
      auto again = std::make_unique<Stage>(nullptr, save);
      opened = again.get();
      m_caller->CallStage(std::move(again));
      runner.RunFrame(16);
    }
    Stage& stage = *opened;
    m_caller->results.clear();
    GameConfig().SetIsCautionSave(true);
    GameConfig().SetIsCautionOverwrite(true);
    GameConfig().SetIsCautionLoad(true);
    GameConfig().SetIsCautionDelete(true);
    PlayData().GetCurrent().title = "Day2 Night";
    PlayData().BeginScene();
    if (question == Question::kDelete) Send(stage, "FileDelete");
    ClickPanel(question == Question::kSave ? 0 : 1);
    const int asking = question == Question::kDelete ? Stage::kStateDeleteAsk
                       : question == Question::kLoad ? Stage::kStateLoadAsk
                                                     : Stage::kStateSaveAsk;
    ASSERT_EQ(stage.GetState(), asking);
    if (question == Question::kLoad) {
      // The focus moves as the table says, and Enter on No answers No.
      for (const auto& move : kMoves) {
        runner.PressKey(move.key);
        EXPECT_EQ(focused(stage), move.focus) << move.key;
      }
      runner.PressKey(platform::VK_RETURN);
      runner.RunFrame(16);
      ASSERT_EQ(stage.GetState(), Stage::kStateMain);
      ClickPanel(1);
      ASSERT_EQ(stage.GetState(), asking);
    }
    runner.PressKey(platform::VK_TAB);
    runner.RunFrame(16);
    EXPECT_EQ(focused(stage), "Caution/Back/Yes");
    runner.PressKey(platform::VK_RETURN);
    runner.RunFrame(16);
    switch (question) {
      case Question::kSave: EXPECT_TRUE(fs::exists(SlotPath(0))); break;
      case Question::kOverwrite: {
        CPlayData saved(false);
        ASSERT_EQ(saved.Load(GetSlotFileName(1)), 0);
        EXPECT_EQ(saved.GetCurrent().title, "Day2 Night");
        break;
      }
      case Question::kLoad: EXPECT_EQ(m_caller->results, CLines{"Load"}); break;
      case Question::kDelete: EXPECT_FALSE(fs::exists(SlotPath(1))); break;
    }
    if (runner.manager.GetCurrentStage() == &stage) {
      EXPECT_NE(stage.GetState(), asking);
      Send(stage, "Exit");
      runner.RunFrame(16);
    }
    EXPECT_EQ(runner.manager.GetCurrentStage(), m_caller);
  }
}

// A question a key asks takes the keys' focus on its No, away from the slot behind it that asked
// it (Tab and Enter on the first slot); Enter there answers No, the focus goes back to the slot
// and nothing is written. Asked by a click, the question leaves the focus where the pointer put it.
TEST_F(SaveLoadStageTest, AQuestionAskedByAKeyTakesTheFocusOnNo) {
  const auto focused = [](Stage& stage) {
    CFocusTarget* target = stage.GetFocusNavigator()->GetFocused();
    return target != nullptr ? target->GetFocusPath() : std::string();
  };
  Stage& stage = OpenOverCaller(true);
  GameConfig().SetIsCautionSave(true);
  runner.shell.keyOperation = true;
  runner.PressKey(platform::VK_TAB);
  runner.RunFrame(16);
  ASSERT_EQ(focused(stage), GetPanelName(0));
  runner.PressKey(platform::VK_RETURN);
  runner.RunFrame(16);
  ASSERT_EQ(stage.GetState(), Stage::kStateSaveAsk);
  EXPECT_EQ(focused(stage), "Caution/Back/No");
  runner.PressKey(platform::VK_RETURN);
  runner.RunFrame(16);
  EXPECT_EQ(stage.GetState(), Stage::kStateMain);
  EXPECT_EQ(focused(stage), GetPanelName(0));
  EXPECT_FALSE(fs::exists(SlotPath(0)));

  runner.shell.keyOperation = false;
  ClickPanel(1);
  ASSERT_EQ(stage.GetState(), Stage::kStateSaveAsk);
  EXPECT_NE(focused(stage), "Caution/Back/No");
}

// The first page with three saves (their thumbnails) and the placeholders of the empty slots,
// over the old-vision colour faded out.
TEST_F(SaveLoadStageTest, GoldenPageWithThreeSaves) {
  WriteSave(0, "Day1 Morning", 0xFF3060C0u);
  WriteSave(1, "Day1 Noon", 0xFFC06030u);
  WriteSave(6, "Day2 Night", 0xFF30A050u);
  OpenAlone(false);
  runner.RunFrame(16);
  CSurface screen;
  screen.CreateFilled(800, 600, 0xFF000000u);
  runner.DrawFrame(screen);
  // Each thumbnail's corner is 57 and 42 pixels up and left of its panel's centre: the saves'
  // 120 x 90 pictures, the placeholder's 114 x 84.
  const struct {
    int x;
    int y;
    std::uint32_t colour;
  } kPixels[] = {
      {63, 81, 0xFF3060C0u},        {63 + 119, 81 + 89, 0xFF3060C0u},
      {203, 81, 0xFFC06030u},       {203, 194, 0xFF30A050u},
      {343, 81, kPlaceholderPlay},  {343 + 113, 81 + 83, kPlaceholderPlay},
      {343 + 114, 81, 0xFF283860u}, {62, 80, 0xFF283860u},
  };
  for (const auto& pixel : kPixels) {
    EXPECT_EQ(screen.GetPixel(pixel.x, pixel.y) & 0xFFFFFFu, pixel.colour & 0xFFFFFFu)
        << pixel.x << ", " << pixel.y;
  }
  EXPECT_EQ(velmora_test::CompareWithGolden(screen, "game/saveload/goldens/page_three_saves.png"),
            "");
}

}  // namespace
