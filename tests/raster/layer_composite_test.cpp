// The compositing loops and their set-ups.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "compositing_test_support.h"
#include "raster/affine_kernels_sampling.h"
#include "raster/affine_setup.h"
#include "raster/layer_composite.h"
#include "raster/pixel_operator.h"
#include "tests/support/golden_pictures.h"

namespace {

using compositing_tests::FillRandom;
using compositing_tests::Placement;
using kernel_tests::Fill;
using kernel_tests::Pixels;
using velmora_test::PictureDifference;
using Pixel = std::uint32_t;

void Solid(CSurface& s, int width, int height, Pixel colour) {
  Fill(s, width, height, [colour](int, int) { return colour; });
}

// The set-ups turn the transform's opacity into an int and refuse empty work.
TEST(CompositeSetUps, OpacityAndCorners) {
  CSurface src;
  Solid(src, 4, 3, 0);
  CIntRect rect;
  int opacity = -1;
  EXPECT_FALSE(SetUpStraightBlit(src, Placement(0, 0, 1, 1, 0, 0.001), nullptr, rect, opacity));
  EXPECT_EQ(opacity, 0);
  EXPECT_TRUE(SetUpStraightBlit(src, Placement(0.5, 2, 1, 1, 0, 1.0), nullptr, rect, opacity));
  EXPECT_EQ(opacity, 255);
  EXPECT_EQ(rect, (CIntRect{1, 2, 5, 5}));
  const CIntRect emptyRect{2, 0, 2, 3};
  EXPECT_FALSE(SetUpStraightBlit(src, Placement(0, 0), &emptyRect, rect, opacity));

  CIntPoint srcCorners[4];
  CIntPoint dstCorners[4];
  ASSERT_TRUE(SetUpAffineBlit(src, Placement(10, 20, 1, 1, 0, 0.5), nullptr, true, false,
                              srcCorners, dstCorners, opacity));
  EXPECT_EQ(opacity, 127);
  // Flipped horizontally: the left corners show the right edge, which ends inside the pixel.
  EXPECT_EQ(srcCorners[0], (CIntPoint{4 * 65536 - 1, 0}));
  EXPECT_EQ(srcCorners[2], (CIntPoint{0, 3 * 65536 - 1}));
  EXPECT_EQ(dstCorners[2], (CIntPoint{14 * 65536, 23 * 65536}));
  ASSERT_TRUE(SetUpAffineBlitSmooth(src, Placement(0, 0), nullptr, false, true, srcCorners,
                                    dstCorners, opacity));
  EXPECT_EQ(srcCorners[0], (CIntPoint{0, 3 * 65536}));
  const CIntRect inverted{3, 0, 1, 2};
  EXPECT_FALSE(SetUpAffineBlit(src, Placement(0, 0), &inverted, false, false, srcCorners,
                               dstCorners, opacity));
}

// The loops give the bytes of the per-pixel rule in every form, for every mode and weight kind.
TEST(CompositeLoops, EveryFormGivesTheBytesOfThePerPixelRule) {
  std::mt19937 random(5);
  CSurface src;
  FillRandom(src, 37, 23, random, true);
  CSurface background;
  FillRandom(background, 40, 30, random, false);
  for (int mode = 1; mode <= kBlendModeCount; ++mode) {
    if (mode == 24) continue;  // dissolve depends on buffer addresses
    const CPixelOperator& op = GetPixelOperator(mode);
    for (int opacity : {255, 77}) {
      // The reference: the weight rule pixel by pixel.
      CSurface expected;
      Fill(expected, 40, 30, [&](int x, int y) { return background.GetRow(y)[x]; });
      const COpacitySource& weights = GetOpacitySource(true, opacity);
      for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 37 && x + 2 < 40; ++x) {
          if (y + 3 >= 30) continue;
          const int w = weights.GetWeight(&expected.GetRow(y + 3)[x + 2], &src.GetRow(y)[x]);
          op.ApplyWeighted(&expected.GetRow(y + 3)[x + 2], &src.GetRow(y)[x], &w);
        }
      }
      for (EKernelForm form : kernel_tests::AvailableForms()) {
        const kernel_tests::CFormScope scope(form);
        CSurface dst;
        Fill(dst, 40, 30, [&](int x, int y) { return background.GetRow(y)[x]; });
        ComposeStraight(GetOpacitySource(true, opacity), op, dst, 2, 3, src, nullptr, nullptr);
        EXPECT_EQ(PictureDifference(dst, expected), "")
            << GetBlendModeName(mode) << " " << opacity << " " << kernel_tests::FormName(form);
      }
    }
  }
}

