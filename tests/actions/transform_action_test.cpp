// The Transform effect on a picture decor: what it draws at its values, when it stays and when
// it leaves, how often it asks for a redraw, what the Transform command refuses, and the demo's
// Transform scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "actions/transform_action.h"
#include "platform/headless/headless_platform.h"
#include "raster/draw_image.h"
#include "raster/surface.h"
#include "raster/transition_renderer.h"
#include "script/compiler/code_block.h"
#include "tests/actions/effect_command_refusals.h"
#include "tests/decor/core/decor_test_support.h"
#include "tests/decor/library/control_scenes.h"
#include "tests/support/script_packs.h"
#include "tests/support/stage_runner.h"
#include "tools/effect_pictures/effect_pictures.h"

namespace {

using decor_test::AddShown;
using decor_test::CFakeContext;
using decor_test::CTestPicture;

constexpr int kSide = 16;
constexpr std::uint32_t kSentinel = 0xFF123456u;
const CTransform2D kIdentity;

// A picture whose every pixel differs, so that a pixel drawn from the wrong place shows.
std::unique_ptr<CSurface> MakePattern() {
  auto surface = std::make_unique<CSurface>();
  surface->Create(kSide, kSide);
  std::uint32_t* pixels = surface->GetPixels();
  for (int i = 0; i < kSide * kSide; ++i)
    pixels[i] = 0xFF000000u | (static_cast<unsigned>(i) * 977u);
  return surface;
}

std::unique_ptr<CSurface> MakeTarget() {
  auto surface = std::make_unique<CSurface>();
  surface->Create(kSide, kSide);
  std::fill(surface->GetPixels(), surface->GetPixels() + kSide * kSide, kSentinel);
  return surface;
}

std::vector<std::uint32_t> PixelsOf(const CSurface& surface) {
  return {surface.GetPixels(), surface.GetPixels() + kSide * kSide};
}

// A shown picture of the pattern under a shown root, in a context that records ended channels.
struct CScene {
  CScene() {
    root.Start();
    root.Appear();
    picture = AddShown(root, "picture", new CTestPicture(0, 0, 0, pattern.get()));
    picture->SetContext(&context);
  }
  // One frame: the tick, then the picture drawn onto a fresh target.
  std::vector<std::uint32_t> Frame(unsigned elapsedMs) {
    root.EndFrame();
    root.Tick(elapsedMs);
    auto target = MakeTarget();
    picture->Draw(*target, kIdentity, nullptr);
    return PixelsOf(*target);
  }
  std::vector<std::uint32_t> Plain() const {
    auto target = MakeTarget();
    DrawImage(*target, *pattern, kIdentity, nullptr, nullptr, 1, false, false, false, kNoTint);
    return PixelsOf(*target);
  }

  std::unique_ptr<CSurface> pattern = MakePattern();
  CFakeContext context;
  CNode root{0, 0, 0};
  CTestPicture* picture = nullptr;
};

}  // namespace

// Held at one half with no time, "LinearDown" draws the lower half of the picture, and stays
// on the decor because its value is not 0.
TEST(TransformAction, HeldHalfWayStaysAttached) {
  CScene scene;
  CTransformAction half(0, "LinearDown", 0.5, 0.5, nullptr);
  scene.picture->RunAction(half);
  const std::vector<std::uint32_t> plain = scene.Plain();
  for (int frame = 0; frame < 3; ++frame) {
    const std::vector<std::uint32_t> drawn = scene.Frame(16);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * kSide + x);
        EXPECT_EQ(drawn[i], y < kSide / 2 ? kSentinel : plain[i])
            << "frame " << frame << " at " << x << "," << y;
      }
    }
  }
  EXPECT_FALSE(scene.picture->IsActionRunning(kChannelEffect));
  EXPECT_TRUE(scene.context.endedChannels.empty());
}

// Played backwards over 500 ms the effect reveals the picture and leaves at exactly 500 ms,
// telling waits on the Effect channel.
TEST(TransformAction, BackwardsRevealsAndDetaches) {
  CScene scene;
  CTransformAction reveal(500, "LinearDown", 1.0, 0.0, nullptr);
  scene.picture->RunAction(reveal);
  EXPECT_EQ(scene.Frame(0), std::vector<std::uint32_t>(kSide * kSide, kSentinel));
  scene.Frame(499);
  EXPECT_TRUE(scene.picture->IsActionRunning(kChannelEffect));
  EXPECT_EQ(scene.picture->GetRestActionTime(kChannelEffect), 1u);
  EXPECT_TRUE(scene.context.endedChannels.empty());
  EXPECT_EQ(scene.Frame(1), scene.Plain());
  EXPECT_EQ(scene.context.endedChannels, std::vector<int>{kChannelEffect});
  EXPECT_FALSE(scene.picture->IsActionRunning(kChannelEffect));
}

