// The scene flow: the flow file's language compiled to its flat list, the walk over conditions,
// loops and labelled scenes handed to one play screen, resumed games, the way back to the title,
// replays from the gallery, and every report of a faulty flow.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "decor/core/decor.h"
#include "decor/core/stage_manager.h"
#include "foundation/file_path.h"
#include "foundation/text_encoding.h"
#include "game/data/game_config.h"
#include "game/data/play_data.h"
#include "game/flow/scene_stage.h"
#include "game/game_layer.h"
#include "game/play/play_stage.h"
#include "game/stage/game_run_state.h"
#include "game/stage/game_screens.h"
#include "game/stage/game_stage.h"
#include "platform/window_messages.h"
#include "script/values/eval_context.h"
#include "tests/fatal_reports.h"
#include "tests/game/support/game_screen_runner.h"
#include "tests/game/support/player_files.h"
#include "tests/game/support/result_caller.h"
#include "tests/game/support/stand_in_play.h"
#include "tests/support/script_packs.h"

namespace {

using CLines = std::vector<std::string>;

// The flow file of the statements: scene scripts resolve in the "Scenario" pack.
std::string FlowFile(const std::string& statements) {
  return "#base_path \"../Scenario\"\r\nscene Main() {\r\n" + statements + "\r\n}\r\n";
}

// A scene script that notes its name, runs the further statements and ends.
std::string Scene(const std::string& name, const std::string& more = std::string()) {
  return "motion Main() { Note(v = \"" + name + "\"); " + more + " }";
}

// The title screens the flow went back to: "long" or "short" opening.
CLines g_titles;

class CStandInTitle : public CGameStage {
 public:
  CStandInTitle() : CGameStage(CFilePath(), CCommandValue("Main")) {}
};

std::unique_ptr<CStageBase> MakeStandInTitle(bool longOpening) {
  g_titles.push_back(longOpening ? "long" : "short");
  return std::make_unique<CStandInTitle>();
}

// "cond 2", "cmd A Sarrow", "jump +1", "op", "end", "file Scene": one line a statement.
CLines Lowered(const CSceneStage& flow) {
  CLines lines;
  for (const auto& statement : flow.GetStatements()) {
    switch (statement->GetKind()) {
      case kSceneStatementCommand:
        lines.push_back("cmd " + statement->GetLabel() + " " +
                        static_cast<const CSceneCommand&>(*statement).GetName());
        break;
      case kSceneStatementFile: lines.push_back("file " + statement->GetLabel()); break;
      case kSceneStatementCondition:
        lines.push_back("cond " +
                        std::to_string(static_cast<const CSceneCondition&>(*statement).GetSkip()));
        break;
      case kSceneStatementJump: {
        const auto& jump = static_cast<const CSceneJump&>(*statement);
        lines.push_back(std::string("jump ") +
                        (jump.IsRelative() && jump.GetOffset() >= 0 ? "+" : "") +
                        std::to_string(jump.GetOffset()));
        break;
      }
      case kSceneStatementEnd: lines.push_back("end"); break;
      case kSceneStatementOperate: lines.push_back("op"); break;
      default: lines.push_back("?"); break;
    }
  }
  return lines;
}

constexpr const char* kDeclarations = "play int $Route = 0;\r\nplay bool $Flag = false;\r\n";
constexpr const char* kSaveDefinitions = "\"S*\", 4, 1\r\n";

class SceneStageTest : public ::testing::Test {
 protected:
  SceneStageTest() {
    m_keptTitle = std::exchange(GameScreens().title, MakeStandInTitle);
    g_titles.clear();
  }
  ~SceneStageTest() override { GameScreens().title = m_keptTitle; }

  // A runner whose "System" pack holds the flow file and the save definitions; the scenes go
  // into the "Scenario" pack.
  std::unique_ptr<game_test::CGameScreenRunner> Runner(
      const std::string& flowStatements, const velmora_test::CPackMembers& scenes = {}) {
    auto runner = std::make_unique<game_test::CGameScreenRunner>(
        kDeclarations, velmora_test::CPackMembers{{"Scene.ssc", FlowFile(flowStatements)},
                                                  {"Save.def", kSaveDefinitions}});
    velmora_test::WriteScriptPack("Scenario", scenes);
    return runner;
  }

  // The notes without their times.
  static CLines Notes(const game_test::CGameScreenRunner& runner) {
    CLines names;
    for (const std::string& note : runner.notes) names.push_back(note.substr(0, note.find('@')));
    return names;
  }

  static std::unique_ptr<CSceneStage> Flow() {
    return std::make_unique<CSceneStage>(CFilePath("System\\Scene.ssc"));
  }

  game_test::CStandInPlayScreens plays;

 private:
  decltype(CGameScreenMakers::title) m_keptTitle = nullptr;
};

}  // namespace

