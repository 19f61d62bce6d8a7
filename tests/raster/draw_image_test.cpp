// DrawImage's dispatch, the tint, the colour rectangle's shortcuts, and the fades.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "compositing_test_support.h"
#include "foundation/exception.h"
#include "platform/headless/headless_platform.h"
#include "raster/add_kernels.h"
#include "raster/affine_kernels.h"
#include "raster/bilinear.h"
#include "raster/blit_kernels.h"
#include "raster/draw_image.h"
#include "raster/layer_composite.h"
#include "raster/rect_ops.h"
#include "tests/support/golden_pictures.h"

namespace {

using compositing_tests::FillRandom;
using compositing_tests::Placement;
using kernel_tests::Fill;
using velmora_test::PictureDifference;
using Pixel = std::uint32_t;

// Checks the picture, colour rectangle and fade entry points against what they must amount to. The
// table tests give two surfaces the same random background, draw on one through the entry point
// and on the other by a direct call to a kernel or loop, and compare the two results. Quad and
// Scaled build the geometry for those direct calls from the same numbers as the transform. The
// later tests read single pixels that can be worked out by hand, then push source rectangles and
// placements past their limits.
constexpr int kSrcW = 9;
constexpr int kSrcH = 7;

// The quad SetUpAffineBlit(Smooth) gives for the whole source.
CTexturedQuad Quad(CSurface& dst, const CSurface& src, const CTransform2D& t, bool smooth,
                   bool flipH = false, bool flipV = false) {
  CTexturedQuad quad;
  // The quad keeps the addresses of both surfaces, so they must outlive it. The cases use it up
  // within the call that receives it.
  quad.dst = &dst;
  quad.src = &src;
  // The setup's opacity is not part of the returned quad, so a case that wants one hands it to the
  // kernel itself, as "smooth rotated" does with 178.
  int opacity = 0;
  if (smooth) {
    SetUpAffineBlitSmooth(src, t, nullptr, flipH, flipV, quad.srcCorners, quad.dstCorners, opacity);
  } else {
    SetUpAffineBlit(src, t, nullptr, flipH, flipV, quad.srcCorners, quad.dstCorners, opacity);
  }
  return quad;
}

// Gives the unrounded destination of the whole source under one scale for both axes. Scaled(3, 4,
// 1.5) is 3, 4 to 16.5, 14.5, because 9 x 1.5 = 13.5 and 7 x 1.5 = 10.5; the fractions must reach
// the clipper as they are.
CDoubleRect Scaled(double x, double y, double scale) {
  return {x, y, x + kSrcW * scale, y + kSrcH * scale};
}

// One draw and its equivalent. The transform, flags and tint go to DrawImage, while expected
// repeats the same placement in its own terms, so the two have to be changed together.
struct CDispatchCase {
  const char* what;
  CTransform2D transform;
  int mode;
  bool smooth;
  bool flipH;
  bool flipV;
  // Decides how the source is filled, and so whether the plain or the Alpha form of a kernel is
  // expected.
  bool sourceHasAlpha;
  Pixel tint;
  // Draws what the case must amount to.
  std::function<void(CSurface& dst, const CSurface& src)> expected;
};

// Each draw ends in the one kernel or loop its transform, mode, smoothing, alpha and tint name.
TEST(DrawImage, DispatchesToTheNamedKernel) {
  // Placement takes x, y, the two scales, the angle and the opacity, in that order; the ones left
  // out mean unscaled, unturned and opaque.
  const CTransform2D straight = Placement(3, 4);
  // Opacities become 0 to 255 by cutting off the fraction: 0.999 x 255 = 254.7 gives 254, 0.502 x
  // 255 = 128.01 gives 128, 0.5 x 255 = 127.5 gives 127, and 0.002 x 255 = 0.51 gives 0, which
  // leaves the background alone. That is why 0.502, and not 0.5, reaches the Half kernel.
  const CDispatchCase cases[] = {
      {"whole-pixel Normal", straight, 1, false, false, false, false, kNoTint,
       [](CSurface& d, const CSurface& s) { BlitNormal(d, 3, 4, s, nullptr, nullptr); }},
      {"opacity 0.999 is 254", Placement(3, 4, 1, 1, 0, 0.999), 1, false, false, false, false,
       kNoTint,
       [](CSurface& d, const CSurface& s) {
         BlitNormalOpacity(d, 3, 4, s, nullptr, 254, nullptr);
       }},
      {"opacity 128 takes Half", Placement(3, 4, 1, 1, 0, 0.502), 6, false, false, false, false,
       kNoTint,
       [](CSurface& d, const CSurface& s) { BlitOverlayHalf(d, 3, 4, s, nullptr, nullptr); }},
      {"scaled 128 takes ScaledOpacity", Placement(3, 4, 1.5, 1.5, 0, 0.502), 3, false, false,
       false, false, kNoTint,
       [](CSurface& d, const CSurface& s) {
         // The same 128 that selects Half on a straight draw is passed on as an ordinary opacity
         // once the picture is scaled.
         BlitSubScaledOpacity(d, Scaled(3, 4, 1.5), s, nullptr, 128, nullptr);
       }},
      {"alpha at 0.5", Placement(3, 4, 1, 1, 0, 0.5), 4, false, false, false, true, kNoTint,
       [](CSurface& d, const CSurface& s) {
         BlitMultiplyAlphaOpacity(d, 3, 4, s, nullptr, 127, nullptr);
       }},
      {"Add scaled", Placement(3, 4, 2, 1.5), 2, false, false, false, false, kNoTint,
       [](CSurface& d, const CSurface& s) {
         // The two scales differ, so the rectangle is written out: 3 + 2 x 9 = 21 on the right and
         // 4 + 1.5 x 7 = 14.5 at the bottom.
         BlitAddScaled(d, CDoubleRect{3, 4, 3 + 2 * kSrcW, 4 + 1.5 * kSrcH}, s, nullptr, nullptr);
       }},
      {"mirrored scale is affine", Placement(20, 4, -1, 1), 1, false, false, false, false, kNoTint,
       [](CSurface& d, const CSurface& s) {
         // The mirroring sits in the transform's negative x scale, so both flip flags of the quad
         // stay false.
         BlitNormalAffine(Quad(d, s, Placement(20, 4, -1, 1), false));
       }},
      {"flip is affine", straight, 5, false, false, true, true, kNoTint,
       [straight](CSurface& d, const CSurface& s) {
         // Here the transform is a plain shift and the flip alone forces the affine kernel. The
         // quad's corners carry it, so the kernel has no flip argument.
         BlitScreenAffineAlpha(Quad(d, s, straight, false, false, true));
       }},
      {"smooth on whole pixels is unfiltered", Placement(10, 20), 1, true, false, false, false,
       kNoTint, [](CSurface& d, const CSurface& s) { BlitNormal(d, 10, 20, s, nullptr, nullptr); }},
      {"smooth at a half pixel is bilinear", Placement(10.5, 20), 1, true, false, false, false,
       kNoTint,
       [](CSurface& d, const CSurface& s) {
         // The size is unchanged, but the edges fall at 10.5 and 19.5, so the pixels have to be
         // blended from their neighbours, and the scaled kernel is used at scale 1.
         BlitNormalScaledSmooth(d, Scaled(10.5, 20, 1), s, nullptr, nullptr);
       }},
      {"smooth rotated", Placement(12, 3, 1, 1, 30, 0.7), 1, true, false, false, true, kNoTint,
       [](CSurface& d, const CSurface& s) {
         // The quad is built without the 0.7, which arrives as the separate argument: 0.7 x 255 =
         // 178.5, cut to 178.
         BlitNormalAffineSmoothAlphaOpacity(Quad(d, s, Placement(12, 3, 1, 1, 30), true), 178);
       }},
      {"mode 9 goes through its operator", straight, 9, false, false, false, true, kNoTint,
       [](CSurface& d, const CSurface& s) {
         // The operator path joins two independent parts, a source that knows about alpha and
         // opacity and an operator chosen by mode, in place of one kernel per combination.
         ComposeStraight(GetOpacitySource(true, 255), GetPixelOperator(9), d, 3, 4, s, nullptr,
                         nullptr);
       }},
      {"mode 21 smooth rotated", Placement(12, 3, 1.2, 1.2, 45), 21, true, false, false, false,
       kNoTint,
       [](CSurface& d, const CSurface& s) {
         // Same pairing as for mode 9, but the affine walker takes its geometry from the quad
         // instead of from x and y.
         ComposeAffineSmooth(GetOpacitySource(false, 255), GetPixelOperator(21),
                             Quad(d, s, Placement(12, 3, 1.2, 1.2, 45), true), nullptr);
       }},
      {"tint with alpha 0 is no tint", straight, 1, false, false, false, false, 0x00123456u,
       [](CSurface& d, const CSurface& s) { BlitNormal(d, 3, 4, s, nullptr, nullptr); }},
      {"white tint at any strength is no tint", straight, 4, false, false, false, false,
       0x40FFFFFFu,
       [](CSurface& d, const CSurface& s) { BlitMultiply(d, 3, 4, s, nullptr, nullptr); }},
      {"tinted Normal goes through the operator", straight, 1, false, false, false, false,
       0xFF808080u,
       [](CSurface& d, const CSurface& s) {
         // The expected picture is worked out by hand here. The source is opaque and the mode is
         // Normal, so the background does not enter the result.
         for (int y = 0; y < kSrcH; ++y) {
           for (int x = 0; x < kSrcW; ++x) {
             const Pixel p = s.GetRow(y)[x];
             // The tint leaves the alpha byte as it was; only the three colour bytes are scaled.
             Pixel t = p & 0xFF000000u;
             // Shifts 0, 8 and 16 visit blue, green and red. A tint byte of 0x80 at full strength
             // multiplies by 128 / 256, so 200 becomes 100 and 255 becomes 127.
             for (int shift = 0; shift < 24; shift += 8)
               t |= ((((p >> shift) & 0xFF) * 128) >> 8) << shift;
             d.GetRow(4 + y)[3 + x] = t;
           }
         }
       }},
      {"opacity 0.002 draws nothing", Placement(3, 4, 1, 1, 0, 0.002), 1, false, false, false,
       false, kNoTint, [](CSurface&, const CSurface&) {}},
  };
  // The fixed seed gives the same numbers on each run. All cases share the generator, so adding or
  // moving a case changes the pixels of those after it.
  std::mt19937 random(9);
  for (const CDispatchCase& c : cases) {
    CSurface src;
    FillRandom(src, kSrcW, kSrcH, random, c.sourceHasAlpha);
    CSurface background;
    FillRandom(background, 40, 32, random, false);
    // Both surfaces must start from the same background, because blending reads the destination; a
    // difference afterwards can then come only from the draws.
    CSurface drawn;
    CSurface expected;
    Fill(drawn, 40, 32, [&](int x, int y) { return background.GetRow(y)[x]; });
    Fill(expected, 40, 32, [&](int x, int y) { return background.GetRow(y)[x]; });
    DrawImage(drawn, src, c.transform, nullptr, nullptr, c.mode, c.smooth, c.flipH, c.flipV,
              c.tint);
    c.expected(expected, src);
    EXPECT_EQ(PictureDifference(drawn, expected), "") << c.what;
  }
}

// A bad blend mode ends the program on the operator paths; the family paths never ask.
TEST(DrawImage, BadModesAreFatalOnOperatorPaths) {
  // The headless platform is installed before the calls that must fail, and the fatal error then
  // reaches the test as an exception it can catch.
  platform::headless::InstallHeadless();
  CSurface src;
  CSurface dst;
  Fill(src, 2, 2, [](int, int) { return 0xFFFFFFFFu; });
  Fill(dst, 4, 4, [](int, int) { return 0u; });
  EXPECT_THROW(
      DrawImage(dst, src, Placement(0, 0), nullptr, nullptr, 29, false, false, false, kNoTint),
      CException_Internal);
  // Mode 0 has to be refused as well. The 2 x 2 rectangle lies wholly inside the 4 x 4 surface and
  // its colour is at full strength.
  EXPECT_THROW(DrawColorRect(dst, 0xFFFFFFFFu, Placement(0, 0), 2, 2, nullptr, 0),
               CException_Internal);
}

// The colour rectangle's in-place shortcuts by mode and strength.
TEST(DrawColorRect, TakesTheShortcuts) {
  // The top byte of the colour is the strength. The expected function gets the rectangle in
  // destination pixels, with the transform already applied.
  struct Case {
    const char* what;
    Pixel colour;
    int mode;
    std::function<void(CSurface&, const CIntRect&)> expected;
  };
  // Blending black only darkens, by what the strength leaves over: 255 - 64 = 191 is a
  // multiplication, 192 leaves about a quarter, which is a shift by 2, and 128 leaves half.
  // Full-strength white drives each channel to its end, 255 in Add and 0 in Sub, so both turn into
  // plain fills.
  const Case cases[] = {
      {"black at 64 scales by 191", 0x40000000u, 1,
       [](CSurface& d, const CIntRect& r) { ScaleRect(d, r, 191, nullptr); }},
      {"black at 192 shifts by 2", 0xC0000000u, 1,
       [](CSurface& d, const CIntRect& r) { ShiftRect(d, r, 2, nullptr); }},
      {"black at 128 halves", 0x80000000u, 1,
       [](CSurface& d, const CIntRect& r) { HalveRect(d, r, nullptr); }},
      {"grey at 128 averages", 0x80404040u, 1,
       [](CSurface& d, const CIntRect& r) { AverageRectColor(d, r, 0x80404040u, nullptr); }},
      {"opaque fill", 0xFF102030u, 1,
       [](CSurface& d, const CIntRect& r) { FillRectColor(d, r, 0xFF102030u, nullptr); }},
      {"white Add is a white fill", 0xFFFFFFFFu, 2,
       [](CSurface& d, const CIntRect& r) { FillRectColor(d, r, 0xFFFFFFFFu, nullptr); }},
      {"white Sub is a black fill", 0xFFFFFFFFu, 3,
       [](CSurface& d, const CIntRect& r) { FillRectColor(d, r, 0xFF000000u, nullptr); }},
      {"Multiply at 100", 0x64808080u, 4,
       [](CSurface& d, const CIntRect& r) {
         // The strength 100 is the 0x64 in the colour's top byte, so it needs no argument of its
         // own.
         MultiplyRectColorOpacity(d, r, 0x64808080u, nullptr);
       }},
      {"Overlay full", 0xFF808080u, 6,
       [](CSurface& d, const CIntRect& r) { OverlayRectColor(d, r, 0xFF808080u, nullptr); }},
      {"mode 18 through its operator", 0x80306090u, 18,
       [](CSurface& d, const CIntRect& r) {
         for (int y = r.top; y < r.bottom; ++y)
           for (int x = r.left; x < r.right; ++x) {
             // The operator takes colour and weight apart: the strength 0x80 is removed from the
             // colour's top byte and passed as the weight.
             const Pixel c = 0x00306090u;
             const int w = 0x80;
             GetPixelOperator(18).ApplyWeighted(&d.GetRow(y)[x], &c, &w);
           }
       }},
  };
  std::mt19937 random(3);
  // This is the area the draw below must cover: the 10 x 6 rectangle placed at 2, 3 ends before
  // column 12 and row 9.
  const CIntRect rect{2, 3, 12, 9};
  for (const Case& c : cases) {
    CSurface background;
    FillRandom(background, 16, 12, random, false);
    CSurface drawn;
    CSurface expected;
    Fill(drawn, 16, 12, [&](int x, int y) { return background.GetRow(y)[x]; });
    Fill(expected, 16, 12, [&](int x, int y) { return background.GetRow(y)[x]; });
    DrawColorRect(drawn, c.colour, Placement(2, 3), 10, 6, nullptr, c.mode);
    c.expected(expected, rect);
    EXPECT_EQ(PictureDifference(drawn, expected), "") << c.what;
  }

  // Rotated, full-strength white in Add still becomes the opaque white fill.
  CSurface rotated;
  // Turned by 45 degrees about its corner at 8, 2, the square has its centre near x = 8 + 6 x
  // 0.707 = 12.2 on row 2. The pixel at 12, 2 is therefore well inside; with the turn in the other
  // direction it would lie outside.
  Fill(rotated, 16, 16, [](int, int) { return 0x10101010u; });
  DrawColorRect(rotated, 0xFFFFFFFFu, Placement(8, 2, 1, 1, 45), 6, 6, nullptr, 2);
  EXPECT_EQ(rotated.GetRow(2)[12], 0xFFFFFFFFu);
  // The transform's opacity scales the colour's: 0xFF at 0.5 is 127, and red 200 x 127 >> 8 = 99.
  CSurface half;
  // The black destination adds nothing to the red byte, so it shows the colour's own share, 99 =
  // 0x63.
  Fill(half, 4, 4, [](int, int) { return 0xFF000000u; });
  DrawColorRect(half, 0xFFC80000u, Placement(0, 0, 1, 1, 0, 0.5), 4, 4, nullptr, 1);
  EXPECT_EQ(half.GetRow(1)[1], 0xFF630000u);
}

// The cross-fade: A alone at 0, B alone at 1 (family kernels), the operator in between.
TEST(DrawImageCrossFade, EndsDrawOnePictureAndTheMiddleMixes) {
  CSurface a;
  CSurface b;
  // One picture is pure blue and the other pure red, both at 200, so each byte of a mixed pixel
  // tells the share of one picture.
  Fill(a, 6, 6, [](int, int) { return 0xFF0000C8u; });
  Fill(b, 6, 6, [](int, int) { return 0xFFC80000u; });
  for (const auto& [progress, expected] :
       {std::pair{0.0, 0xFF0000C8u}, std::pair{1.0, 0xFFC80000u}}) {
    CSurface dst;
    // The destination starts at 0, alpha included, so an exact match also proves that the top byte
    // comes from the picture. The pixel at 4, 4 lies inside the area from 2 to 7.
    Fill(dst, 10, 10, [](int, int) { return 0u; });
    DrawImageCrossFade(dst, a, Placement(2, 2), nullptr, nullptr, 1, false, b, progress);
    EXPECT_EQ(dst.GetRow(4)[4], expected) << progress;
  }
  for (bool smooth : {false, true}) {
    // A shifted, a scaled and a turned placement, each with and without smoothing. The pixel at 5,
    // 5 is inside the picture in all of them, and flat colours make filtering irrelevant there.
    for (const CTransform2D& t :
         {Placement(2, 2), Placement(2, 2, 1.5, 1.5), Placement(2, 2, 1, 1, 10)}) {
      CSurface dst;
      Fill(dst, 16, 16, [](int, int) { return 0u; });
      DrawImageCrossFade(dst, a, t, nullptr, nullptr, 1, smooth, b, 0.5);
      // Weight of A = 127, of B = 129: blue 200 x 127 / 256 = 99, red 200 x 129 / 256 = 100.
      const Pixel p = dst.GetRow(5)[5];
      // The tolerance of 2 leaves room for the paths to round differently.
      EXPECT_NEAR(static_cast<int>(p & 0xFF), 99, 2) << smooth;
      EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 100, 2) << smooth;
    }
  }
}

