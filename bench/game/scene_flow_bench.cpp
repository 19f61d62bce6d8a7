// The scene flow, beside the engine doing the same work another way.
//
// Compiling: a flow file of 2,000 statements (400 units of a labelled "Sarrow" command with
// three arguments, and an if-else holding an expression statement and a "Movie" command) read
// from its pack (stored uncompressed) and compiled by the flow, beside the game's script
// compiler compiling one motion that holds the same expressions (each argument assigned to a
// play variable, the same if-else, the Movie's argument assigned too) from the text in memory.
// Both compile with the same screen's lookups (play variables, game functions).
//
// Resuming: on the play screen, from the "Load" result (the play data naming the labelled
// statement half-way down that flow) to the first frame of the resumed scene drawn, beside the
// same flow starting the same scene new (an empty scene point: a new play from the first
// statement). Both run the flow's Begin and Run, make a play screen with its two sub-stages,
// run one 16 ms frame and draw it.
//
// After Google Benchmark's own table the program prints milliseconds per run and their ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "decor/core/stage_manager.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "game/data/play_data.h"
#include "game/flow/scene_stage.h"
#include "game/script/game_compiler.h"
#include "raster/surface.h"
#include "script/compiler/module_scope.h"
#include "tests/game/support/game_screen_runner.h"
#include "tests/support/script_packs.h"

namespace {

constexpr int kUnits = 400;  // 5 statements each
constexpr unsigned kFrameMs = 16;
constexpr const char* kDeclarations =
    "play int $Route = 0;\r\nplay bool $Flag = true;\r\nplay string $Text = \"\";\r\n"
    "play command $Entry = @Main();\r\n";
// The scene point half-way down the flow.
constexpr const char* kResumePoint = "S200";

std::string Number(int index) { return std::to_string(index); }

std::string FlowText() {
  std::string text = "#base_path \"../FlowBench\"\r\nscene Main() {\r\n";
  for (int i = 0; i < kUnits; ++i) {
    text += "[S" + Number(i) + "] Sarrow(script = \"scene.txt\", begin = @Main(), decor_clear = " +
            "$Flag);\r\nif ($Route == " + Number(i) +
            ") operate $Route = $Route + 1; else [] Movie(file = \"m" + Number(i) + ".avi\");\r\n";
  }
  return text + "}\r\n";
}

std::string MotionText() {
  std::string text = "motion Main() {\r\n";
  for (int i = 0; i < kUnits; ++i) {
    text +=
        "operate $Text = \"scene.txt\"; operate $Entry = @Main(); operate $Flag = $Flag;\r\n"
        "if ($Route == " +
        Number(i) + ") { operate $Route = $Route + 1; } else { operate $Text = \"m" + Number(i) +
        ".avi\"; }\r\n";
  }
  return text + "}\r\n";
}

constexpr const char* kScene =
    "motion Main() { CreateColor(name = \"Back\", w = 800, h = 600, color = RGB(40, 60, 90)); "
    "CreateColor(name = \"Box\", x = 100, y = 400, w = 600, h = 150, color = RGB(0, 0, 0)); "
    "WaitKey(); }";

// A runner over the flow file, the scene and an empty layout of the play screen.
std::unique_ptr<game_test::CGameScreenRunner> MakeRunner() {
  auto runner = std::make_unique<game_test::CGameScreenRunner>(
      kDeclarations, velmora_test::CPackMembers{{"Save.def", "\"S*\", 4, 1\r\n"}});
  velmora_test::WriteScriptPack("FlowBench", {{"Scene.ssc", FlowText()}, {"scene.txt", kScene}},
                                false);
  velmora_test::WriteScriptPack("General/Menu", {{"Game.txt", "motion Main() { }"}});
  return runner;
}

const CFilePath kFlowFile("FlowBench\\Scene.ssc");

void OursCompileFlow(benchmark::State& state) {
  auto runner = MakeRunner();
  CSceneStage flow(kFlowFile);
  size_t statements = 0;
  for (auto _ : state) {
    flow.LoadScript();
    statements = flow.GetStatements().size();
  }
  if (statements != static_cast<size_t>(kUnits) * 5) state.SkipWithError("wrong statement count");
}

void EngineCompileMotion(benchmark::State& state) {
  auto runner = MakeRunner();
  CSceneStage scope(kFlowFile);
  const std::string text = MotionText();
  size_t routines = 0;
  for (auto _ : state) {
    CScriptModule module;
    CGameScriptCompiler compiler(&scope, &scope);
    try {
      compiler.CompileModuleText(CFilePath("FlowBench\\Motion.txt"), text, module, true);
    } catch (const CException&) {
      state.SkipWithError("the motion does not compile");
      return;
    }
    routines += module.GetGlobalScope().GetMethods().size();
  }
  benchmark::DoNotOptimize(routines);
}

// From the play screen's "Load" result to the first frame drawn, with the play data naming the
// scene point (empty: a new play).
void RunLoadToFirstFrame(benchmark::State& state, const std::string& point) {
  auto runner = MakeRunner();
  runner->Start(std::make_unique<CSceneStage>(kFlowFile));
  CSurface screen;
  if (screen.CreateFilled(800, 600, 0xFFFFFFFFu) != 0) std::abort();
  runner->RunFrame(kFrameMs);
  runner->DrawFrame(screen);
  for (auto _ : state) {
    PlayData().GetCurrent().title = point;
    if (runner->manager.ReturnStage("Load") != 0) {
      state.SkipWithError("the play screen could not return");
      return;
    }
    runner->RunFrame(kFrameMs);
    runner->DrawFrame(screen);
    benchmark::ClobberMemory();
  }
  if (runner->manager.GetStageCount() != 2) state.SkipWithError("no play screen over the flow");
}

void OursResumeLoaded(benchmark::State& state) { RunLoadToFirstFrame(state, kResumePoint); }
void OursStartNew(benchmark::State& state) { RunLoadToFirstFrame(state, std::string()); }

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("Ours/CompileFlow2000", OursCompileFlow)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Engine/CompileMotion2000", EngineCompileMotion)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Ours/ResumeToFirstFrame", OursResumeLoaded)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Ours/NewStartToFirstFrame", OursStartNew)
      ->Unit(benchmark::kMillisecond);
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nCompiling a 2,000-statement flow beside the same expressions as one motion:\n");
  PrintComparisonTable(
      reporter, {{"compile flow / motion", "Ours/CompileFlow2000", "Engine/CompileMotion2000"}},
      "engine", 1e6, "milliseconds");
  std::printf("\nA loaded game's scene beside the same scene started new, to its first frame:\n");
  PrintComparisonTable(
      reporter,
      {{"\"Load\" to first frame", "Ours/ResumeToFirstFrame", "Ours/NewStartToFirstFrame"}},
      "new start", 1e6, "milliseconds");
  return 0;
}