// Blocks, conditions and loops lower to the flat list: a condition skips what it guards (and the
// jump over an else part), a loop's jump goes back to its condition, "goto" compiles to nothing.
TEST_F(SceneStageTest, LowersBlocksConditionsAndLoops) {
  struct CCase {
    const char* source;
    CLines lowered;
  };
  const CCase cases[] = {
      {"if ($Flag) [A] Sarrow(); else [B] Sarrow();",
       {"cond 2", "cmd A Sarrow", "jump +1", "cmd B Sarrow"}},
      {"while ($Route < 3) operate $Route = $Route + 1;", {"cond 2", "op", "jump -3"}},
      {"goto", {}},
      {"if ($Flag) { [A] Sarrow(); [] Movie(); }", {"cond 2", "cmd A Sarrow", "cmd  Movie"}},
      {"if ($Flag) { [A] X(); operate $Route = 1; } else { end; [B] Y(); goto }",
       {"cond 3", "cmd A X", "op", "jump +2", "end", "cmd B Y"}},
      {"while ($Flag) { if ($Route == 1) end; [C] Z(a = 1, b = \"x\"); }",
       {"cond 4", "cond 1", "end", "cmd C Z", "jump -5"}},
      {"{ { [D] Sarrow(); } } end;", {"cmd D Sarrow", "end"}},
  };
  for (const CCase& test : cases) {
    auto runner = Runner(test.source);
    auto flow = Flow();
    flow->LoadScript();
    EXPECT_EQ(Lowered(*flow), test.lowered) << test.source;
  }
}

// Scene blocks follow one another, labels are collected, and the last "#base_path" is the folder
// the scripts resolve against.
TEST_F(SceneStageTest, ScenesFollowOneAnotherAndTheLastBasePathHolds) {
  auto runner = std::make_unique<game_test::CGameScreenRunner>(
      kDeclarations,
      velmora_test::CPackMembers{
          {"Scene.ssc",
           "// the story\r\n#base_path \"First\"\r\nscene One() { [S1] Sarrow(); }\r\n"
           "/* two */ scene Two() { [S2] Sarrow(); }\r\n#base_path \"../Scenario\"\r\n"},
          {"Save.def", kSaveDefinitions}});
  auto flow = Flow();
  flow->LoadScript();
  EXPECT_EQ(Lowered(*flow), (CLines{"cmd S1 Sarrow", "cmd S2 Sarrow"}));
  EXPECT_EQ(flow->GetLabels(), (std::set<std::string>{"S1", "S2"}));
  EXPECT_EQ(flow->GetBasePath(),
            ResolvePath(GetDirectoryPart(CFilePath("System\\Scene.ssc").GetName()) + "\\",
                        "../Scenario"));
}

// An if-else over a script variable plays one branch alone.
TEST_F(SceneStageTest, ConditionChoosesOneBranch) {
  for (const bool flag : {false, true}) {
    auto runner = Runner("operate $Flag = " + std::string(flag ? "true" : "false") +
                             ";\r\nif ($Flag) [A] Sarrow(script = \"a.txt\"); else [B] "
                             "Sarrow(script = \"b.txt\");",
                         {{"a.txt", Scene("A")}, {"b.txt", Scene("B")}});
    runner->Start(Flow());
    runner->RunFrames(16, 3);
    EXPECT_EQ(Notes(*runner), (CLines{flag ? "A" : "B"}));
    EXPECT_EQ(g_titles, (CLines{"long"}));
    g_titles.clear();
  }
}

// A loop runs its body while its condition holds.
TEST_F(SceneStageTest, LoopRepeatsItsBody) {
  auto runner =
      Runner("while ($Route < 3) { operate $Route = $Route + 1; [] Sarrow(script = \"a.txt\"); }",
             {{"a.txt", Scene("A")}});
  runner->Start(Flow());
  runner->RunFrames(16, 5);
  EXPECT_EQ(Notes(*runner), (CLines{"A", "A", "A"}));
  EXPECT_EQ(plays.made, (CLines{"a.txt"}));
  EXPECT_EQ(plays.continued, (CLines{"a.txt cleared", "a.txt cleared"}));
}

