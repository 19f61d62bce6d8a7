// The Create commands of the animation and effect decors: what each builds at the version levels
// of the engine's stages (500) and the game's (200), what they refuse, and decors made by
// scripts running in a game stage, the demo's snow scene among them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/create_instructions.h"
#include "decor/core/decor_kind.h"
#include "decor/library/animation/animation.h"
#include "decor/library/effects/effect.h"
#include "decor/library/image.h"
#include "foundation/random.h"
#include "platform/headless/headless_platform.h"
#include "raster/surface.h"
#include "script/compiler/code_block.h"
#include "script/compiler/module_cache.h"
#include "tests/actions/action_test_support.h"
#include "tests/fatal_reports.h"
#include "tests/support/null_execution_context.h"
#include "tests/support/stage_runner.h"
#include "tools/effect_pictures/effect_pictures.h"

namespace {

using CLines = std::vector<std::string>;

// A compiling host that answers only its version level.
class CVersionHost : public velmora_test::CNullExecutionContext, public CVariableLookup {
 public:
  explicit CVersionHost(int mode) : m_mode(mode) {}
  CVariableLookup* GetVariableLookup() override { return this; }
  CVariable* FindVariable(const std::string&) override { return nullptr; }
  CVariable* FindGlobalVariable(const std::string&) override { return nullptr; }
  CStructDeclaration* FindStruct(const std::string&) override { return nullptr; }
  int GetCompilerMode() override { return m_mode; }

 private:
  int m_mode;
};

// The game's stages compile at 200.
class CGameStage : public CStage {
 public:
  using CStage::CStage;
  int GetCompilerMode() override { return 200; }
};

// The prototype the one Create line of "motion Main() { <line> }" builds at the version level,
// or the first box its compile shows.
struct CCompiled {
  int kind = 0;
  std::string refusal;
};

CCompiled Compile(int mode, const std::string& line) {
  static int packs = 0;
  const std::string folder = "AnimationCommands" + std::to_string(++packs);
  velmora_test::WriteScriptPack(folder, {{"Main.txt", "motion Main() { " + line + " }"}});
  CVersionHost host(mode);
  CModuleTable table;
  table.SetHost(&host);
  CCompiled compiled;
  const CLines reports = velmora_test::FatalReports([&] {
    const CCodeBlock& block =
        *table.GetModule(CFilePath(folder + "\\Main.txt"))->GetGlobalScope().GetMethod("Main");
    for (int i = 0; i < block.GetInstructionCount(); ++i) {
      const CInstructionRoot* instruction = block.GetEntry(i).GetInstruction();
      if (instruction != nullptr && instruction->GetKind() == kKindCreateDecor) {
        compiled.kind =
            static_cast<const CCreateDecorInstruction&>(*instruction).GetPrototype().GetKind();
      }
    }
  });
  if (reports != CLines{"no fatal error"}) compiled.refusal = reports.front();
  return compiled;
}

class AnimationCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::InstallHeadless();
    velmora_test::WriteScriptPack("General/Effect", MakeEffectPictures());
  }
  velmora_test::CStageTestEnvironment environment;
};

}  // namespace

// Which decor each line builds at each level, and which it refuses: CreateAnimation reads
// "script" from 500 on and "image" below; the older commands are refused from 500 on; the
// effect needs int sizes and a known effect.
TEST_F(AnimationCommandsTest, CompileByVersion) {
  struct CCase {
    int mode;
    const char* line;
    int kind;
    const char* refusal;
  };
  const CCase kCases[] = {
      {500, "CreateAnimation(name = \"a\", script = \"a.ani\", cache = false);", kDecorAnimation,
       ""},
      {500, "CreateAnimation(name = \"a\", image = \"a.png\");", 0, "Sintax Error"},
      {200, "CreateAnimation(name = \"a\", image = \"a.png\", source_w = 32);", kDecorImage, ""},
      {200, "CreateAnimation(name = \"a\", script = \"a.ani\");", 0, "Sintax Error"},
      {200, "CreateAnimation(name = \"a\", image = \"a.png\", source_x = 10%);", 0, "Sintax Error"},
      {500, "CreateAnimationEx(name = \"a\", script = \"a.ani\");", 0, "Sintax Error 20508-436"},
      {500, "CreateAnimationEx2(name = \"a\", script = \"a.ani\");", 0, "Sintax Error 20508-466"},
      {200, "CreateAnimationEx(name = \"a\", script = \"a.ani\", loop = true);", kDecorAnimation,
       ""},
      {200, "CreateAnimationEx(name = \"a\", script = \"a.ani\", interval = 12.5);",
       kDecorAnimation, ""},
      {200, "CreateAnimationEx(name = \"a\", script = \"a.ani\", interval = 0);", 0,
       "Sintax Error 20508-452"},
      {200, "CreateAnimationEx(name = \"a\", script = \"a.ani\", interval = -1.5);", 0,
       "Sintax Error 20508-452"},
      {200, "CreateAnimationEx(name = \"a\", script = \"a.ani\", interval = \"fast\");", 0,
       "Sintax Error 20508-452"},
      {200, "CreateAnimationEx2(name = \"a\", script = \"a.ani\");", kDecorAnimation, ""},
      {200, "CreateEffect(name = \"e\", w = 10, h = 10, effect = @Rain(speed = 5));", kDecorEffect,
       ""},
      {500, "CreateEffect(name = \"e\", w = 10, h = 10, effect = @Monochrome());", kDecorEffect,
       ""},
      {200, "CreateEffect(name = \"e\", w = 50%, h = 10, effect = @Snow());", 0,
       "Sintax Error 20508-497"},
      {200, "CreateEffect(name = \"e\", w = 10, effect = @Snow());", 0, "Sintax Error 20508-499"},
      {200, "CreateEffect(name = \"e\", w = 10, h = 10, effect = @Hail());", 0,
       "Sintax Error 20508-490"},
      {200, "CreateEffect(name = \"e\", w = 10, h = 10, effect = @snow());", 0,
       "Sintax Error 20508-490"},
      {200, "CreateEffect(name = \"e\", w = 10, h = 10);", 0, "Sintax Error 20508-490"},
  };
  for (const CCase& c : kCases) {
    const CCompiled compiled = Compile(c.mode, c.line);
    EXPECT_EQ(compiled.kind, c.kind) << c.mode << " " << c.line;
    // A refusal is compared as far as the case gives it; none must mean none.
    const std::string expected = c.refusal;
    EXPECT_EQ(expected.empty() ? compiled.refusal : compiled.refusal.substr(0, expected.size()),
              expected)
        << c.mode << " " << c.line;
  }
}

