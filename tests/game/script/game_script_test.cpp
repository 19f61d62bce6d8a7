// The game's additions to the script language: where the game compiler allows "fwait" and the
// log commands and where it refuses them, what they compile to, names it leaves to the engine's
// compiler, and "fwait" and the log commands run by a screen of the game.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decor/core/stage.h"
#include "foundation/file_path.h"
#include "game/data/game_config.h"
#include "game/data/message_log.h"
#include "game/data/play_data.h"
#include "game/script/game_compiler.h"
#include "game/script/game_instructions.h"
#include "platform/headless/headless_platform.h"
#include "script/compiler/call_by_name.h"
#include "script/compiler/code_block.h"
#include "script/compiler/module_scope.h"
#include "tests/fatal_reports.h"
#include "tests/game/support/player_files.h"
#include "tests/support/stage_runner.h"

namespace {

using CLines = std::vector<std::string>;

// The kinds of the instructions of a motion; game log instructions as "log <kind> <text>
// <id>", "fwait".
CLines DumpMotion(const CScriptModule& module, const std::string& name) {
  const CCodeBlock* block = module.GetGlobalScope().GetMethod(name);
  if (block == nullptr) return {"no motion " + name};
  CLines lines;
  for (int i = 0; i < block->GetInstructionCount(); ++i) {
    const CInstructionRoot* instruction = block->GetInstruction(i)->GetInstruction();
    if (instruction->GetKind() == kKindLogEntry) {
      const auto& log = static_cast<const CLogInstruction&>(*instruction);
      lines.push_back("log " + std::to_string(log.GetEntryKind()) + " " + log.GetText() + " " +
                      log.GetVoiceId());
    } else if (instruction->GetKind() == kKindFlexWait) {
      lines.push_back("fwait");
    } else {
      lines.push_back(std::to_string(instruction->GetKind()));
    }
  }
  return lines;
}

// Compiles the text as a module with the game's compiler, or the engine's at mode 200.
std::unique_ptr<CScriptModule> Compile(const std::string& text, bool game = true) {
  auto module = std::make_unique<CScriptModule>();
  std::unique_ptr<CScriptCompiler> compiler =
      game ? std::make_unique<CGameScriptCompiler>(nullptr, nullptr)
           : std::make_unique<CScriptCompiler>(nullptr, nullptr, kGameCompilerMode);
  compiler->CompileModuleText(CFilePath("Script\\Main.txt"), text, *module, false);
  return module;
}

}  // namespace

// The additions compile to the game's instructions in motions and methods.
TEST(GameScriptCompileTest, AdditionsCompileToGameInstructions) {
  platform::headless::InstallHeadless();
  const auto module = Compile(
      "motion Main() { fwait 250; LogTitle(text = \"Day 1\"); LogSentence(text = \"Rain.\"); "
      "LogVoice(text = \"Hi.\", id = \"Mio\"); LogBorder(); LogSentence(); }");
  EXPECT_EQ(DumpMotion(*module, "Main"),
            (CLines{"30022", "fwait", "log 100 Day 1 ", "log 101 Rain. ", "log 103 Hi. Mio",
                    "log 104  ", "log 101  ", "30022"}));
  CGameScriptCompiler compiler(nullptr, nullptr);
  EXPECT_EQ(compiler.GetMode(), 200);
}

// A game name where its context forbids it, a non-int "fwait" and a wrong keyword end the
// compile with the "Sintax Error" of its check.
TEST(GameScriptCompileTest, RefusedUsesAreSyntaxErrors) {
  const struct {
    const char* text;
    const char* report;
  } kCases[] = {
      {"class C { method C() { LogTitle(text = \"x\"); } }", "Sintax Error 50029-224"},
      {"class C { method C() { LogBorder(); } }", "Sintax Error 50029-224"},
      {"class C { method C() { fwait 5; } }", "Sintax Error 50029-151"},
      {"function int F() { fwait 5; return 1; }", "Sintax Error 50029-168"},
      {"motion Main() { fwait 1.5; }", "Sintax Error 50029-244"},
      {"motion Main() { fwait \"5\"; }", "Sintax Error 50029-244"},
      {"motion Main() { LogTitle(text = 5); }", "Sintax Error 20506"},
      {"motion Main() { LogTitle(title = \"x\"); }", "Sintax Error 20506"},
  };
  for (const auto& test : kCases) {
    platform::headless::InstallHeadless();
    const CLines reports = velmora_test::FatalReports([&] { Compile(test.text); });
    ASSERT_FALSE(reports.empty()) << test.text;
    EXPECT_EQ(reports[0].substr(0, std::string(test.report).size()), test.report) << test.text;
  }
}