// Scenes that never wait are handed to the play screen one a frame, however the flow strings them
// (a run of labelled commands, a loop over one scene, statements and branches between them, a
// scene that keeps the decors before it, a movie that closes the play screen): the main loop
// takes its messages between any two of them. All of them still play in order, on the play
// screens the flow makes, and the list's end goes back to the title.
TEST_F(SceneStageTest, ScenesThatNeverWaitArePlayedOneAFrame) {
  struct CCase {
    const char* flow;
    CLines notes;
    CLines made;
  };
  const CCase cases[] = {
      {"[S1] Sarrow(script = \"a.txt\");\r\n[S2] Sarrow(script = \"b.txt\");\r\n"
       "[S3] Sarrow(script = \"a.txt\");\r\n[S4] Sarrow(script = \"b.txt\");\r\n"
       "[S5] Sarrow(script = \"a.txt\");",
       {"A", "B", "A", "B", "A"},
       {"a.txt"}},
      {"while ($Route < 5) { operate $Route = $Route + 1; [] Sarrow(script = \"a.txt\"); }",
       {"A", "A", "A", "A", "A"},
       {"a.txt"}},
      {"[S1] Sarrow(script = \"a.txt\");\r\noperate $Flag = true;\r\n"
       "if ($Flag) [S2] Sarrow(script = \"b.txt\"); else [S3] Sarrow(script = \"a.txt\");\r\n"
       "{ [S4] Sarrow(script = \"a.txt\", decor_clear = false); goto }\r\n"
       "[] Movie(file = \"op.avi\");\r\n[S5] Sarrow(script = \"b.txt\");",
       {"A", "B", "A", "B"},
       {"a.txt", "b.txt"}},
  };
  for (const CCase& test : cases) {
    plays.made.clear();
    auto runner = Runner(test.flow, {{"a.txt", Scene("A")}, {"b.txt", Scene("B")}});
    runner->Start(Flow());
    size_t played = runner->notes.size();
    for (int frame = 0; frame < 2 * static_cast<int>(test.notes.size()) + 2; ++frame) {
      runner->RunFrame(16);
      EXPECT_LE(runner->notes.size(), played + 1) << test.flow << "\nframe " << frame;
      played = runner->notes.size();
    }
    EXPECT_EQ(Notes(*runner), test.notes) << test.flow;
    EXPECT_EQ(plays.made, test.made) << test.flow;
    EXPECT_EQ(g_titles, (CLines{"long"})) << test.flow;
    EXPECT_EQ(runner->manager.GetStageCount(), 1) << test.flow;
    g_titles.clear();
  }
}

// Scenes in a row play on one play screen: the flow stays under it (two stages), each next
// scene is handed over with its decors cleared unless "decor_clear" says otherwise, and a
// "Movie" between scenes closes the screen only when movies are played.
TEST_F(SceneStageTest, ScenesInARowContinueOnePlayScreen) {
  const velmora_test::CPackMembers scenes = {{"a.txt", Scene("A", "WaitKey();")},
                                             {"b.txt", Scene("B", "WaitKey();")},
                                             {"c.txt", Scene("C", "WaitKey();")}};
  {
    auto runner = Runner(
        "[S1] Sarrow(script = \"a.txt\");\r\n[S2] Sarrow(script = \"b.txt\", decor_clear = "
        "false);\r\n[S3] Sarrow(script = \"c.txt\");",
        scenes);
    runner->Start(Flow());
    for (int scene = 0; scene < 3; ++scene) {
      EXPECT_EQ(runner->manager.GetStageCount(), 2);
      runner->PressKey(platform::VK_RETURN);
      runner->RunFrames(16, 2);
    }
    EXPECT_EQ(Notes(*runner), (CLines{"A", "B", "C"}));
    EXPECT_EQ(plays.made, (CLines{"a.txt"}));
    EXPECT_EQ(plays.continued, (CLines{"b.txt kept", "c.txt cleared"}));
    EXPECT_EQ(g_titles, (CLines{"long"}));
  }
  for (const bool playMovie : {false, true}) {
    plays.made.clear();
    plays.continued.clear();
    auto runner = Runner(
        "[S1] Sarrow(script = \"a.txt\");\r\n[M] Movie(file = \"op.avi\");\r\n[S2] "
        "Sarrow(script = \"b.txt\");",
        scenes);
    runner->shell.playMovie = playMovie;
    runner->Start(Flow());
    runner->PressKey(platform::VK_RETURN);
    runner->RunFrames(16, 2);
    EXPECT_EQ(runner->manager.GetStageCount(), 2);
    EXPECT_EQ(Notes(*runner), (CLines{"A", "B"}));
    if (playMovie) {
      EXPECT_EQ(plays.made, (CLines{"a.txt", "b.txt"}));
      EXPECT_EQ(plays.continued, CLines{});
    } else {
      EXPECT_EQ(plays.made, (CLines{"a.txt"}));
      EXPECT_EQ(plays.continued, (CLines{"b.txt cleared"}));
    }
  }
}