// The fade to colour: the picture at 0, the colour rectangle alone at 1, the mix in between.
TEST(DrawImageFadeToColor, MixesThePictureTowardTheColour) {
  CSurface image;
  Fill(image, 6, 6, [](int, int) { return 0xFF0000C8u; });
  CSurface dst;
  Fill(dst, 10, 10, [](int, int) { return 0xFF000000u; });
  // At progress 1 the blue picture must be gone entirely: the colour's strength of 0x80 lets the
  // black background through, not the picture.
  DrawImageFadeToColor(dst, 0x80C80000u, Placement(1, 1), 6, 6, nullptr, 1, image, 1.0);
  EXPECT_EQ(dst.GetRow(3)[3], 0xFF640000u);  // red (200 x 128) >> 8 = 100
  // The destination is filled again because the first fade changed it.
  Fill(dst, 10, 10, [](int, int) { return 0xFF000000u; });
  DrawImageFadeToColor(dst, 0xFFC80000u, Placement(1, 1), 6, 6, nullptr, 1, image, 0.5);
  // a = 127: the source's blue keeps 129 / 256 (200 -> 100), the colour's red 127 / 256
  // (200 -> 99); alpha byte 0.
  EXPECT_EQ(dst.GetRow(3)[3], 0x00630064u);
  // The placement starts at 1, 1, so the corner pixel must keep its colour and its alpha.
  EXPECT_EQ(dst.GetRow(0)[0], 0xFF000000u);
}

