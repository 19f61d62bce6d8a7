// The effect decor and its workers: the eight particle effects against golden pictures after one
// second on a fixed seed, their fixed steps and sizes, the fall's sheet and timing, the rain's
// speeds and alphas, the pixel filters and noise, the warp scenes' clock, and the refusals.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "decor/core/node.h"
#include "decor/library/effects/effect.h"
#include "decor/library/effects/effect_worker.h"
#include "decor/library/effects/fall_effect.h"
#include "decor/library/effects/filter_effects.h"
#include "decor/library/effects/rain_effects.h"
#include "decor/library/effects/swarm_effects.h"
#include "decor/library/effects/warp_scene_effects.h"
#include "foundation/math2d.h"
#include "foundation/random.h"
#include "platform/headless/headless_platform.h"
#include "raster/blit_kernels.h"
#include "raster/surface.h"
#include "tests/fatal_reports.h"
#include "tests/support/golden_pictures.h"
#include "tests/support/script_packs.h"
#include "tools/effect_pictures/effect_pictures.h"

namespace {

using CLines = std::vector<std::string>;

// A 256 x 64 sheet of 4 x 2 frames of 64 x 32, frame (c, r) a disc of its own colour.
std::string FallSheet() {
  CSurface sheet;
  sheet.CreateFilled(256, 64, 0xFF000000u);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 256; ++x) {
      const int dx = x % 64 - 32;
      const int dy = y % 32 - 16;
      if (dx * dx + dy * dy * 4 > 900) continue;
      const std::uint32_t colour =
          0xFF000000u | (60u * (x / 64 + 1)) << 16 | (120u * (y / 32 + 1)) << 8 | 0x40u;
      sheet.GetRow(y)[x] = colour;
    }
  }
  return EncodeBmp24(sheet);
}

CCommandValue Command(const std::string& name) { return CCommandValue(name); }

CCommandValue FallCommand(int w, int h, int interval = 100) {
  CCommandValue fall("Fall");
  fall.AddStringParam("image", "Sprites\\sheet.bmp");
  fall.AddIntParam("w", w);
  fall.AddIntParam("h", h);
  fall.AddIntParam("interval", interval);
  return fall;
}

CTransform2D Placed(double x, double y, double opacity = 1.0) {
  CTransformSource source(x, y, opacity, 1.0, 1.0, 0.0);
  CTransform2D out;
  source.GetTransform(out);
  return out;
}

class EffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::InstallHeadless();
    velmora_test::WriteScriptPack("General/Effect", MakeEffectPictures());
    velmora_test::WriteScriptPack("Sprites", {{"sheet.bmp", FallSheet()}});
    root.Start();
    root.Appear();
  }
  void TearDown() override {
    root.RemoveAllChildren();
    root.PurgeRemovedChildren();
  }

  // A started, shown effect of W x H under the root.
  CEffect& Add(const CCommandValue& effect, int width, int height, double x = 0, double y = 0) {
    auto* decor = new CEffect(0, 0, 0, width, height, effect, velmora_test::ScriptPackFolder());
    root.AddChild("e" + std::to_string(++m_decors), decor);
    decor->SetPosition(x, y);
    decor->Start();
    decor->Appear();
    return *decor;
  }

  // Frames of ms each, as the stage runs them.
  void Run(unsigned ms, int count = 1) {
    for (int i = 0; i < count; ++i) {
      root.Tick(ms);
      root.PropagateTransform(CTransform2D());
    }
  }

  struct CGoldenCase {
    const char* golden;
    CCommandValue effect;
  };
  // The effect over 800 x 600, seeded with 1 and run for frames of 20 ms, drawn onto black
  // against its golden picture.
  void ExpectGolden(const CGoldenCase& c, int frames) {
    CrtSrand(1);
    CEffect& effect = Add(c.effect, 800, 600);
    Run(20, frames);
    CSurface screen;
    screen.CreateFilled(800, 600, 0xFF000000u);
    effect.DrawSelf(screen, CTransform2D(), nullptr);
    EXPECT_EQ(velmora_test::CompareWithGolden(
                  screen, std::string("decor/library/goldens/effect_") + c.golden + ".png"),
              "")
        << c.golden;
    effect.SetVisible(false, false);
  }

  CNode root{0, 0, 0};

 private:
  int m_decors = 0;
};