// The colour mask wipe at progress 0 puts the colour on every mask pixel at its own alpha.
TEST(CompositeLoops, ColorMaskWipeAtProgressZeroFillsTheMaskArea) {
  CSurface mask;
  Fill(mask, 6, 4, [](int x, int y) { return static_cast<Pixel>(x * 40 + y); });
  CSurface dst;
  Solid(dst, 10, 10, 0xFF000000u);
  ComposeColorMaskWipe(GetPixelOperator(1), dst, 2, 3, nullptr, 0x80C80000u, mask, nullptr, 16,
                       0.0);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x < 8 && y >= 3 && y < 7;
      const Pixel expected =
          inside ? 0xFF000000u | static_cast<Pixel>((200 * 128) >> 8) << 16 : 0xFF000000u;
      EXPECT_EQ(dst.GetRow(y)[x], expected) << x << "," << y;
    }
  }
  // At progress 1 the low mask values have dropped out.
  CSurface late;
  Solid(late, 10, 10, 0xFF000000u);
  ComposeColorMaskWipe(GetPixelOperator(1), late, 2, 3, nullptr, 0xFFC80000u, mask, nullptr, 16,
                       0.5);
  EXPECT_EQ(late.GetRow(3)[2], 0xFF000000u);
  EXPECT_NE(late.GetRow(3)[7], 0xFF000000u);
}

// A pair drawn straight where B lies outside A's destination area draws nothing.
TEST(CompositeLoops, PairStraightDrawsOnlyWhereBothSourcesLand) {
  CSurface a;
  Solid(a, 5, 5, 0xFFFF0000u);
  CSurface b;
  Solid(b, 5, 5, 0xFF00FF00u);
  CSurface dst;
  Solid(dst, 20, 20, 0u);
  const CCrossFadeOperator fade(GetPixelOperator(1), GetOpacitySource(false, 255), 0.5, false,
                                false);
  ComposePairStraight(fade, dst, 0, 0, a, nullptr, b, 10, 10, nullptr);
  for (Pixel p : Pixels(dst)) ASSERT_EQ(p, 0u);
  ComposePairStraight(fade, dst, 0, 0, a, nullptr, b, 3, 3, nullptr);
  EXPECT_NE(dst.GetRow(4)[4], 0u);
  EXPECT_EQ(dst.GetRow(2)[2], 0u);
  EXPECT_EQ(dst.GetRow(5)[5], 0u);
}

// A scaled pair draws only the part of A that B covers, on the matching part of the rectangle.
TEST(CompositeLoops, PairScaledDrawsTheCoveredShare) {
  CSurface a;
  Solid(a, 100, 100, 0xFFFF0000u);
  CSurface b;
  Solid(b, 60, 100, 0xFF0000FFu);
  CSurface dst;
  Solid(dst, 200, 50, 0u);
  const CCrossFadeOperator fade(GetPixelOperator(1), GetOpacitySource(false, 255), 0.5, false,
                                false);
  ComposePairScaled(fade, dst, CDoubleRect{0, 0, 200, 50}, a, nullptr, b, nullptr);
  EXPECT_NE(dst.GetRow(10)[119], 0u);
  EXPECT_EQ(dst.GetRow(10)[120], 0u);
  EXPECT_EQ(dst.GetRow(10)[199], 0u);
}

