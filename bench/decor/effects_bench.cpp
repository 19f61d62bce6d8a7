// The screen effects per frame at 800 x 600: the Fall effect with 2,000 particles of 32 x 32
// frames (sizes 1 to 12), advanced and drawn each frame, beside pixman compositing the same
// 2,000 scaled sprites with the same (nearest) filter; then every effect's milliseconds per
// frame in one table. The effect pictures are drawn in code and packed as the game ships them.

#include <pixman.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "decor/library/effects/effect.h"
#include "decor/library/effects/effect_worker.h"
#include "decor/library/effects/fall_effect.h"
#include "foundation/math2d.h"
#include "foundation/random.h"
#include "platform/headless/headless_platform.h"
#include "raster/surface.h"
#include "tests/support/script_packs.h"
#include "tools/effect_pictures/effect_pictures.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kParticles = 2000;
constexpr int kFrame = 32;
constexpr unsigned kFrameMs = 16;

// A 128 x 64 sheet of 4 x 2 frames of 32 x 32, each a disc of its own colour on grey.
std::string Sheet() {
  CSurface sheet;
  sheet.CreateFilled(128, 64, 0xFF404040u);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) {
      const int dx = x % kFrame - 16;
      const int dy = y % kFrame - 16;
      if (dx * dx + dy * dy < 196) sheet.GetRow(y)[x] = 0xFF000000u | (x * 2) << 16 | (y * 4) << 8;
    }
  return EncodeBmp24(sheet);
}

CCommandValue FallCommand() {
  CCommandValue fall("Fall");
  fall.AddStringParam("image", "Bench\\sheet.bmp");
  fall.AddIntParam("w", kFrame);
  fall.AddIntParam("h", kFrame);
  fall.AddIntParam("nums", kParticles);
  return fall;
}

std::unique_ptr<CEffectWorker> StartedWorker(const CCommandValue& effect) {
  CrtSrand(1);
  std::unique_ptr<CEffectWorker> worker =
      MakeEffectWorker(EffectCodeFromName(effect.GetName()), kWidth, kHeight, effect,
                       velmora_test::ScriptPackFolder());
  worker->Start();
  return worker;
}

// One frame of the effect: its time, its update, its drawing over the screen.
void EffectFrame(benchmark::State& state, const CCommandValue* effect) {
  std::unique_ptr<CEffectWorker> worker = StartedWorker(*effect);
  CSurface screen;
  screen.CreateFilled(kWidth, kHeight, 0xFF305070u);
  const CIntRect all(0, 0, kWidth, kHeight);
  for (auto _ : state) {
    worker->AddTime(kFrameMs);
    worker->Update();
    worker->Draw(CTransform2D(), screen, all);
    benchmark::DoNotOptimize(screen.GetPixels());
  }
}

// The sprites the Fall worker draws in its first frame, composited by pixman: each frame of the
// sheet scaled by size / 8 about its corner, nearest sampling, over the screen.
void PixmanSprites(benchmark::State& state) {
  const CCommandValue effect = FallCommand();
  std::unique_ptr<CEffectWorker> worker = StartedWorker(effect);
  const auto& fall = static_cast<CFallWorker&>(*worker);
  CSurface sheet;
  sheet.LoadFile(CFilePath(velmora_test::ScriptPackFolder() + "Bench\\sheet.bmp"));
  CSurface screen;
  screen.CreateFilled(kWidth, kHeight, 0xFF305070u);
  pixman_image_t* source = pixman_image_create_bits(
      PIXMAN_x8r8g8b8, sheet.GetWidth(), sheet.GetHeight(), sheet.GetPixels(), sheet.GetPitch());
  pixman_image_t* target = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight,
                                                    screen.GetPixels(), screen.GetPitch());
  pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, nullptr, 0);
  struct SSprite {
    pixman_transform_t transform;
    int sourceX, sourceY, x, y, side;
  };
  std::vector<SSprite> sprites;
  for (const CFallParticle& p : fall.GetParticles()) {
    const double scale = p.size * 0.125;
    const double t = p.age * 0.001;
    SSprite sprite;
    pixman_transform_init_scale(&sprite.transform, pixman_double_to_fixed(1.0 / scale),
                                pixman_double_to_fixed(1.0 / scale));
    const int column = fall.ColumnOf(p);
    sprite.sourceX = static_cast<int>(column * kFrame * scale);
    sprite.sourceY = static_cast<int>(p.row * kFrame * scale);
    sprite.x = static_cast<int>(p.x0 + t * p.drift * p.weight);
    sprite.y = static_cast<int>(p.y0 + t * p.weight * 100);
    sprite.side = static_cast<int>(kFrame * scale);
    sprites.push_back(sprite);
  }
  for (auto _ : state) {
    for (SSprite& sprite : sprites) {
      pixman_image_set_transform(source, &sprite.transform);
      pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, sprite.sourceX,
                               sprite.sourceY, 0, 0, sprite.x, sprite.y, sprite.side, sprite.side);
    }
    benchmark::DoNotOptimize(screen.GetPixels());
  }
  pixman_image_unref(source);
  pixman_image_unref(target);
}

struct SEffectRow {
  const char* name;
  CCommandValue effect;
};

std::vector<SEffectRow>& EffectRows() {
  static std::vector<SEffectRow> rows = [] {
    std::vector<SEffectRow> made;
    for (const char* name :
         {"Snow", "SlowSnow", "Rain", "LookUpRain", "Bubble", "FloatBubble", "SwarmBubble",
          "Landscape", "Tunnel", "Sphere", "TVRaster", "Posterization", "Negative", "Monochrome",
          "LightNoise", "DarkNoise"}) {
      made.push_back({name, CCommandValue(name)});
    }
    made.push_back({"Fall", FallCommand()});
    return made;
  }();
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  platform::headless::InstallHeadless();
  velmora_test::WriteScriptPack("General/Effect", MakeEffectPictures());
  velmora_test::WriteScriptPack("Bench", {{"sheet.bmp", Sheet()}});
  for (SEffectRow& row : EffectRows()) {
    benchmark::RegisterBenchmark((std::string("Effect/") + row.name).c_str(), EffectFrame,
                                 &row.effect)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("PixmanSprites", PixmanSprites)->Unit(benchmark::kMillisecond);
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf(
      "\nFall, 2,000 sprites of 32 x 32 at sizes 1 to 12 over 800 x 600, per frame\n"
      "(ours also advances the particles):\n");
  PrintComparisonTable(reporter, {{"Fall 2000", "Effect/Fall", "PixmanSprites"}}, "pixman", 1e6,
                       "milliseconds");
  std::printf("\nEvery effect over 800 x 600, one 16 ms frame (time, update, draw):\n");
  for (const SEffectRow& row : EffectRows()) {
    const double ns = reporter.Nanoseconds(std::string("Effect/") + row.name);
    if (ns > 0) std::printf("%-16s %10.3f ms\n", row.name, ns / 1e6);
  }
  benchmark::Shutdown();
  return 0;
}