// A labelled statement that plays no scene, passed between two scenes, is the scene point of the
// scene after it, whether the walk passes it while handing that scene to the open play screen
// (movies not played) or after the play screen closed for the movie: a game saved during that
// scene resumes there and plays that scene, not the one before.
TEST_F(SceneStageTest, LabelPassedBetweenScenesIsTheNextScenesPoint) {
  const velmora_test::CPackMembers scenes = {{"a.txt", Scene("A", "WaitKey();")},
                                             {"b.txt", Scene("B", "WaitKey();")}};
  const std::string flow =
      "[S1] Sarrow(script = \"a.txt\");\r\n[M] Movie(file = \"op.avi\");\r\n[] "
      "Sarrow(script = \"b.txt\");";
  for (const bool playMovie : {false, true}) {
    std::string saved;
    {
      auto runner = Runner(flow, scenes);
      runner->shell.playMovie = playMovie;
      runner->Start(Flow());
      runner->PressKey(platform::VK_RETURN);
      runner->RunFrames(16, 2);
      ASSERT_EQ(Notes(*runner), (CLines{"A", "B"})) << playMovie;
      EXPECT_EQ(PlayData().GetCurrent().title, "M") << playMovie;
      EXPECT_EQ(PlayData().GetHistoryCount(), 2) << playMovie;
      ASSERT_EQ(PlayData().Save(CFilePath("UserData\\Play0001.dat")), 0);
      saved = game_test::ReadWhole(runner->UserFile("Play0001.dat"));
    }
    auto runner = Runner(flow, scenes);
    game_test::WriteWhole(runner->UserFile("Play0001.dat"), saved);
    CStandInTitle& title = runner->Start(std::make_unique<CStandInTitle>());
    ASSERT_EQ(PlayData().Load(CFilePath("UserData\\Play0001.dat")), 0);
    title.JumpStage(Flow());
    runner->RunFrame(16);
    EXPECT_EQ(Notes(*runner), (CLines{"B"})) << playMovie;
  }
}

// The route a scene chose decides the next scene; every labelled statement passed becomes the
// live play's scene point and starts a scene in its history.
TEST_F(SceneStageTest, SceneVariableChoosesTheRoute) {
  auto runner = Runner(
      "[S01] Sarrow(script = \"s01.txt\");\r\nif ($Route == 1) { [S02A] Sarrow(script = "
      "\"s02a.txt\"); } else { [S02B] Sarrow(script = \"s02b.txt\"); }",
      {{"s01.txt", Scene("S01", "operate $Route = 2;")},
       {"s02a.txt", Scene("S02A", "WaitKey();")},
       {"s02b.txt", Scene("S02B", "WaitKey();")}});
  runner->Start(Flow());
  runner->RunFrames(16, 2);
  EXPECT_EQ(Notes(*runner), (CLines{"S01", "S02B"}));
  EXPECT_EQ(PlayData().GetCurrent().title, "S02B");
  EXPECT_EQ(PlayData().GetSceneStart().title, "S02B");
  EXPECT_EQ(PlayData().GetHistoryCount(), 2);
}

// A game saved during a scene and loaded from the title resumes at that scene's labelled
// statement, with the play variables and the log of the scene's start; a save whose scene
// point the flow lacks is fatal.
TEST_F(SceneStageTest, LoadedGameResumesAtItsScenePoint) {
  const std::string flow =
      "[S01] Sarrow(script = \"s01.txt\");\r\nif ($Route == 1) { [S02A] Sarrow(script = "
      "\"s02a.txt\"); } else { [S02B] Sarrow(script = \"s02b.txt\"); }";
  const velmora_test::CPackMembers scenes = {{"s01.txt", Scene("S01", "operate $Route = 2;")},
                                             {"s02a.txt", Scene("S02A", "WaitKey();")},
                                             {"s02b.txt", Scene("S02B", "WaitKey();")}};
  std::string saved;
  {
    auto runner = Runner(flow, scenes);
    runner->Start(Flow());
    runner->RunFrames(16, 2);
    ASSERT_EQ(PlayData().GetCurrent().title, "S02B");
    // The scene shows two lines, and its variables move on, before the player saves.
    PlayData().GetLog().AddVoiced("", "", "line 1");
    PlayData().GetLog().AddVoiced("", "", "line 2");
    PlayData().GetCurrent().variables.Find("Route")->GetValue().ReplaceInt(7);
    ASSERT_EQ(PlayData().Save(CFilePath("UserData\\Play0001.dat")), 0);
    saved = game_test::ReadWhole(runner->UserFile("Play0001.dat"));
  }
  plays.made.clear();
  {
    InstallGameLayer();
    auto runner = Runner(flow, scenes);
    game_test::WriteWhole(runner->UserFile("Play0001.dat"), saved);
    CStandInTitle& title = runner->Start(std::make_unique<CStandInTitle>());
    ASSERT_EQ(PlayData().Load(CFilePath("UserData\\Play0001.dat")), 0);
    // The flow the screens' table gives the save and load screen for a load made from the title.
    const auto makeFlow = GameScreens().flow;
    ASSERT_NE(makeFlow, nullptr);
    title.JumpStage(makeFlow(CFilePath("System\\Scene.ssc"), false));
    runner->PressKey(platform::VK_RETURN);
    runner->RunFrame(16);
    EXPECT_EQ(Notes(*runner), (CLines{"S02B"}));
    EXPECT_EQ(plays.made, (CLines{"s02b.txt"}));
    EXPECT_EQ(PlayData().GetCurrent().variables.Find("Route")->GetValue().GetInt(), 2);
    EXPECT_EQ(PlayData().GetLog().GetCount(), 0);
    EXPECT_EQ(PlayData().GetCurrent().title, "S02B");
    EXPECT_EQ(PlayData().GetHistoryCount(), 2);  // resuming starts no scene
  }
  {
    auto runner = Runner("[S01] Sarrow(script = \"s01.txt\");", scenes);
    game_test::WriteWhole(runner->UserFile("Play0001.dat"), saved);
    CStandInTitle& title = runner->Start(std::make_unique<CStandInTitle>());
    ASSERT_EQ(PlayData().Load(CFilePath("UserData\\Play0001.dat")), 0);
    EXPECT_EQ(velmora_test::FatalReports([&] { title.JumpStage(Flow()); }),
              (CLines{"Internal Error 50054-1026"}));
  }
}