// Source rectangles reaching past the picture never make a draw read outside it.
TEST(DrawImage, SourceRectanglesBeyondThePictureStayInside) {
  std::mt19937 random(4);
  CSurface src;
  FillRandom(src, 5, 5, random, true);
  // Reaches past the 5 x 5 source on all four sides.
  const CIntRect beyond{-4, -3, 9, 12};
  for (int mode : {1, 4, 7, 25}) {
    for (bool smooth : {false, true}) {
      for (const CTransform2D& t :
           {Placement(3.5, 2), Placement(1, 1, 2.2, 0.7), Placement(9, 0, 1, 1, 33)}) {
        // The first draw flips horizontally without a tint, the second vertically with one, on top
        // of the first. Their pixels are not compared; the draws only have to finish within the
        // surfaces.
        for (bool flip : {false, true}) {
          CSurface dst;
          Fill(dst, 24, 24, [](int, int) { return 0u; });
          DrawImage(dst, src, t, &beyond, nullptr, mode, smooth, flip, false, kNoTint);
          DrawImage(dst, src, t, &beyond, nullptr, mode, smooth, false, flip, 0xC0806040u);
        }
      }
    }
  }
  // A surface that was never created has no pixels to sample, so even a smooth, turned draw must
  // leave the marker value 7 in place.
  CSurface empty;
  CSurface dst;
  Fill(dst, 4, 4, [](int, int) { return 7u; });
  DrawImage(dst, empty, Placement(0, 0, 1, 1, 10), nullptr, nullptr, 7, true, false, false,
            kNoTint);
  EXPECT_EQ(dst.GetRow(0)[0], 7u);
}