// Bilinear sampling bounds: a source rectangle ending left of the image's edge is never read
// past; one reaching the edge samples the whole image.
TEST(CompositeLoops, SmoothSamplingStaysInItsBounds) {
  CSurface src;
  Fill(src, 100, 100, [](int x, int y) {
    const bool inner = x >= 10 && x < 20 && y >= 10 && y < 20;
    return inner ? 0xFF404040u : 0xFFFF0000u;
  });
  const COpacitySource& full = GetOpacitySource(false, 255);
  CSurface dst;
  Solid(dst, 40, 40, 0u);
  const CIntRect inner{10, 10, 20, 20};
  ComposeScaledSmooth(full, GetPixelOperator(1), dst, CDoubleRect{0.25, 0.25, 30.25, 30.25}, src,
                      &inner, nullptr);
  for (int y = 1; y < 30; ++y) {
    for (int x = 1; x < 30; ++x) ASSERT_EQ(dst.GetRow(y)[x], 0xFF404040u) << x << "," << y;
  }
  const CIntRect toEdge{10, 10, 100, 100};
  ComposeScaledSmooth(full, GetPixelOperator(1), dst, CDoubleRect{0, 0, 270, 270}, src, &toEdge,
                      nullptr);
  EXPECT_NE(dst.GetRow(0)[0], 0xFF404040u);  // column and row 9 mixed in

  // The affine smooth loop takes its source rectangle's last column again at the edge.
  CSurface affineDst;
  Solid(affineDst, 40, 40, 0u);
  CTexturedQuad quad;
  quad.dst = &affineDst;
  quad.src = &src;
  int opacity = 0;
  ASSERT_TRUE(SetUpAffineBlitSmooth(src, Placement(0, 0, 3, 3, 0), &inner, true, false,
                                    quad.srcCorners, quad.dstCorners, opacity));
  ComposeAffineSmooth(full, GetPixelOperator(1), quad, &inner);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) ASSERT_EQ(affineDst.GetRow(y)[x], 0xFF404040u) << x << "," << y;
  }
}

// Tinted and Gouraud loops scale the texel's channels and the weight.
TEST(CompositeLoops, TintAndGouraudScaleTexelsAndWeights) {
  CSurface src;
  Solid(src, 4, 4, 0xFFC8C8C8u);
  CSurface dst;
  Solid(dst, 8, 8, 0xFF000000u);
  CTexturedQuad quad;
  quad.dst = &dst;
  quad.src = &src;
  int opacity = 0;
  ASSERT_TRUE(SetUpAffineBlit(src, Placement(0, 0), nullptr, true, false, quad.srcCorners,
                              quad.dstCorners, opacity));
  ComposeAffineTinted(GetOpacitySource(false, 255), GetPixelOperator(1), quad, 0xFF808080u);
  // Weight (255 x 256) >> 8 = 255: a full copy of the tinted texel (alpha kept from the texel).
  EXPECT_EQ(dst.GetRow(1)[1], 0xFF646464u);
  const Pixel colours[4] = {0xFF804020u, 0xFF804020u, 0xFF804020u, 0xFF804020u};
  ComposeAffineGouraud(GetOpacitySource(false, 255), GetPixelOperator(1), quad, colours);
  EXPECT_EQ(dst.GetRow(2)[2], 0xFF000000u | ((200 * 0x80) >> 8) << 16 | ((200 * 0x40) >> 8) << 8 |
                                  ((200 * 0x20) >> 8));
}