// The end of the list goes back to the title with the long opening, the play screen's
// "BackToTitle" with the short one; "Load" resumes at the scene point the play data names, and
// an end statement met while handing over the next scene ends the flow once the play screen
// has gone (the stages left: the title alone).
TEST_F(SceneStageTest, WaysBackToTheTitleAndLoad) {
  const velmora_test::CPackMembers scenes = {{"a.txt", Scene("A", "WaitKey();")},
                                             {"b.txt", Scene("B", "WaitKey();")}};
  const std::string flow = "[S1] Sarrow(script = \"a.txt\");\r\n[S2] Sarrow(script = \"b.txt\");";
  {
    auto runner = Runner(flow, scenes);
    runner->Start(Flow());
    runner->manager.ReturnStage("BackToTitle");
    EXPECT_EQ(g_titles, (CLines{"short"}));
    EXPECT_EQ(runner->manager.GetStageCount(), 1);
  }
  g_titles.clear();
  plays.made.clear();
  {
    auto runner = Runner(flow, scenes);
    runner->Start(Flow());
    runner->PressKey(platform::VK_RETURN);
    runner->RunFrames(16, 2);
    ASSERT_EQ(PlayData().GetCurrent().title, "S2");
    // Going back a scene: the play screen leaves with "Load" and the flow plays S1 anew.
    PlayData().BackToPreviousScene();
    runner->manager.ReturnStage("Load");
    EXPECT_EQ(plays.made, (CLines{"a.txt", "a.txt"}));
    for (int scene = 0; scene < 2; ++scene) {
      runner->PressKey(platform::VK_RETURN);
      runner->RunFrames(16, 2);
    }
    EXPECT_EQ(Notes(*runner), (CLines{"A", "B", "A", "B"}));
    EXPECT_EQ(g_titles, (CLines{"long"}));
    EXPECT_EQ(runner->manager.GetStageCount(), 1);
  }
  g_titles.clear();
  {
    auto runner = Runner(
        "[S1] Sarrow(script = \"a.txt\");\r\noperate $Route = 5;\r\nend;\r\n[S2] "
        "Sarrow(script = \"b.txt\");",
        scenes);
    runner->Start(Flow());
    runner->PressKey(platform::VK_RETURN);
    runner->RunFrames(16, 3);
    EXPECT_EQ(Notes(*runner), (CLines{"A"}));
    EXPECT_EQ(g_titles, (CLines{"long"}));
    EXPECT_EQ(runner->manager.GetStageCount(), 1);
    EXPECT_EQ(PlayData().GetCurrent().variables.Find("Route")->GetValue().GetInt(), 5);
  }
}

