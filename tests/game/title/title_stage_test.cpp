// The title screen: the opening cut short by the player or ended by itself, the title menu, and
// the screens the menu's commands start and the title after their return.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "decor/core/stage_manager.h"
#include "game/data/play_data.h"
#include "game/flow/scene_stage.h"
#include "game/saveload/save_load_stage.h"
#include "game/stage/game_screens.h"
#include "game/title/title_stage.h"
#include "platform/window_messages.h"
#include "tests/game/saveload/save_load_layout.h"
#include "tests/game/support/game_screen_runner.h"
#include "tests/game/support/stand_in_play.h"
#include "tests/support/script_packs.h"

namespace {

using CLines = std::vector<std::string>;

// Each entry notes its name; the long opening waits 3200 ms, the short one 100 ms.
constexpr const char kTitleLayout[] = R"(
motion TitleLong()
{
	Note(v = "long");
	Wait(time = 3200);
	Note(v = "long end");
}
motion TitleShort()
{
	Note(v = "short");
	Wait(time = 100);
}
motion TitleMain()
{
	Note(v = "main");
}
)";

// A screen the title calls that returns the result at its first update.
class CReturningStage : public CGameStage {
 public:
  explicit CReturningStage(std::string result)
      : CGameStage(CFilePath(), CCommandValue("Main")), m_result(std::move(result)) {}
  void Update(unsigned) override { ReturnStage(m_result); }

 private:
  std::string m_result;
};

class TitleStageTest : public ::testing::Test {
 protected:
  TitleStageTest() {
    velmora_test::WriteScriptPack("General/Title", {{"Title.txt", WithCrLfText(kTitleLayout)}});
    m_keptTitle = std::exchange(GameScreens().title, &MakeTitleStage);
  }
  ~TitleStageTest() override { GameScreens().title = m_keptTitle; }

  static std::string WithCrLfText(const char* text) { return velmora_test::WithCrLf(text); }

  CTitleStage& StartTitle(bool longOpening) {
    return runner.Start(std::make_unique<CTitleStage>(longOpening));
  }
  CStageBase* Current() const { return runner.manager.GetCurrentStage(); }

  game_test::CGameScreenRunner runner{
      "",
      {{"Scene.ssc",
        "#base_path \"../Scenario\"\r\nscene Main() {\r\n[S1] Sarrow(script = \"one.txt\");\r\n"
        "[S2] Sarrow(script = \"two.txt\");\r\n}\r\n"},
       {"Save.def", ""}}};
  // Stand-ins of the play screen that stay: the flow's first scene is all these tests need.
  game_test::CStandInPlayScreens plays{false};

 private:
  decltype(CGameScreenMakers::title) m_keptTitle = nullptr;
};

}  // namespace

// Left unattended, the long opening runs to its end and the menu follows in the same frame.
TEST_F(TitleStageTest, OpeningThatEndsShowsTheMenu) {
  CTitleStage& title = StartTitle(true);
  EXPECT_EQ(title.GetPhase(), CTitleStage::kPhaseOpening);
  runner.RunFrames(100, 31);
  EXPECT_EQ(runner.notes, (CLines{"long@0"}));
  runner.RunFrame(100);
  EXPECT_EQ(runner.notes, (CLines{"long@0", "long end@3200", "main@3200"}));
  EXPECT_EQ(title.GetPhase(), CTitleStage::kPhaseMenu);
}

