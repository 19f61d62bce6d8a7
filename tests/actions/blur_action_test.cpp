// The blur on picture and colour decors: the three pass pairs, where the blur may spread, the
// plain picture at radius 0 (a chip's own rectangle), colour rectangles, when the effect leaves,
// and what the Blur command refuses.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/blur_action.h"
#include "decor/core/decor_bound.h"
#include "decor/library/color.h"
#include "foundation/math2d.h"
#include "raster/blur.h"
#include "raster/draw_image.h"
#include "raster/surface.h"
#include "tests/actions/effect_command_refusals.h"
#include "tests/actions/effect_test_pictures.h"
#include "tests/decor/core/decor_test_support.h"

namespace {

using decor_test::AddShown;
using decor_test::CFakeContext;
using decor_test::CTestPicture;
using effect_test::kIdentity;
using effect_test::kSentinel;
using effect_test::kSide;
using effect_test::MakePattern;
using effect_test::PixelsOf;

constexpr int kTargetSide = 40;
// Where the picture stands on the target.
constexpr int kAt = 12;

std::unique_ptr<CSurface> MakeTarget() {
  auto target = std::make_unique<CSurface>();
  target->CreateFilled(kTargetSide, kTargetSide, kSentinel);
  return target;
}

CTransform2D At(int x, int y) {
  CTransform2D moved;
  moved.matrix.Translate(x, y);
  return moved;
}

// A shown picture of the pattern at (kAt, kAt) under a shown root.
struct CBlurScene {
  explicit CBlurScene(int width = kSide) : pattern(MakePattern(width)) {
    root.Start();
    root.Appear();
    picture = AddShown(root, "picture", new CTestPicture(kAt, kAt, 0, pattern.get()));
    picture->SetContext(&context);
  }
  std::unique_ptr<CSurface> Frame(unsigned elapsedMs) {
    root.EndFrame();
    root.Tick(elapsedMs);
    auto target = MakeTarget();
    picture->Draw(*target, kIdentity, nullptr);
    return target;
  }

  std::unique_ptr<CSurface> pattern;
  CFakeContext context;
  CNode root{0, 0, 0};
  CTestPicture* picture = nullptr;
};

// Whether every pixel outside the rectangle is the sentinel, and some pixel inside is not.
bool DrawnOnlyWithin(const CSurface& target, const CIntRect& area) {
  bool inside = false;
  for (int y = 0; y < target.GetHeight(); ++y) {
    for (int x = 0; x < target.GetWidth(); ++x) {
      const bool drawn = target.GetPixel(x, y) != kSentinel;
      if (drawn && !area.Contains(x, y)) return false;
      inside = inside || drawn;
    }
  }
  return inside;
}

}  // namespace

// Held at fixed radii, each type draws what its horizontal and then its vertical pass make of
// the picture.
TEST(BlurAction, EachTypeIsItsPassPair) {
  using Pass = void (*)(CSurface&, int, int, const CSurface&, const CIntRect*, int, bool);
  struct CCase {
    int type;
    Pass horizontal;
    Pass vertical;
  };
  const CCase kCases[] = {{kBlurBox, BlurBoxH, BlurBoxV},
                          {kBlurStack, BlurTentH, BlurTentV},
                          {kBlurGaus, BlurQuadraticH, BlurQuadraticV}};
  for (const CCase& c : kCases) {
    CBlurScene scene;
    CBlurAction blur(0, c.type, false, 3, 2, 3, 2, 0.0, 1.0, nullptr);
    scene.picture->RunAction(blur);
    CSurface across;
    across.Create(kSide, kSide);
    c.horizontal(across, 0, 0, *scene.pattern, nullptr, 3, false);
    CSurface blurred;
    blurred.Create(kSide, kSide);
    c.vertical(blurred, 0, 0, across, nullptr, 2, false);
    auto expected = MakeTarget();
    DrawImage(*expected, blurred, At(kAt, kAt), nullptr, nullptr, 1, false, false, false, kNoTint);
    EXPECT_EQ(PixelsOf(*scene.Frame(16)), PixelsOf(*expected)) << c.type;
    // One radius alone is one pass.
    CBlurAction across3(0, c.type, false, 3, 0, 3, 0, 0.0, 1.0, nullptr);
    scene.picture->RunAction(across3);
    expected = MakeTarget();
    DrawImage(*expected, across, At(kAt, kAt), nullptr, nullptr, 1, false, false, false, kNoTint);
    EXPECT_EQ(PixelsOf(*scene.Frame(16)), PixelsOf(*expected)) << c.type;
  }
}

// "Box" from 0 to 8 px: without overflow the blur stays inside the picture's rectangle; with
// it the bounds and the drawing grow by the current radius on every side.
TEST(BlurAction, OverflowSpreadsByTheCurrentRadius) {
  const CIntRect picture(kAt, kAt, kAt + kSide, kAt + kSide);
  for (const bool overflow : {false, true}) {
    CBlurScene scene;
    CBlurAction blur(100, kBlurBox, overflow, 0, 0, 8, 8, 0.0, 1.0, nullptr);
    scene.picture->RunAction(blur);
    EXPECT_TRUE(DrawnOnlyWithin(*scene.Frame(0), picture)) << overflow;
    for (const int radius : {4, 8}) {
      const std::unique_ptr<CSurface> drawn = scene.Frame(50);
      CIntRect bounds;
      scene.picture->GetDrawBounds(bounds);
      const int grown = overflow ? radius : 0;
      EXPECT_EQ(bounds, CIntRect(-grown, -grown, kSide + grown, kSide + grown)) << radius;
      const CIntRect area(picture.left - grown, picture.top - grown, picture.right + grown,
                          picture.bottom + grown);
      EXPECT_TRUE(DrawnOnlyWithin(*drawn, area)) << overflow << " " << radius;
      if (overflow) {
        // The soft edge reaches the bounds' first column and row.
        EXPECT_NE(drawn->GetPixel(area.left, kAt + kSide / 2), kSentinel) << radius;
        EXPECT_NE(drawn->GetPixel(kAt + kSide / 2, area.top), kSentinel) << radius;
      }
    }
  }
}