// A replay from the gallery: every play screen is a replay; the caller gets "EndMemory" at the
// end of the list, an empty result at "end;" or "BackToTitle", and "Exit" passed on.
TEST_F(SceneStageTest, MemoryModeReturnsToItsCaller) {
  const velmora_test::CPackMembers scenes = {{"a.txt", Scene("A")},
                                             {"b.txt", Scene("B", "WaitKey();")}};
  struct CCase {
    const char* flow;
    const char* playResult;  // what the play screen of b.txt returns; null: its scene ends
    CLines notes;
    const char* result;
  };
  const CCase cases[] = {
      {"[S1] Sarrow(script = \"a.txt\");\r\n[S2] Sarrow(script = \"b.txt\");",
       nullptr,
       {"A", "B"},
       "EndMemory"},
      {"[S1] Sarrow(script = \"a.txt\");\r\nend;\r\n[S2] Sarrow(script = \"b.txt\");",
       nullptr,
       {"A"},
       ""},
      {"[S2] Sarrow(script = \"b.txt\");", "BackToTitle", {"B"}, ""},
      {"[S2] Sarrow(script = \"b.txt\");", "Exit", {"B"}, "Exit"},
  };
  for (const CCase& test : cases) {
    plays.made.clear();
    auto runner = Runner(test.flow, scenes);
    game_test::CResultCaller& caller = runner->Start(std::make_unique<game_test::CResultCaller>());
    auto flow = Flow();
    flow->SetMemoryMode(true);
    caller.CallStage(std::move(flow));
    runner->RunFrames(16, 2);
    if (test.playResult != nullptr) {
      runner->manager.ReturnStage(test.playResult);
    } else {
      runner->PressKey(platform::VK_RETURN);
    }
    runner->RunFrames(16, 3);
    EXPECT_EQ(Notes(*runner), test.notes) << test.flow;
    EXPECT_EQ(caller.results, (CLines{test.result})) << test.flow;
    EXPECT_EQ(runner->manager.GetStageCount(), 1) << test.flow;
    for (const std::string& made : plays.made) EXPECT_TRUE(made.ends_with(" replay")) << made;
    EXPECT_EQ(g_titles, CLines{});
  }
}

// The gallery's replay of a scene script that is no flow file: the file statement plays the
// script from "Main" (a replay, as the flow is one), then the caller gets "EndMemory".
TEST_F(SceneStageTest, FileStatementPlaysItsScript) {
  auto runner = Runner("", {{"s01.txt", Scene("S01")}});
  game_test::CResultCaller& caller = runner->Start(std::make_unique<game_test::CResultCaller>());
  auto flow = std::make_unique<CSceneStage>();
  flow->AddStatement(
      std::make_unique<CSceneFileStatement>("Scene", CFilePath("Scenario\\s01.txt")));
  flow->SetMemoryMode(true);
  caller.CallStage(std::move(flow));
  runner->RunFrames(16, 2);
  EXPECT_EQ(Notes(*runner), (CLines{"S01"}));
  EXPECT_EQ(plays.made, (CLines{"s01.txt replay"}));
  EXPECT_EQ(caller.results, (CLines{"EndMemory"}));
  EXPECT_EQ(PlayData().GetCurrent().title, "Scene");
}

// Each start of the flow switches the play screens' auto mode off unless the player keeps it
// (IsSaveAuto). A loaded game starts in silence, every sound channel released once: by the flow
// for a game loaded before it began, by the play screen's retiring for one loaded on it; a new
// play releases none.
TEST_F(SceneStageTest, BeginSwitchesAutoModeAndReleasesSoundsOfALoadedGame) {
  for (const bool keepAuto : {false, true}) {
    auto runner = Runner("[S1] Sarrow(script = \"a.txt\");", {{"a.txt", Scene("A", "WaitKey();")}});
    // The title read the configuration; the player chose before starting.
    CStandInTitle& title = runner->Start(std::make_unique<CStandInTitle>());
    CGameConfigValues values;
    GameConfig().CopyTo(values);
    values.isSaveAuto = keepAuto;
    GameConfig().Assign(values);
    GameRunState().autoMode = kAutoOn;
    GameRunState().autoSpeed = 4.0f;
    title.JumpStage(Flow());
    EXPECT_EQ(GameRunState().autoMode, keepAuto ? kAutoOn : kAutoOff);
    EXPECT_FLOAT_EQ(GameRunState().autoSpeed, keepAuto ? 4.0f : 1.0f);
    EXPECT_EQ(std::count(runner->sound.log.begin(), runner->sound.log.end(), "ReleaseAll"), 0);
    runner->manager.ReturnStage("Load");  // the play data names S1
    EXPECT_EQ(std::count(runner->sound.log.begin(), runner->sound.log.end(), "ReleaseAll"), 1);
  }
  auto runner = Runner("[S1] Sarrow(script = \"a.txt\");", {{"a.txt", Scene("A", "WaitKey();")}});
  CStandInTitle& title = runner->Start(std::make_unique<CStandInTitle>());
  PlayData().GetCurrent().title = "S1";  // a game loaded on the title
  title.JumpStage(Flow());
  EXPECT_EQ(std::count(runner->sound.log.begin(), runner->sound.log.end(), "ReleaseAll"), 1);
}