// A mouse button or a key press during the opening skips to the menu at once; the wheel does so
// only for a whole notch (either way), a part of a notch is swallowed. In the menu the title
// leaves input to the menu's buttons.
TEST_F(TitleStageTest, InputCutsTheOpeningShort) {
  struct CCase {
    const char* what;
    uint32_t message;
    platform::WPARAM wParam;
    bool skips;
  };
  const CCase cases[] = {
      {"left button", platform::WM_LBUTTONDOWN, 0, true},
      {"right button", platform::WM_RBUTTONDOWN, 0, true},
      {"middle button", platform::WM_MBUTTONDOWN, 0, true},
      {"key press", platform::WM_KEY_PRESSED, platform::VK_RETURN, true},
      {"half a notch", platform::WM_MOUSEWHEEL, platform::MakeWParam(0, 60), false},
      {"a notch away", platform::WM_MOUSEWHEEL, platform::MakeWParam(0, 120), true},
      {"a notch toward", platform::WM_MOUSEWHEEL, platform::MakeWParam(0, 0xFF88), true},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    runner.notes.clear();
    CTitleStage& title = StartTitle(true);
    const int start = std::stoi(runner.notes.at(0).substr(runner.notes.at(0).find('@') + 1));
    runner.RunFrame(16);
    EXPECT_EQ(runner.SendMessage(c.message, c.wParam, 0), 1);
    EXPECT_EQ(title.GetPhase(), c.skips ? CTitleStage::kPhaseMenu : CTitleStage::kPhaseOpening);
    runner.RunFrame(16);
    // The menu's entry ran at the input, before the next frame.
    const std::string opening = "long@" + std::to_string(start);
    const std::string menu = "main@" + std::to_string(start + 16);
    EXPECT_EQ(runner.notes, c.skips ? (CLines{opening, menu}) : (CLines{opening}));
    // In the menu the same input is not the title's.
    if (c.skips) {
      EXPECT_EQ(runner.SendMessage(c.message, c.wParam, 0), 0);
    }
  }
}

// Holding Ctrl plays the opening 32 times faster: 3200 ms of opening in 100 ms.
TEST_F(TitleStageTest, CtrlPlaysTheOpeningFaster) {
  StartTitle(true);
  runner.shell.keysDown.push_back(platform::VK_CONTROL);
  runner.RunFrames(50, 1);
  EXPECT_EQ(runner.notes, (CLines{"long@0"}));
  runner.RunFrame(50);
  EXPECT_EQ(runner.notes, (CLines{"long@0", "long end@100", "main@100"}));
}

// "Start" begins a new play even after a game was loaded: the play data are reset, so the flow
// starts at its first scene instead of the loaded scene point.
TEST_F(TitleStageTest, StartBeginsANewPlay) {
  CTitleStage& title = StartTitle(false);
  runner.RunFrames(100, 2);
  PlayData().GetCurrent().title = "S2";
  title.OnAction(CCommandValue("Start"));
  runner.RunFrame(16);
  EXPECT_EQ(plays.made, (CLines{"one.txt"}));
  EXPECT_TRUE(PlayData().GetCurrent().title == "S1");
}

// "Load" calls the save and load screen in its loading mode, without a picture beneath, with the
// title waiting underneath.
TEST_F(TitleStageTest, LoadCallsTheLoadingScreen) {
  velmora_test::WriteScriptPack("General/Title", {{"Title.txt", WithCrLfText(kTitleLayout)}});
  velmora_test::WriteScriptPack("General/SaveLoad",
                                {{"SaveLoad.txt", WithCrLfText(game_test::kSaveLoadLayout)}});
  CTitleStage& title = StartTitle(true);
  runner.RunFrame(16);
  title.OnAction(CCommandValue("Load"));
  runner.RunFrame(16);
  auto* screen = dynamic_cast<CSaveLoadStage*>(Current());
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(screen->IsSaveMode());
  EXPECT_EQ(runner.manager.GetStageCount(), 2);
}

// A called screen that returns without a loaded game gives a fresh title with the short opening,
// then the menu; one that returns "Load" gives the scene flow on the loaded play.
TEST_F(TitleStageTest, ReturnsGiveTheShortTitleOrTheLoadedGame) {
  CTitleStage& title = StartTitle(true);
  runner.RunFrame(16);
  title.CallStage(std::make_unique<CReturningStage>(""));
  runner.RunFrames(16, 2);
  auto* fresh = dynamic_cast<CTitleStage*>(Current());
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->HasLongOpening());
  runner.RunFrames(50, 3);
  EXPECT_EQ(runner.notes, (CLines{"long@0", "short@32", "main@148"}));

  PlayData().GetCurrent().title = "S2";
  fresh->CallStage(std::make_unique<CReturningStage>("Load"));
  runner.RunFrames(16, 2);
  EXPECT_EQ(plays.made, (CLines{"two.txt"}));
}