template <class Worker>
Worker& WorkerOf(CEffect& effect) {
  return static_cast<Worker&>(*effect.GetWorker());
}

}  // namespace

// Each particle effect over 800 x 600, seeded with 1 and run for one second in frames of 20 ms,
// draws its golden picture onto black. The bubbles start below the area and are still there
// after one second (their goldens are black).
TEST_F(EffectTest, ParticleGoldens) {
  CCommandValue fall = FallCommand(64, 32);
  fall.AddIntParam("nums", 64);
  fall.AddStringParam("blend", "Add");
  const CGoldenCase kCases[] = {
      {"bubble", Command("Bubble")},
      {"float_bubble", Command("FloatBubble")},
      {"swarm_bubble", Command("SwarmBubble")},
      {"snow", Command("Snow")},
      {"slow_snow", Command("SlowSnow")},
      {"fall", fall},
      {"rain", Command("Rain")},
      {"look_up_rain", Command("LookUpRain")},
  };
  for (const CGoldenCase& c : kCases) ExpectGolden(c, 50);
}

// After eight seconds the bubbles have risen into the area.
TEST_F(EffectTest, RisenBubbleGoldens) {
  const CGoldenCase kCases[] = {
      {"bubble_8s", Command("Bubble")},
      {"float_bubble_8s", Command("FloatBubble")},
  };
  for (const CGoldenCase& c : kCases) ExpectGolden(c, 400);
}

// The swarms move in fixed steps: a 40 ms frame moves a flake twice and keeps 8 ms, the next 8 ms
// frame moves it once more. A bubble's speed falls by lift / 4 units a step.
TEST_F(EffectTest, SwarmSteps) {
  CrtSrand(1);
  CSnowWorker snow(800, 600);
  snow.Start();
  ASSERT_EQ(snow.GetParticles().size(), 128u);
  CSwarmParticle& flake = snow.Particles().front();
  flake.x = 100 * 256;
  flake.y = 0;
  flake.vx = 0;
  snow.AddTime(40);
  EXPECT_EQ(snow.GetAccumulator(), 8u);
  EXPECT_EQ(flake.y, 2 * flake.vy);
  snow.AddTime(8);
  EXPECT_EQ(snow.GetAccumulator(), 0u);
  EXPECT_EQ(flake.y, 3 * flake.vy);
  for (const CSwarmParticle& each : snow.GetParticles()) EXPECT_EQ(each.vy, each.size * 64);

  CBubbleWorker bubbles(800, 600);
  bubbles.Start();
  CSwarmParticle& bubble = bubbles.Particles().front();
  for (int lift : {4, 13, 16}) {
    bubble.lift = lift;
    bubble.vy = 0;
    bubble.y = 1000 * 256;
    bubbles.AddTime(16);
    EXPECT_EQ(bubble.vy, -(lift / 4)) << lift;
  }
}

// A flake of size 4 falls 256 units (one pixel) a step and is drawn at a quarter of the picture's
// 32 x 32: 8 pixels across.
TEST_F(EffectTest, SnowFlakeOfSizeFour) {
  CSnowWorker snow(800, 600);
  snow.Start();
  CSwarmParticle flake;
  flake.size = 4;
  flake.vy = 4 * 64;
  flake.x = 100 * 256;
  flake.y = 100 * 256;
  snow.Particles().assign(1, flake);
  snow.AddTime(16);
  EXPECT_EQ(snow.GetParticles().front().y, 101 * 256);
  CSurface screen;
  screen.CreateFilled(200, 200, 0xFF000000u);
  snow.Draw(CTransform2D(), screen, screen.GetBounds());
  int lit = 0;
  for (int x = 90; x < 120; ++x) lit += (screen.GetPixel(x, 105) & 0xFFFFFF) != 0;
  EXPECT_EQ(screen.GetPixel(99, 105) & 0xFFFFFF, 0u);
  EXPECT_LE(lit, 8);
  EXPECT_GE(lit, 6);
}