// Every fault of a flow file from a one-line scene body (or file): the report and its line.
TEST_F(SceneStageTest, EveryFaultOfTheFlowIsReported) {
  struct CCase {
    const char* source;  // the whole flow file when it starts with '!'
    const char* report;
  };
  const CCase cases[] = {
      {"!scene Main() { } '", "Sintax Error 50054-448"},
      {"!scene () { }", "Sintax Error 50054-457"},
      {"!scene Main ) { }", "Sintax Error 50054-459"},
      {"!scene Main( { }", "Sintax Error 50054-460"},
      {"!scene Main() [S1] Sarrow();", "Sintax Error 50054-461"},
      {"!story Main() { }", "Sintax Error 50054-466"},
      {"!#base_path Scenario", "Sintax Error 50054-479"},
      {"!#base_path \"\"", "Sintax Error 50054-481"},
      {"!#include \"x\"", "Sintax Error 50054-486"},
      {"!; scene Main() { }", "Sintax Error 50054-491"},
      {"!\"Main\"", "Sintax Error 50054-496"},
      {"!scene Main() { [S1] Sarrow();", "Sintax Error 50054-508"},
      {"jump;", "Sintax Error 50054-612"},
      {";", "Sintax Error 50054-622"},
      {",", "Sintax Error 50054-626"},
      {"if ($Flag) }", "Sintax Error 50054-630"},
      {"12;", "Sintax Error 50054-635"},
      {"[1] Sarrow();", "Sintax Error 50054-655"},
      {"[S1 Sarrow();", "Sintax Error 50054-670"},
      {"[S1] (script = \"a\");", "Sintax Error 50054-675"},
      {"[S1] Sarrow()", "Sintax Error 50054-701"},
      {"end", "Sintax Error 50054-701"},
      {"operate $Route = 1", "Sintax Error 50054-701"},
      {"[S1] Sarrow;", "Sintax Error 50054-714"},
      {"[S1] Sarrow(script = \"a\", '", "Sintax Error 50054-720"},
      {"[S1] Sarrow(= \"a\");", "Sintax Error 50054-743"},
      {"[S1] Sarrow(\"a\");", "Sintax Error 50054-745"},
      {"[S1] Sarrow(script \"a\");", "Sintax Error 50054-760"},
      {"[S1] Sarrow(script = $Nowhere);", "Sintax Error 50054-765"},
      {"[S1] Sarrow(script = \"a\" '", "Sintax Error 50054-774"},
      {"[S1] Sarrow(script = \"a\";", "Sintax Error 50054-776"},
      {"[S1] Sarrow(script = \"a\" begin = @Main);", "Sintax Error 50054-780"},
      {"if $Flag) end;", "Sintax Error 50054-969"},
      {"while ($Nowhere) end;", "Sintax Error 50054-974"},
      {"if ($Route) end;", "Sintax Error 50054-974"},
      {"if ($Flag end;", "Sintax Error 50054-983"},
      {"operate $Nowhere = 1;", "Sintax Error 50054-994"},
      // Found when the command runs.
      {"[S1] Sarrow(script = SetConfig_AutoWait(1));", "Sintax Error 50054-837"},
      {"[S1] Sarrow(scene = \"a.txt\");", "Sintax Error 50054-849"},
      {"[S1] Sarrow(script = 1 / $Route);", "Sintax Error 50054-865"},
      {"[S1] Sarrow(decor_clear = 1);", "Sintax Error 50054-877"},
      {"[S1] Sarrow(autosave = \"yes\");", "Sintax Error 50054-877"},
      {"[S1] Sarrow(begin = \"Main\");", "Sintax Error 50054-913"},
      {"[S1] Sarrow(script = 12);", "Sintax Error 50054-928"},
  };
  for (const CCase& test : cases) {
    const std::string source = test.source;
    auto runner = std::make_unique<game_test::CGameScreenRunner>(
        kDeclarations,
        velmora_test::CPackMembers{
            {"Scene.ssc", source[0] == '!' ? source.substr(1) + "\r\n" : FlowFile(source)},
            {"Save.def", kSaveDefinitions}});
    velmora_test::WriteScriptPack("Scenario", {{"a.txt", Scene("A")}});
    EXPECT_EQ(velmora_test::FatalReports([&] { runner->Start(Flow()); }), (CLines{test.report}))
        << source;
  }
}