// The Gouraud loop as one call per pixel: weight, scaled texel, weight rule.
void PlainGouraud(const COpacitySource& weights, const CPixelOperator& op,
                  const CTexturedQuad& quad, const Pixel colours[4]) {
  CIntRect clip;
  if (!sampling::ClipArea(*quad.dst, quad.clipRect, clip)) return;
  int top = 0;
  int bottom = -1;
  CQuadScan scan;
  scan.SetUpQuadUVColor(clip, quad.dstCorners[0], quad.dstCorners[1], quad.dstCorners[2],
                        quad.dstCorners[3], quad.srcCorners[0], quad.srcCorners[1],
                        quad.srcCorners[2], quad.srcCorners[3], colours[0], colours[1], colours[2],
                        colours[3], top, bottom);
  for (int row = top; row <= bottom; ++row) {
    int x0, x1, u, v, du, dv, count, r, g, b, a, dr, dg, db, da;
    if (!scan.GetSpanUVColor(row, clip, x0, x1, u, v, du, dv, r, g, b, a, dr, dg, db, da, count))
      continue;
    Pixel* dst = quad.dst->GetRow(row) + x0;
    for (int i = 0; i < count; ++i) {
      Pixel texel;
      sampling::GatherNearest(*quad.src, u + std::int64_t{du} * i, v + std::int64_t{dv} * i, du, dv,
                              1, &texel);
      const auto weight = static_cast<std::uint32_t>(weights.GetWeight(dst + i, &texel));
      const int w = static_cast<int>((weight * static_cast<std::uint32_t>(a)) >> 24);
      const auto scale = [&texel](int shift, int accumulator) {
        return ((((texel >> shift) & 0xFF) * ((static_cast<Pixel>(accumulator) >> 16) & 0xFF)) >> 8)
               << shift;
      };
      const Pixel scaled = (texel & 0xFF000000u) | scale(16, r) | scale(8, g) | scale(0, b);
      op.ApplyWeighted(dst + i, &scaled, &w);
      r += dr;
      g += dg;
      b += db;
      a += da;
    }
  }
}

// The Gouraud loop takes a chunk's weights and texels at once and hands them to the operator's
// row: on random turned quads, colours, pictures, every mode and weight source, it draws what
// the per-pixel calls draw.
TEST(CompositeLoops, GouraudRowsMatchThePerPixelCalls) {
  std::mt19937 random(68);
  for (int trial = 0; trial < 120; ++trial) {
    const bool alpha = trial % 2 == 0;
    CSurface src;
    compositing_tests::FillRandom(src, 7 + trial % 5, 6 + trial % 3, random, alpha);
    CSurface base;
    compositing_tests::FillRandom(base, 40, 36, random, true);
    const double degrees = static_cast<double>(random() % 360);
    const double scale = 1.0 + static_cast<double>(random() % 300) / 100.0;
    CTexturedQuad quad;
    quad.src = &src;
    int opacity = 0;
    ASSERT_TRUE(SetUpAffineBlit(src, Placement(18, 16, scale, scale * 0.8, degrees), nullptr,
                                trial % 3 == 0, trial % 4 == 0, quad.srcCorners, quad.dstCorners,
                                opacity));
    Pixel colours[4];
    for (Pixel& c : colours) c = static_cast<Pixel>(random());
    const int mode = 1 + trial % kBlendModeCount;
    const int drawOpacity = trial % 3 == 1 ? 255 : static_cast<int>(random() % 255);
    // Both draw into one picture (Dissolve picks by the destination's address).
    CSurface dst;
    Fill(dst, 40, 36, [&base](int x, int y) { return base.GetRow(y)[x]; });
    const auto restore = [&] {
      for (int y = 0; y < 36; ++y) std::copy_n(base.GetRow(y), 40, dst.GetRow(y));
    };
    quad.dst = &dst;
    ComposeAffineGouraud(GetOpacitySource(alpha, drawOpacity), GetPixelOperator(mode), quad,
                         colours);
    const std::vector<Pixel> ours = Pixels(dst);
    restore();
    PlainGouraud(GetOpacitySource(alpha, drawOpacity), GetPixelOperator(mode), quad, colours);
    const std::vector<Pixel> plain = Pixels(dst);
    ASSERT_NE(ours, Pixels(base)) << "trial " << trial << " drew nothing";
    for (std::size_t i = 0; i < ours.size(); ++i)
      ASSERT_EQ(ours[i], plain[i])
          << "trial " << trial << " mode " << mode << " at " << i % 40 << "," << i / 40;
  }
}

// Writes the B pixel it is handed, to show what the two-source loops sample.
class CShowB final : public CPairOperator {
 public:
  void Apply(Pixel* dst, const Pixel*, const Pixel* b) const override { *dst = *b; }
};