// Sizes come from 12 - ln r; r = 0 gives 0 without an infinity. Areas too small for the start
// positions get no particles, and a worker whose picture is missing none either.
TEST_F(EffectTest, SwarmSizesAndSmallAreas) {
  EXPECT_EQ(SwarmSizeDraw(0), 0);
  EXPECT_EQ(SwarmSizeDraw(1), 12);
  EXPECT_EQ(SwarmSizeDraw(32767), 1);
  const struct {
    int w, h;
    size_t count;
  } kSwarmAreas[] = {{3, 100, 0}, {100, 3, 0}, {4, 4, 16}};
  for (const auto& area : kSwarmAreas) {
    CSwarmBubbleWorker lights(area.w, area.h);
    lights.Start();
    EXPECT_EQ(lights.GetParticles().size(), area.count) << area.w << "x" << area.h;
  }
  CSnowWorker none(0, 600);
  none.Start();
  EXPECT_TRUE(none.GetParticles().empty());
  CBubbleWorker one(1, 1);
  one.Start();
  EXPECT_EQ(one.GetParticles().size(), 64u);
  CFloatBubbleWorker flat(10, 0);
  flat.Start();
  EXPECT_TRUE(flat.GetParticles().empty());
}

// The sheet of 256 x 64 in frames of 64 x 32 has 4 columns and 2 rows, shown 0, 1, 2, 3, 0 every
// 100 ms. A particle of size 4 at speed 100 falls 100 px/s and lives (H + 100) / 100 s; one of
// size 8 twice as fast, half as long; one that never arrives lives the largest int.
TEST_F(EffectTest, FallSheetAndTiming) {
  CFallWorker fall(800, 600, FallCommand(64, 32), velmora_test::ScriptPackFolder());
  fall.Start();
  EXPECT_EQ(fall.GetColumns(), 4);
  EXPECT_EQ(fall.GetRows(), 2);
  ASSERT_EQ(fall.GetParticles().size(), 128u);
  CFallParticle& particle = fall.Particles().front();
  particle.frameTime = 0;
  particle.age = 0;
  particle.lifetime = INT_MAX;
  for (int expected : {0, 1, 2, 3, 0}) {
    EXPECT_EQ(fall.ColumnOf(particle), expected);
    fall.AddTime(100);
    fall.Update();
  }
  EXPECT_EQ(fall.LifetimeOf(4), 7000);
  EXPECT_EQ(fall.LifetimeOf(8), 3500);

  CCommandValue still = FallCommand(64, 32);
  still.AddIntParam("speed", 0);
  EXPECT_EQ(CFallWorker(800, 600, still, "").LifetimeOf(4), INT_MAX);
  CCommandValue upwards = FallCommand(64, 32);
  upwards.AddIntParam("speed", -100);
  upwards.AddIntParam("accel", -100);
  EXPECT_EQ(CFallWorker(800, 600, upwards, "").LifetimeOf(4), INT_MAX);
}

// A particle of size 4 (weight 1) falls 100 pixels in a second: drawn alone, its sprite's top
// moves from y0 + 50 to y0 + 150 between 0.5 s and 1.5 s of its fall.
TEST_F(EffectTest, FallParticlePosition) {
  CCommandValue command = FallCommand(64, 32);
  command.AddIntParam("spread", 0);
  CFallWorker fall(800, 600, command, velmora_test::ScriptPackFolder());
  fall.Start();
  CFallParticle particle = fall.GetParticles().front();
  particle.size = 8;  // drawn at the sheet's size
  particle.weight = 1.0;
  particle.x0 = 100;
  particle.age = 500;
  particle.frameTime = 0;
  particle.row = 0;
  particle.lifetime = 7000;
  fall.Particles().assign(1, particle);
  auto topRow = [&fall]() {
    CSurface screen;
    screen.CreateFilled(800, 600, 0xFF000000u);
    fall.Draw(CTransform2D(), screen, screen.GetBounds());
    for (int y = 0; y < 600; ++y)
      if ((screen.GetPixel(132, y) & 0xFFFFFF) != 0) return y;
    return -1;
  };
  const int first = topRow();
  fall.AddTime(1000);
  fall.Update();
  EXPECT_EQ(topRow() - first, 100);
}