// Pictures placed far beyond the destination, up to and past the ends of the int range, draw
// nothing and touch nothing outside it.
TEST(DrawImage, FarAwayPlacementsDrawNothing) {
  std::mt19937 random(5);
  CSurface src;
  FillRandom(src, kSrcW, kSrcH, random, true);
  // Starts two columns left of the picture, so that clipping the source also moves the far-away
  // destination.
  const CIntRect part{-2, 1, 6, 5};
  // The first two still fit an int themselves, but their far edges do not: 2147483640 + 9 and
  // 2147483643 + 7 both exceed 2147483647. Positions such as 5e9 are out of range from the start.
  const CTransform2D placements[] = {
      Placement(2147483640.0, 0),           Placement(0, 2147483643.0),
      Placement(-2147483000.0, 5),          Placement(5e9, -5e9),
      Placement(2147483000.0, 3, 1.5, 1.5), Placement(3e9, 3e9, 1, 1, 30)};
  CSurface untouched;
  Fill(untouched, 16, 16, [](int, int) { return 7u; });
  for (const CTransform2D& t : placements) {
    for (int mode : {1, 7}) {
      for (bool smooth : {false, true}) {
        // The cast gives both list elements one type; a bare nullptr beside &part would not
        // compile in this loop.
        for (const CIntRect* srcRect : {static_cast<const CIntRect*>(nullptr), &part}) {
          CSurface dst;
          Fill(dst, 16, 16, [](int, int) { return 7u; });
          DrawImage(dst, src, t, srcRect, nullptr, mode, smooth, false, false, kNoTint);
          EXPECT_EQ(PictureDifference(dst, untouched), "") << mode << (smooth ? " smooth" : "");
        }
      }
    }
  }
}

}  // namespace