// In a game stage, the older CreateAnimation shows its int cell of the picture, and
// CreateAnimationEx plays a definition at its own interval.
TEST_F(AnimationCommandsTest, GameStageBuildsTheOlderForms) {
  CSurface strip;
  strip.CreateFilled(64, 16, 0xFF102030u);
  velmora_test::CStageRunner runner;
  CStage& stage = runner.Start(velmora_test::ScriptStage<CGameStage>(
      "motion Main() {\r\n"
      "  CreateAnimation(name = \"strip\", image = \"strip.bmp\", source_x = 16, source_w = 16,"
      " source_h = 16);\r\n"
      "  CreateAnimationEx(name = \"walk\", script = \"walk.ani\", interval = 50);\r\n"
      "  Enter(to = \"walk\");\r\n"
      "}",
      {{"strip.bmp", EncodeBmp24(strip)},
       {"walk.ani", "\"strip.bmp\", 0, 0\r\n#Blank 1\r\n\"strip.bmp\", 0, 0\r\n"}}));
  // 60 or 80 ms of visible time, whichever frame the decor is first shown in: the blank frame.
  runner.RunFrames(20, 4);
  // Frames are selected as the stage prepares its drawing.
  CSurface screen;
  screen.CreateFilled(800, 600, 0xFF000000u);
  runner.DrawFrame(screen);
  CDecor* root = stage.GetRootDecor();
  auto& image = static_cast<CImage&>(*root->GetChild("strip"));
  EXPECT_EQ(image.GetCell(), CIntRect(16, 0, 32, 16));
  auto& walk = static_cast<CAnimationEx&>(*root->GetChild("walk"));
  EXPECT_EQ(walk.GetInterval(), 50.0);
  EXPECT_EQ(walk.GetShownFrame(), 1) << walk.GetElapsed();
  EXPECT_EQ(walk.GetSurface(), nullptr);
  runner.manager.Shutdown();
}

// The demo's snow scene, run in a game stage: the night picture with white flakes over it after
// a second.
TEST_F(AnimationCommandsTest, DemoSnowScene) {
  CSurface night;
  night.CreateFilled(800, 600, 0xFF101830u);
  CrtSrand(1);
  velmora_test::CStageRunner runner;
  CStage& stage = runner.Start(velmora_test::ScriptStage<CGameStage>(
      velmora_test::PackedDemoScene("snow.txt"), {{"Night.bmp", EncodeBmp24(night)}}));
  runner.RunFrames(20, 50);
  auto& snow = static_cast<CEffect&>(*stage.GetRootDecor()->GetChild("Snow"));
  ASSERT_NE(snow.GetWorker(), nullptr);
  EXPECT_EQ(snow.GetEffectCode(), 1);
  CSurface screen;
  screen.CreateFilled(800, 600, 0xFF000000u);
  runner.DrawFrame(screen);
  int night_pixels = 0;
  int flake_pixels = 0;
  for (int y = 0; y < 600; y += 2) {
    for (int x = 0; x < 800; x += 2) {
      const std::uint32_t pixel = screen.GetPixel(x, y) & 0xFFFFFF;
      night_pixels += pixel == 0x101830;
      flake_pixels += (pixel & 0xFF) > 0x80;
    }
  }
  EXPECT_GT(night_pixels, 100000);
  EXPECT_GT(flake_pixels, 20);
  runner.manager.Shutdown();
}