// "w", "h" and "interval" of 0 or less, a sampling other than the two words (letter case counts)
// and an unknown blend mode are refused before the worker is built.
TEST_F(EffectTest, FallRefusals) {
  struct CCase {
    int w, h, interval;
    const char* sampling;
    const char* blend;
    const char* report;
  };
  constexpr CCase kCases[] = {
      {0, 32, 100, "Nearest", "Normal", "Internal Error 20722-64"},
      {64, -1, 100, "Nearest", "Normal", "Internal Error 20722-64"},
      {64, 32, 0, "Nearest", "Normal", "Internal Error 20722-64"},
      {64, 32, 100, "Bielinear", "Normal", "Internal Error 20722-60"},
      {64, 32, 100, "nearest", "Normal", "Internal Error 20722-60"},
      {64, 32, 100, "BieLinear", "Normall", "Internal Error 20722-62"},
  };
  for (const CCase& c : kCases) {
    CCommandValue command = FallCommand(c.w, c.h, c.interval);
    command.AddStringParam("sampling", c.sampling);
    command.AddStringParam("blend", c.blend);
    EXPECT_EQ(velmora_test::FatalReports([&] { CFallWorker(800, 600, command, ""); }),
              CLines{c.report})
        << c.sampling << " " << c.blend;
  }
  EXPECT_EQ(velmora_test::FatalReports([&] { CFallWorker(800, 600, Command("Fall"), ""); }),
            CLines{"Internal Error 20722-64"});
  CCommandValue wrongKind = FallCommand(64, 32);
  wrongKind.AddStringParam("nums", "many");
  EXPECT_EQ(velmora_test::FatalReports([&] { CFallWorker(800, 600, wrongKind, ""); })
                .front()
                .substr(0, 12),
            "Sintax Error");
}

// Rain drops by size: size 12 falls 120 px a step at alpha 255, size 1 falls 10 at alpha 52,
// starting at -150 and living 1280 ms over 600 pixels; half opacity halves the alpha. Look-up
// rain is dark at its centre and c = 70 at 100 pixels from it.
TEST_F(EffectTest, RainSpeedsAndAlphas) {
  CRainWorker rain(800, 600);
  const CRainDrop big = rain.DropOfSize(12);
  EXPECT_EQ(big.speed, 120);
  EXPECT_EQ(CRainWorker::AlphaOf(big.speed, 1.0), 255);
  const CRainDrop small = rain.DropOfSize(1);
  EXPECT_EQ(small.speed, 10);
  EXPECT_EQ(small.y0, -150);
  EXPECT_EQ(small.lifetime, 1280);
  EXPECT_EQ(CRainWorker::AlphaOf(small.speed, 1.0), 52);
  EXPECT_EQ(CRainWorker::AlphaOf(small.speed, 0.5), 26);
  EXPECT_EQ(CRainWorker::AlphaOf(big.speed, 0.5), 136);

  CLookUpRainWorker up(800, 600);
  EXPECT_EQ(up.BrightnessAt(400, 300), 0);
  EXPECT_EQ(up.BrightnessAt(500, 300), 70);
  EXPECT_EQ(up.BrightnessAt(400, 200), 70);
  EXPECT_EQ(up.BrightnessAt(0, 0), 255);
  CrtSrand(1);
  up.Start();
  EXPECT_EQ(up.GetStreaks().size(), 400u);
}

