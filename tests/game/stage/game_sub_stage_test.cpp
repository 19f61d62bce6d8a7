// The sub-stage of the game's screens: its script compiles at the game's level, runs the game's
// statements at once and reaches the live play's variables through its owner.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decor/core/sub_stage.h"
#include "game/data/play_data.h"
#include "game/stage/game_stage.h"
#include "game/stage/game_sub_stage.h"
#include "tests/game/support/game_screen_runner.h"

// A plain sub-stage leaves the game's statements alone; the game's runs them. Both read and set
// the live play's variables through the screen.
TEST(GameSubStageTest, RunsGameStatementsAndReachesPlayVariables) {
  for (const bool game : {false, true}) {
    game_test::CGameScreenRunner runner("play int $Route = 0;\r\n");
    CGameStage& screen =
        runner.Start(velmora_test::ScriptStage<CGameStage>("motion Main() { WaitKey(); }"));
    const CFilePath script(velmora_test::PackMainScript(
        "motion Main() { LogBorder(); operate $Route += 3; Note(v = $Route); }"));
    CSubStage* sub = game ? new CGameSubStage(0, 0, 0, script, CCommandValue("Main"))
                          : new CSubStage(0, 0, 0, script, CCommandValue("Main"));
    screen.AddDecor("Game", sub);
    runner.RunFrame(20);
    EXPECT_EQ(PlayData().GetLog().GetCount(), game ? 1 : 0) << game;
    EXPECT_EQ(runner.notes, std::vector<std::string>{"3@20"}) << game;
    EXPECT_EQ(PlayData().GetCurrent().variables.Find("Route")->GetValue().GetInt(), 3) << game;
  }
}