// The smooth affine pair: B fades out at its edges (neighbours from outside lose their alpha) and
// is 0 where no neighbour lies inside it; the nearest pair skips pixels outside B.
TEST(CompositeLoops, AffinePairsTreatBsEdges) {
  CSurface a;
  Solid(a, 8, 8, 0xFF101010u);
  CSurface b;
  Solid(b, 4, 8, 0xFFC86432u);
  CSurface dst;
  Solid(dst, 12, 12, 0x11111111u);
  CTexturedQuad quad;
  quad.dst = &dst;
  quad.src = &a;
  int opacity = 0;
  ASSERT_TRUE(SetUpAffineBlitSmooth(a, Placement(0, 0), nullptr, true, false, quad.srcCorners,
                                    quad.dstCorners, opacity));
  ComposePairAffineSmooth(CShowB(), quad, b);
  // Flipped: destination column x samples around source column 7 - x.
  EXPECT_EQ(dst.GetRow(3)[5], 0xFFC86432u);  // source column 2: inside B
  EXPECT_EQ(dst.GetRow(3)[0], 0u);           // source column 7: no neighbour inside B
  EXPECT_EQ(dst.GetRow(3)[9], 0x11111111u);  // outside the quad
  ComposePairAffine(CShowB(), quad, b);
  EXPECT_EQ(dst.GetRow(3)[0], 0u);  // skipped: still what the smooth pass wrote
  EXPECT_EQ(dst.GetRow(3)[6], 0xFFC86432u);

  // Half a pixel off B's right edge the outside neighbour keeps its colour but not its alpha.
  Solid(dst, 12, 12, 0x11111111u);
  ASSERT_TRUE(SetUpAffineBlitSmooth(a, Placement(0.5, 0), nullptr, false, false, quad.srcCorners,
                                    quad.dstCorners, opacity));
  ComposePairAffineSmooth(CShowB(), quad, b);
  const Pixel edge = dst.GetRow(3)[4];  // samples between source columns 3 (inside) and 4 (outside)
  EXPECT_EQ(edge & 0x00FFFFFFu, 0x00C86432u);
  EXPECT_LT(edge >> 24, 0xFFu);
  EXPECT_GT(edge >> 24, 0u);
}

// The Normal mask-wipe kernels: past the threshold band the source is whole (at the opacity),
// inside it mixed by the level, below it untouched.
TEST(MaskWipes, NormalKernelsFollowTheThresholdBands) {
  // Softness 1: step 65536; at progress 0.5 the offset is 257 x 0.5 x 65536 - 65536 = 8355840.
  // Mask 127 gives level 65536 x 127 - 8355840 = -32768, below the band (up to 255); mask 255
  // gives 8355840, past it (above 65279).
  CSurface mask;
  Fill(mask, 3, 1, [](int x, int) { return static_cast<Pixel>(std::array{0, 127, 255}[x]); });
  CSurface src;
  Solid(src, 3, 1, 0x80C86432u);
  src.SetHasAlpha(true);
  const auto run = [&](auto kernel) {
    CSurface dst;
    Solid(dst, 3, 1, 0xFF000000u);
    kernel(dst);
    return std::array{dst.GetRow(0)[0], dst.GetRow(0)[1], dst.GetRow(0)[2]};
  };
  auto plain =
      run([&](CSurface& d) { MaskWipeNormal(d, 0, 0, src, nullptr, nullptr, mask, 1, 0, 0, 0.5); });
  EXPECT_EQ(plain[1], 0xFF000000u);
  EXPECT_EQ(plain[2], 0x80C86432u);
  auto opacity = run([&](CSurface& d) {
    MaskWipeNormalOpacity(d, 0, 0, src, nullptr, nullptr, mask, 1, 0, 0, 0.5, 100);
  });
  EXPECT_EQ(opacity[2], 0xFF4E2713u);  // 0xC8, 0x64, 0x32 at weight 100 over black: 78, 39, 19
  auto alpha = run([&](CSurface& d) {
    MaskWipeNormalAlphaOpacity(d, 0, 0, src, nullptr, nullptr, mask, 1, 0, 0, 0.5, 200);
  });
  EXPECT_EQ(alpha[2], 0xFF4E2713u);  // weight (0x80 x 200) >> 8 = 100 again
  EXPECT_EQ(alpha[0], 0xFF000000u);

  // Softness 255: step 65536 / 255 = 257, offset trunc(511 x 0.519 x 257 - 65536) = 2622. Mask
  // 127 lies inside the band at level 257 x 127 - 2622 = 30017 and mixes by 30017 >> 8 = 117:
  // 0xC8, 0x64, 0x32 become 91, 45, 22.
  auto soft = run(
      [&](CSurface& d) { MaskWipeNormal(d, 0, 0, src, nullptr, nullptr, mask, 255, 0, 0, 0.519); });
  EXPECT_EQ(soft[1], 0xFF5B2D16u);
  EXPECT_EQ(soft[0], 0xFF000000u);
}