// The filters rewrite the pixels below them: grey by luma with alpha 0, the top 3 bits of each
// colour, inversion (twice restores), and the raster lines by the target's row.
TEST_F(EffectTest, FilterPixels) {
  struct CCase {
    const char* effect;
    std::uint32_t before;
    std::uint32_t after;
  };
  constexpr CCase kCases[] = {
      {"Monochrome", 0xFFFF0000u, 0x004C4C4Cu}, {"Monochrome", 0xFF00FF00u, 0x00969696u},
      {"Monochrome", 0xFF0000FFu, 0x001B1B1Bu}, {"Posterization", 0xFFFF807Fu, 0xFFE08060u},
      {"Negative", 0x80FF4000u, 0x7F00BFFFu},
  };
  for (const CCase& c : kCases) {
    CEffect& effect = Add(Command(c.effect), 4, 4, 1, 1);
    CSurface screen;
    screen.CreateFilled(8, 8, c.before);
    effect.DrawSelf(screen, CTransform2D(), nullptr);
    EXPECT_EQ(screen.GetPixel(2, 2), c.after) << c.effect;
    EXPECT_EQ(screen.GetPixel(0, 0), c.before) << c.effect;
    EXPECT_EQ(screen.GetPixel(5, 5), c.before) << c.effect;
    effect.SetVisible(false, false);
  }
  CEffect& negative = Add(Command("Negative"), 8, 8);
  CSurface screen;
  screen.CreateFilled(8, 8, 0x12345678u);
  negative.DrawSelf(screen, CTransform2D(), nullptr);
  negative.DrawSelf(screen, CTransform2D(), nullptr);
  EXPECT_EQ(screen.GetPixel(7, 7), 0x12345678u);

  CEffect& raster = Add(Command("TVRaster"), 4, 6, 2, 1);
  screen.CreateFilled(8, 8, 0xFFFFFFFFu);
  raster.DrawSelf(screen, CTransform2D(), nullptr);
  constexpr std::uint32_t kRows[] = {0xFFFFFFFFu, 0x0000FF00u, 0x000000FFu, 0x00FF0000u,
                                     0x0000FF00u, 0x000000FFu, 0x00FF0000u, 0xFFFFFFFFu};
  for (int y = 0; y < 8; ++y) EXPECT_EQ(screen.GetPixel(3, y), kRows[y]) << y;
  EXPECT_EQ(screen.GetPixel(1, 3), 0xFFFFFFFFu);
  EXPECT_FALSE(raster.GetWorker()->NeedsRedraw());
}

// A filter whose rectangle reaches past the target, drawn without a clip, changes only the
// target's own pixels (the sanitizer build checks that nothing is written outside).
TEST_F(EffectTest, FiltersStayInsideTheTarget) {
  for (const char* name :
       {"Negative", "Monochrome", "Posterization", "TVRaster", "LightNoise", "DarkNoise"}) {
    CEffect& effect = Add(Command(name), 40, 40, -10, -10);
    CSurface screen;
    screen.CreateFilled(20, 20, 0xFF8F8F8Fu);
    effect.DrawSelf(screen, CTransform2D(), nullptr);
    effect.DrawSelf(screen, Placed(0, 25), nullptr);
    if (!effect.GetWorker()->NeedsRedraw()) {
      EXPECT_NE(screen.GetPixel(19, 5), 0xFF8F8F8Fu) << name;
    }
    effect.SetVisible(false, false);
  }
}

// Noise tiles of 64 x 64 cover the box from its corner, a new tile every 100 ms; the light one
// adds, the dark one subtracts at the decor's opacity (50 % gives 127).
TEST_F(EffectTest, NoiseTiles) {
  CSurface noise;
  ASSERT_EQ(noise.LoadFile(EffectPicturePath("Noise.bmp")), 0);
  CEffect& light = Add(Command("LightNoise"), 100, 100, 10, 20);
  Run(350);
  EXPECT_EQ(WorkerOf<CNoiseWorker>(light).GetTile(), 3);
  CSurface screen;
  screen.CreateFilled(200, 200, 0xFF000000u);
  light.DrawSelf(screen, CTransform2D(), nullptr);
  // Tile 3 at the box's corner and again 64 pixels to the right, cut at the box.
  EXPECT_EQ(screen.GetPixel(10 + 5, 20 + 7) & 0xFFFFFF, noise.GetPixel(192 + 5, 7) & 0xFFFFFF);
  EXPECT_EQ(screen.GetPixel(74 + 5, 84 + 7) & 0xFFFFFF, noise.GetPixel(192 + 5, 7) & 0xFFFFFF);
  EXPECT_EQ(screen.GetPixel(110, 120), 0xFF000000u);

  CEffect& dark = Add(Command("DarkNoise"), 100, 100);
  screen.CreateFilled(200, 200, 0xFFFFFFFFu);
  CSurface expected;
  expected.CreateFilled(200, 200, 0xFFFFFFFFu);
  dark.DrawSelf(screen, Placed(0, 0, 0.5), nullptr);
  const CIntRect first(0, 0, 64, 64);
  const CIntRect cut(0, 0, 100, 100);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) BlitSubOpacity(expected, 64 * i, 64 * j, noise, &first, 127, &cut);
  EXPECT_EQ(velmora_test::PictureDifference(screen, expected), "");
}