// Names the game's registries do not hold compile exactly as with the engine's compiler, in
// every context.
TEST(GameScriptCompileTest, OtherNamesCompileAsTheEngines) {
  platform::headless::InstallHeadless();
  const std::string text =
      "int $n = 0;\r\n"
      "function int F() { $n += 1; return $n; }\r\n"
      "class C { method C() { } method m() { wait 10; } }\r\n"
      "motion Main() { wait 20; if ($n > 0) { wait 1; } operate $n += 2; }\r\n";
  const auto game = Compile(text);
  const auto engine = Compile(text, false);
  EXPECT_EQ(DumpMotion(*game, "Main"), DumpMotion(*engine, "Main"));
  EXPECT_EQ(DumpMotion(*game, "Main").size(), 6u);
  for (const char* refused : {"motion Main() { Nope(); }", "motion Main() { return 5; }"}) {
    platform::headless::InstallHeadless();
    const CLines game = velmora_test::FatalReports([&] { Compile(refused); });
    platform::headless::InstallHeadless();
    const CLines engine = velmora_test::FatalReports([&] { Compile(refused, false); });
    EXPECT_EQ(game, engine) << refused;
  }
}

namespace {

// A screen of the game as far as its scripts go: compiled for the game's version level, running
// the game's instructions with itself.
class CGameScriptStage : public CStage {
 public:
  using CStage::CStage;
  int GetCompilerMode() override { return kGameCompilerMode; }

 protected:
  void RunHigherLayerInstruction(const CInstructionRoot& instruction) override {
    RunGameInstruction(instruction, *this);
  }
};

class GameScriptRunTest : public ::testing::Test {
 protected:
  GameScriptRunTest() { game_test::PrepareGameFolder(""); }

  // Starts the script on a game screen of a fresh runner; the stage tests' own compiler (which
  // adds "Note") gives way to the game's for the screen's compiles.
  void Start(const std::string& script) {
    runner = std::make_unique<velmora_test::CStageRunner>();
    keptFactory = SetRunTimeCompilerFactory(MakeRunTimeCompiler);
    runner->Start(velmora_test::ScriptStage<CGameScriptStage>(script));
  }
  ~GameScriptRunTest() override {
    if (runner != nullptr) SetRunTimeCompilerFactory(keptFactory);
  }

  std::unique_ptr<velmora_test::CStageRunner> runner;
  CRunTimeCompilerFactory keptFactory = nullptr;
};

}  // namespace

// "fwait 500" holds the script ActionWait x 500 ms: 500 at 1.0, 1000 at 2.0, 250 at 0.5, none at
// 0. The script goes on (and logs its border) in the frame that ends the wait, not before.
TEST_F(GameScriptRunTest, FlexWaitScalesWithActionWait) {
  const struct {
    float actionWait;
    int waitMs;
  } kCases[] = {{1.0f, 500}, {2.0f, 1000}, {0.5f, 250}, {0.0f, 0}};
  for (const auto& test : kCases) {
    GameConfig().SetActionWait(test.actionWait);
    PlayData().Reset();
    Start("motion Main() { fwait 500; LogBorder(); }");
    int elapsed = 0;
    while (PlayData().GetLog().GetCount() == 0 && elapsed < 3000) {
      runner->RunFrame(10);
      elapsed += 10;
    }
    EXPECT_EQ(elapsed, test.waitMs) << test.actionWait;
    SetRunTimeCompilerFactory(keptFactory);
    runner.reset();
  }
  GameConfig().SetActionWait(1.0f);
}

// The log commands append to the live play's log when the screen's script reaches them, also
// when their arguments are known only then.
TEST_F(GameScriptRunTest, LogCommandsFillTheLivePlaysLog) {
  Start(
      "motion Main() { string $who = \"Mio\"; LogTitle(text = \"Day 1\"); LogSentence(text = "
      "\"Rain.\"); LogVoice(text = \"Hi.\", id = $who); LogBorder(); }");
  const CMessageLog& log = PlayData().GetLog();
  ASSERT_EQ(log.GetCount(), 4);
  EXPECT_EQ(log.GetEntry(0).kind, kLogTitle);
  EXPECT_EQ(log.GetEntry(0).text, "Day 1");
  EXPECT_EQ(log.GetEntry(1).kind, kLogSentence);
  EXPECT_EQ(log.GetEntry(2).kind, kLogVoiced);
  EXPECT_EQ(log.GetEntry(2).voiceId, "Mio");
  EXPECT_EQ(log.GetEntry(2).text, "Hi.");
  EXPECT_EQ(log.GetEntry(3).kind, kLogBorder);
}