// Statements nest at most 256 deep (the scene's own statement counts as the first level), so a
// hostile flow of thousands of nested blocks or conditions is a syntax error, naming the flow
// file's line, instead of a compiler that recurses through the stack.
TEST_F(SceneStageTest, NestingIsBoundedBeforeItExhaustsTheStack) {
  const auto nested = [](const std::string& open, const std::string& close, int depth) {
    std::string source;
    for (int i = 0; i < depth; ++i) source += open;
    source += "end;";
    for (int i = 0; i < depth; ++i) source += close;
    return source;
  };
  struct CCase {
    std::string source;
    CLines reports;
  };
  const CLines fine = {"no fatal error"};
  const CLines tooDeep = {"Sintax Error 50054-512"};
  const CCase cases[] = {
      {nested("if (true) ", "", 255), fine},
      {nested("if (true) ", "", 256), tooDeep},
      {nested("{ ", " }", 255), fine},
      {nested("{ ", " }", 256), tooDeep},
      {nested("while ($Flag) if (true) { ", " } else end;", 85), fine},
      {nested("while ($Flag) if (true) { ", " } else end;", 86), tooDeep},
      {nested("if (true) ", "", 30000), tooDeep},
      {nested("{ ", " }", 30000), tooDeep},
  };
  for (const CCase& test : cases) {
    auto runner = Runner(test.source);
    EXPECT_EQ(velmora_test::FatalReports([&] { runner->Start(Flow()); }), test.reports)
        << test.source.size();
  }

  // The box names the flow file's line too: with each "if" on a line of its own from line 3,
  // the statement too deep is the 256th one's body, "end;" on line 259.
  std::string lines;
  for (int i = 0; i < 256; ++i) lines += "if (true)\r\n";
  auto runner = Runner(lines + "end;");
  EXPECT_EQ(velmora_test::FatalReports([&] { runner->Start(Flow()); }), tooDeep);
  const auto& boxes = runner->headless.messageBoxes.Shown();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(Utf8FromShiftJis(boxes.back().text).find("System\\Scene.ssc の 259 行目"),
            std::string::npos)
      << Utf8FromShiftJis(boxes.back().text);
}

// A flow file that cannot be read is the load error; a condition whose value is no bool at run
// time is an internal error.
TEST_F(SceneStageTest, UnreadableFlowAndConditionWithoutBool) {
  auto runner = Runner("end;");
  EXPECT_EQ(velmora_test::FatalReports([&] {
              runner->Start(std::make_unique<CSceneStage>(CFilePath("System\\Other.ssc")));
            }),
            (CLines{"Load Error 50054-408"}));
  auto flow = std::make_unique<CSceneStage>();
  CEvalContext context(flow.get(), flow.get());
  CExpression text;
  context.CompileExpressionText(text, "\"a\"", 0);
  flow->AddStatement(std::make_unique<CSceneCondition>(text, 1));
  EXPECT_EQ(velmora_test::FatalReports([&] { runner->Start(std::move(flow)); }),
            (CLines{"Internal Error 50054-299"}));
}

// A flow that loops without playing a scene asks whether to go on instead of hanging the game;
// No ends the program.
TEST_F(SceneStageTest, EndlessLoopAsksToGoOn) {
  auto runner = Runner("while (true) operate $Route = $Route + 1;");
  EXPECT_EQ(velmora_test::FatalReports([&] {
              runner->QueueAnswers({platform::MessageBoxAnswer::No});
              runner->Start(Flow());
            }),
            (CLines{"InfiniteLoop Error 50054-1101", "InfiniteLoop Error "}));
}

// On the play screen itself: scenes in a row run in its "Game" sub-stage, whose decors the next
// scene keeps only when "decor_clear" is false; the end of the last scene goes to the title.
TEST_F(SceneStageTest, PlayScreenRunsTheScenesInARow) {
  // The play screen's own row, in place of the stand-in.
  GameScreens().play = nullptr;
  InstallGameLayer();
  CPlayStage::SetSharedAutoMode(kAutoOn, 2.0f);
  for (const bool clear : {true, false}) {
    g_titles.clear();
    auto runner = Runner(std::string("[S1] Sarrow(script = \"a.txt\");\r\n[S2] Sarrow(script = "
                                     "\"b.txt\", decor_clear = ") +
                             (clear ? "true" : "false") + ");\r\n[S3] Sarrow(script = \"c.txt\");",
                         {{"a.txt", Scene("A", "CreateNode(name = \"Pic\");")},
                          {"b.txt", Scene("B", "WaitKey();")},
                          {"c.txt", Scene("C")}});
    velmora_test::WriteScriptPack("General/Menu", {{"Game.txt", "motion Main() { }"}});
    runner->Start(Flow());
    runner->RunFrames(16, 2);
    EXPECT_EQ(Notes(*runner), (CLines{"A", "B"}));
    EXPECT_EQ(runner->manager.GetStageCount(), 2);
    auto* play = static_cast<CPlayStage*>(runner->manager.GetCurrentStage());
    ASSERT_EQ(play->GetStageKind(), kPlayStageKind);
    EXPECT_EQ(play->GetRootDecor()->FindDescendant("Game/Pic") != nullptr, !clear);
    EXPECT_EQ(CPlayStage::GetAutoMode(), kAutoOff);  // not kept without IsSaveAuto
    EXPECT_FLOAT_EQ(CPlayStage::GetAutoSpeed(), 1.0f);
    runner->PressKey(platform::VK_RETURN);
    runner->RunFrames(16, 3);
    EXPECT_EQ(Notes(*runner), (CLines{"A", "B", "C"}));
    EXPECT_EQ(g_titles, (CLines{"long"}));
    EXPECT_EQ(runner->manager.GetStageCount(), 1);
  }
}