// A warp scene's clock runs in hundredths of a second while the decor is visible; hidden, it
// freezes, and so do the particles.
TEST_F(EffectTest, HiddenEffectsFreeze) {
  CEffect& tunnel = Add(Command("Tunnel"), 320, 240);
  Run(100, 25);
  EXPECT_EQ(WorkerOf<CTunnelWorker>(tunnel).GetSceneTime(), 250);
  tunnel.SetVisible(false, false);
  Run(100, 10);
  EXPECT_EQ(WorkerOf<CTunnelWorker>(tunnel).GetSceneTime(), 250);

  CrtSrand(1);
  CEffect& snow = Add(Command("Snow"), 800, 600);
  Run(16);
  const int y = WorkerOf<CSnowWorker>(snow).GetParticles().front().y;
  snow.SetVisible(false, false);
  Run(16, 10);
  EXPECT_EQ(WorkerOf<CSnowWorker>(snow).GetParticles().front().y, y);
  snow.SetVisible(true, false);
  Run(16);
  EXPECT_NE(WorkerOf<CSnowWorker>(snow).GetParticles().front().y, y);
}

// The decor: its code from the name (exact), its size and bounds, a hit anywhere in its
// rectangle, a clone without worker, and an unknown name refused at start.
TEST_F(EffectTest, DecorBasics) {
  struct CName {
    const char* name;
    int code;
  };
  constexpr CName kNames[] = {{"Snow", 1},
                              {"SlowSnow", 2},
                              {"Rain", 3},
                              {"LookUpRain", 4},
                              {"Bubble", 5},
                              {"Fall", 6},
                              {"FloatBubble", 7},
                              {"SwarmBubble", 8},
                              {"Landscape", 10},
                              {"Tunnel", 11},
                              {"Sphere", 12},
                              {"TVRaster", 13},
                              {"Posterization", 14},
                              {"Negative", 15},
                              {"Monochrome", 16},
                              {"LightNoise", 17},
                              {"DarkNoise", 18},
                              {"snow", 0},
                              {"", 0}};
  for (const CName& name : kNames) EXPECT_EQ(EffectCodeFromName(name.name), name.code) << name.name;

  CCommandValue rain("Rain");
  rain.AddIntParam("w", 5);
  CEffect& effect = Add(rain, 120, 80, 10, 10);
  EXPECT_EQ(effect.GetKind(), 2004);
  EXPECT_EQ(effect.GetEffectCode(), 3);
  EXPECT_NE(dynamic_cast<CRainWorker*>(effect.GetWorker()), nullptr);
  CIntRect bounds;
  effect.GetDrawBounds(bounds);
  EXPECT_EQ(bounds, CIntRect(0, 0, 120, 80));
  EXPECT_TRUE(effect.HitTestSelf(10.0, 10.0, CTransform2D(), false));
  EXPECT_TRUE(effect.HitTestSelf(129.5, 89.5, CTransform2D(), false));
  EXPECT_FALSE(effect.HitTestSelf(130.0, 50.0, CTransform2D(), false));
  std::unique_ptr<CDecor> clone(effect.Clone());
  EXPECT_EQ(static_cast<CEffect&>(*clone).GetWorker(), nullptr);
  effect.ReleaseActions();
  EXPECT_EQ(effect.GetWorker(), nullptr);

  CEffect unknown(0, 0, 0, 10, 10, Command("Hail"), "");
  EXPECT_EQ(velmora_test::FatalReports([&] { unknown.Start(); }),
            CLines{"Internal Error 20720-60"});
}