// The pixels of an 8 x 8 surface, one row per line: '.' where the pixel is still untouched, '#'
// where something was drawn.
std::string DrawnMask(const CSurface& surface, Pixel untouched) {
  std::string mask;
  for (int y = 0; y < surface.GetHeight(); ++y) {
    for (int x = 0; x < surface.GetWidth(); ++x)
      mask += surface.GetRow(y)[x] == untouched ? '.' : '#';
    mask += '\n';
  }
  return mask;
}

// Sources without pixels draw nothing; source rectangles reaching beyond every edge of the picture
// draw exactly the picture's part of the placement and read nothing outside it.
TEST(CompositeLoops, EmptySourcesAndWildPlacementsAreHarmless) {
  constexpr Pixel kUntouched = 0x11111111u;
  std::string nothing;
  for (int row = 0; row < 8; ++row) nothing += "........\n";
  CSurface empty;
  CSurface dst;
  Solid(dst, 8, 8, kUntouched);
  const COpacitySource& full = GetOpacitySource(false, 255);
  ComposeStraight(full, GetPixelOperator(7), dst, 0, 0, empty, nullptr, nullptr);
  ComposeScaled(full, GetPixelOperator(7), dst, CDoubleRect{0, 0, 8, 8}, empty, nullptr, nullptr);
  EXPECT_EQ(DrawnMask(dst, kUntouched), nothing);

  // The 130-pixel source rectangle starts 50 pixels before the 3 x 3 picture: stretched onto 600
  // pixels from x = -100 the picture lands at x = 130.8 and beyond; onto 16.75 pixels from
  // x = -7.5 at x = -1.06 to -0.67, and far below. Neither reaches the destination.
  CSurface src;
  Solid(src, 3, 3, 0xFFFFFFFFu);
  const CIntRect outside{-50, -50, 80, 80};
  ComposeScaled(full, GetPixelOperator(1), dst, CDoubleRect{-100, -3, 500, 1000}, src, &outside,
                nullptr);
  ComposeScaledSmooth(full, GetPixelOperator(1), dst, CDoubleRect{-7.5, -2.5, 9.25, 400}, src,
                      &outside, nullptr);
  EXPECT_EQ(DrawnMask(dst, kUntouched), nothing);

  // Turned by 45 degrees (counter-clockwise on screen) at 5 x, the picture's corner sits at
  // (-3, -3) and its edges run up-right and down-right from there: only the pixels right of the
  // diagonal x = y lie inside it.
  const std::string kRightOfDiagonal =
      ".#######\n"
      "..######\n"
      "...#####\n"
      "....####\n"
      ".....###\n"
      "......##\n"
      ".......#\n"
      "........\n";
  CTexturedQuad quad;
  quad.dst = &dst;
  quad.src = &src;
  int opacity = 0;
  ASSERT_TRUE(SetUpAffineBlitSmooth(src, Placement(-3, -3, 5, 5, 45), &outside, false, false,
                                    quad.srcCorners, quad.dstCorners, opacity));
  ComposeAffine(full, GetPixelOperator(1), quad);
  EXPECT_EQ(DrawnMask(dst, kUntouched), kRightOfDiagonal);
  Solid(dst, 8, 8, kUntouched);
  ComposeAffineSmooth(full, GetPixelOperator(1), quad, &outside);
  EXPECT_EQ(DrawnMask(dst, kUntouched), kRightOfDiagonal);
}

}  // namespace