// The blur's work pictures count in the bytes decors hold once it draws: with both radii, the
// pass's picture and the blurred one, each spread by the radii with overflow. Deleting the decor,
// its effect with it, gives them back.
TEST(BlurAction, WorkPicturesCountInTheDecorsBytes) {
  const size_t start = DecorBytes().GetHeld();
  {
    CBlurScene scene;
    CBlurAction blur(0, kBlurBox, true, 3, 2, 3, 2, 0.0, 1.0, nullptr);
    scene.picture->RunAction(blur);
    const size_t before = DecorBytes().GetHeld();
    scene.Frame(16);
    EXPECT_GE(DecorBytes().GetHeld() - before, size_t(2) * (kSide + 6) * (kSide + 4) * 4);
  }
  EXPECT_EQ(DecorBytes().GetHeld(), start);
}

// With both radii 0 the picture is drawn plainly, a chip of a sheet from its own rectangle only;
// negative radii count as 0 and grow nothing.
TEST(BlurAction, RadiusZeroDrawsThePlainChip) {
  CBlurScene scene(3 * kSide);
  const CIntRect chip(kSide, 0, 2 * kSide, kSide);
  scene.picture->SetSourceRect(chip);
  auto expected = MakeTarget();
  DrawImage(*expected, *scene.pattern, At(kAt, kAt), &chip, nullptr, 1, false, false, false,
            kNoTint);
  CBlurAction still(0, kBlurBox, false, 0, 0, 0, 0, 0.0, 1.0, nullptr);
  scene.picture->RunAction(still);
  EXPECT_EQ(PixelsOf(*scene.Frame(16)), PixelsOf(*expected));
  CBlurAction negative(0, kBlurBox, true, -5, -5, -3, -7, 0.0, 1.0, nullptr);
  scene.picture->RunAction(negative);
  EXPECT_EQ(PixelsOf(*scene.Frame(16)), PixelsOf(*expected));
  CIntRect bounds;
  scene.picture->GetDrawBounds(bounds);
  EXPECT_EQ(bounds, CIntRect(0, 0, kSide, kSide));
  // Blurred, the chip's neighbours still stay out: only the chip's rectangle is drawn.
  CBlurAction blurred(0, kBlurBox, false, 4, 4, 4, 4, 0.0, 1.0, nullptr);
  scene.picture->RunAction(blurred);
  EXPECT_TRUE(DrawnOnlyWithin(*scene.Frame(16), CIntRect(kAt, kAt, kAt + kSide, kAt + kSide)));
}

// A colour rectangle is not blurred: it draws its plain fill.
TEST(BlurAction, ColourRectangleStaysPlain) {
  CNode root(0, 0, 0);
  root.Start();
  root.Appear();
  CColor* colour = AddShown(root, "colour", new CColor(kAt, kAt, 0, 10, 7, 0xFF20A040u, 1));
  CBlurAction blur(0, kBlurGaus, true, 6, 6, 6, 6, 0.0, 1.0, nullptr);
  colour->RunAction(blur);
  auto drawn = MakeTarget();
  colour->Draw(*drawn, kIdentity, nullptr);
  auto expected = MakeTarget();
  DrawColorRect(*expected, 0xFF20A040u, At(kAt, kAt), 10, 7, nullptr, 1);
  EXPECT_EQ(PixelsOf(*drawn), PixelsOf(*expected));
}

// The blur leaves the decor when it ends on the value 0, and only then.
TEST(BlurAction, LeavesOnlyAtZero) {
  struct CCase {
    double begin;
    double end;
    bool leaves;
  };
  const CCase kCases[] = {{1.0, 0.0, true}, {0.0, 1.0, false}, {0.0, 0.5, false}};
  for (const CCase& c : kCases) {
    CBlurScene scene;
    CBlurAction blur(100, kBlurBox, false, 4, 4, 0, 0, c.begin, c.end, nullptr);
    scene.picture->RunAction(blur);
    scene.Frame(99);
    EXPECT_TRUE(scene.context.endedChannels.empty()) << c.end;
    scene.Frame(1);
    EXPECT_EQ(scene.context.endedChannels.size(), c.leaves ? 1u : 0u) << c.end;
  }
}

// The command's type word and begin and end values are checked when the script is compiled.
TEST(BlurAction, CommandRefusals) {
  struct CCase {
    const char* line;
    const char* refusal;
  };
  const CCase kCases[] = {
      {R"(Blur(type = "Gaus", w_end = 4, h_end = 4, overflow = true, time = 100);)", ""},
      {R"(Blur(type = "Stack", begin = 100%, end = 0%);)", ""},
      {R"(Blur(type = "Gauss");)", "Sintax Error 20505-412"},
      {R"(Blur(type = "box");)", "Sintax Error 20505-412"},
      {R"(Blur(end = 101%);)", "Internal Error 20172-25"},
      {R"(Blur(begin = -1%);)", "Internal Error 20172-25"},
  };
  for (const CCase& c : kCases) EXPECT_EQ(effect_test::CompileRefusal(c.line), c.refusal) << c.line;
}
