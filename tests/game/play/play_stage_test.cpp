// The play screen: its sub-stages, its states and their entries, the reading modes, the input
// through the key map and the play variables across saves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/play/play_stage.h"
#include "tests/game/support/game_screen_runner.h"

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