// The shaking effects ask for a redraw every frame while their value is not 0, after their
// time too; the others only when the value changes.
TEST(TransformAction, RedrawWhileTheValueHolds) {
  struct CCase {
    const char* effect;
    ETransformRedraw mode;
    bool dirtyAfterTime;
  };
  const CCase kCases[] = {
      {"ShakeRect", ETransformRedraw::NotZero, true},
      {"ShakeHLine", ETransformRedraw::NotZero, true},
      {"DitherRandom", ETransformRedraw::Between, false},
      {"BlindDown", ETransformRedraw::Never, false},
  };
  for (const CCase& c : kCases) {
    CScene scene;
    CTransformAction effect(100, c.effect, 0.0, 1.0, nullptr);
    scene.picture->RunAction(effect);
    for (int frame = 0; frame < 4; ++frame) {
      scene.Frame(25);
      EXPECT_TRUE(scene.picture->IsDirty()) << c.effect << " frame " << frame;
    }
    for (int frame = 0; frame < 3; ++frame) {
      scene.Frame(25);
      if (frame == 0) continue;  // the value reached 1 on the first of these frames
      EXPECT_EQ(scene.picture->IsDirty(), c.dirtyAfterTime) << c.effect << " after " << frame;
    }
  }
  // A held value between the ends redraws the random patterns each frame.
  CScene scene;
  CTransformAction held(0, "DitherRandom", 0.5, 0.5, nullptr);
  scene.picture->RunAction(held);
  scene.Frame(16);
  scene.Frame(16);
  EXPECT_TRUE(scene.picture->IsDirty());
}

// Through the decor, "BlindDown" at 0, 500 and 1000 ms of a 1000 ms tween draws what the
// renderer draws at 0, 0.5 and 1.
TEST(TransformAction, FramesEqualTheRenderer) {
  CScene scene;
  CTransformAction blind(1000, "BlindDown", 0.0, 1.0, nullptr);
  scene.picture->RunAction(blind);
  const double kPoints[] = {0.0, 0.5, 1.0};
  const unsigned kSteps[] = {0, 500, 500};
  for (int i = 0; i < 3; ++i) {
    const std::vector<std::uint32_t> drawn = scene.Frame(kSteps[i]);
    CTransitionRenderer renderer(1u);
    auto target = MakeTarget();
    renderer.BlindDown(*target, kIdentity, scene.pattern.get(), nullptr, nullptr, kPoints[i], 1,
                       false, kNoTint, 255);
    EXPECT_EQ(drawn, PixelsOf(*target)) << "at " << kPoints[i];
  }
}

// The bounds follow the effect's bounds function away from 0; a Transform covers its rectangle
// only at 0 and translated.
TEST(TransformAction, BoundsAndOpacity) {
  CTransformAction wave(0, "Wave", 0.5, 0.5, nullptr);
  CIntRect bounds;
  wave.GetBounds(40, 30, bounds);
  CIntRect expected;
  WaveBounds(expected, 40, 30, 0.5);
  EXPECT_EQ(bounds, expected);
  EXPECT_FALSE(wave.IsOpaqueFor(kIdentity));

  CTransformAction still(0, "Wave", 0.0, 0.0, nullptr);
  still.GetBounds(40, 30, bounds);
  EXPECT_EQ(bounds, CIntRect(0, 0, 40, 30));
  EXPECT_TRUE(still.IsOpaqueFor(kIdentity));
  CTransform2D turned;
  turned.matrix.Rotate(0.5);
  turned.translationOnly = false;
  EXPECT_FALSE(still.IsOpaqueFor(turned));
}

// The command's values are checked when the script is compiled.
TEST(TransformAction, CommandRefusals) {
  struct CCase {
    const char* line;
    const char* refusal;
  };
  const CCase kCases[] = {
      {R"(Transform(effect = "BlindDown", time = 1000);)", ""},
      {R"(Transform(effect = "BlindDown", begin = 100%, end = 0%);)", ""},
      {R"(Transform(effect = "", time = 1000);)", "Internal Error 20176-25"},
      {R"(Transform(time = 1000);)", "Internal Error 20176-25"},
      {R"(Transform(effect = "linearDown");)", "Internal Error 20176-28"},
      {R"(Transform(effect = "LinearDown", end = 150%);)", "Internal Error 20176-16"},
      {R"(Transform(effect = "LinearDown", begin = -1%);)", "Internal Error 20176-16"},
  };
  for (const CCase& c : kCases) EXPECT_EQ(effect_test::CompileRefusal(c.line), c.refusal) << c.line;
}

// The demo's Transform scene: the night picture comes in behind the opening blind, half drawn
// half way and whole from 500 ms on.
TEST(TransformAction, DemoTransformScene) {
  platform::headless::InstallHeadless();
  std::ifstream file(VELMORA_TEST_SOURCE_DIR "/../demo/scenes/transform.txt", std::ios::binary);
  ASSERT_TRUE(file.good());
  std::stringstream text;
  text << file.rdbuf();
  constexpr std::uint32_t kNight = 0xFF101830u;
  CSurface night;
  night.CreateFilled(800, 600, kNight);
  velmora_test::CStageRunner runner;
  runner.Start(velmora_test::ScriptStage(velmora_test::WithCrLf(text.str()),
                                         {{"Night.bmp", EncodeBmp24(night)}}));
  const auto nightPixels = [&runner] {
    CSurface screen;
    screen.CreateFilled(800, 600, 0xFFFFFFFFu);
    runner.DrawFrame(screen);
    int count = 0;
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; x += 4) count += (screen.GetPixel(x, y) & 0xFFFFFFu) == (kNight & 0xFFFFFFu);
    }
    return count;
  };
  runner.RunFrames(50, 5);
  const int halfWay = nightPixels();
  EXPECT_GT(halfWay, 0);
  EXPECT_LT(halfWay, 600 * 200);
  runner.RunFrames(50, 8);
  EXPECT_EQ(nightPixels(), 600 * 200);
  runner.manager.Shutdown();
}
