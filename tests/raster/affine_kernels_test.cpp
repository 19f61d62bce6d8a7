// The affine kernels: every member's forms agree, the spot values hold, and no placement makes
// a kernel read outside its source.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "compositing_test_support.h"
#include "raster/affine_kernels.h"
#include "raster/affine_kernels_sampling.h"
#include "raster/layer_composite.h"
#include "tests/support/golden_pictures.h"

namespace {

using compositing_tests::FillRandom;
using compositing_tests::Placement;
using kernel_tests::CFormScope;
using kernel_tests::Fill;
using kernel_tests::Pixels;
using velmora_test::PictureDifference;
using Pixel = std::uint32_t;

struct CMember {
  const char* name;
  std::function<void(const CTexturedQuad&, int opacity, Pixel colour)> call;
};

#define TEXTURED(K)                                      \
  {                                                      \
#K, [](const CTexturedQuad& q, int, Pixel) { K(q); } \
  }
#define TEXTURED_O(K)                                         \
  {                                                           \
#K, [](const CTexturedQuad& q, int o, Pixel) { K(q, o); } \
  }
#define TINTED(K)                                             \
  {                                                           \
#K, [](const CTexturedQuad& q, int, Pixel c) { K(q, c); } \
  }
#define COLOURED(K)                                                          \
  {                                                                          \
#K, [](const CTexturedQuad& q, int, Pixel c) {                             \
     CColorQuad quad;                                                         \
     quad.dst = q.dst;                                                        \
     quad.clipRect = q.clipRect;                                              \
     std::copy(q.dstCorners, q.dstCorners + 4, quad.corners);                 \
     K(quad, c);                                                              \
   } \
  }
#define FAMILY(Op)                                                 \
  TEXTURED(Blit##Op##Affine), TEXTURED_O(Blit##Op##AffineOpacity), \
      TEXTURED(Blit##Op##AffineAlpha), TEXTURED_O(Blit##Op##AffineAlphaOpacity)

const std::vector<CMember>& Members() {
  static const std::vector<CMember> members = {FAMILY(Normal),
                                               FAMILY(Add),
                                               FAMILY(Sub),
                                               FAMILY(Multiply),
                                               FAMILY(Screen),
                                               FAMILY(Overlay),
                                               TEXTURED(BlitNormalAffineSmooth),
                                               TEXTURED_O(BlitNormalAffineSmoothOpacity),
                                               TEXTURED(BlitNormalAffineSmoothAlpha),
                                               TEXTURED_O(BlitNormalAffineSmoothAlphaOpacity),
                                               TINTED(BlitNormalAffineTinted),
                                               TINTED(BlitNormalAffineTintedAlpha),
                                               COLOURED(FillQuadColor),
                                               COLOURED(BlendQuadColor),
                                               COLOURED(AddQuadColorOpacity),
                                               COLOURED(SubQuadColorOpacity),
                                               COLOURED(MultiplyQuadColorOpacity),
                                               COLOURED(ScreenQuadColorOpacity),
                                               COLOURED(OverlayQuadColorOpacity),
                                               COLOURED(AddQuadColor),
                                               COLOURED(SubQuadColor),
                                               COLOURED(MultiplyQuadColor),
                                               COLOURED(ScreenQuadColor),
                                               COLOURED(OverlayQuadColor)};
  return members;
}
// The table's macros end here: the file may be compiled together with others.
#undef TEXTURED
#undef TEXTURED_O
#undef TINTED
#undef COLOURED
#undef FAMILY

// A quad of the whole source placed by the transform, for nearest or bilinear sampling.
CTexturedQuad QuadFor(CSurface& dst, const CSurface& src, const CTransform2D& transform,
                      bool smooth, const CIntRect* clip = nullptr, bool flipH = false,
                      bool flipV = false) {
  CTexturedQuad quad;
  quad.dst = &dst;
  quad.src = &src;
  quad.clipRect = clip;
  int opacity = 0;
  const bool ok = smooth ? SetUpAffineBlitSmooth(src, transform, nullptr, flipH, flipV,
                                                 quad.srcCorners, quad.dstCorners, opacity)
                         : SetUpAffineBlit(src, transform, nullptr, flipH, flipV, quad.srcCorners,
                                           quad.dstCorners, opacity);
  EXPECT_TRUE(ok);
  return quad;
}

// Every member writes the same bytes in every form, over random pictures, placements, clips,
// opacities and colours.
TEST(AffineKernels, EveryFormEqualsThePlainForm) {
  std::mt19937 random(77);
  for (int round = 0; round < 12; ++round) {
    CSurface src;
    FillRandom(src, 5 + static_cast<int>(random() % 20), 5 + static_cast<int>(random() % 20),
               random, true);
    CSurface background;
    FillRandom(background, 64, 48, random, false);
    const double degrees = static_cast<double>(random() % 360);
    const double scale = 0.5 + (random() % 300) / 100.0;
    const CTransform2D transform = Placement(10 + random() % 40, 5 + random() % 30, scale,
                                             scale * (random() % 2 ? 1 : -1), degrees);
    const CIntRect clip{static_cast<int>(random() % 10), static_cast<int>(random() % 10), 60, 44};
    const int opacity = 1 + static_cast<int>(random() % 254);
    const Pixel colour = static_cast<Pixel>(random());
    for (const CMember& member : Members()) {
      const bool smooth = std::string(member.name).find("Smooth") != std::string::npos;
      CSurface plain;
      for (EKernelForm form : kernel_tests::AvailableForms()) {
        CSurface dst;
        Fill(dst, 64, 48, [&](int x, int y) { return background.GetRow(y)[x]; });
        const CFormScope scope(form);
        member.call(QuadFor(dst, src, transform, smooth, &clip), opacity, colour);
        if (form == EKernelForm::Plain) {
          Fill(plain, 64, 48, [&](int x, int y) { return dst.GetRow(y)[x]; });
          EXPECT_NE(PictureDifference(plain, background), "") << member.name << " drew nothing";
        } else {
          EXPECT_EQ(PictureDifference(dst, plain), "")
              << member.name << " " << kernel_tests::FormName(form);
        }
      }
    }
  }
}

// Turned draws of a larger picture onto a destination wider than a chunk of texels: the wide form
// gathers the texels of runs inside the picture eight at a time, and every nearest member writes
// the plain form's bytes, along whole runs, at their ends and across chunk boundaries.
TEST(AffineKernels, LongTurnedSpansMatchThePlainForm) {
  std::mt19937 random(5);
  CSurface src;
  FillRandom(src, 120, 90, random, true);
  CSurface background;
  FillRandom(background, 320, 32, random, false);
  constexpr double kDegrees[] = {30, 211};
  for (double degrees : kDegrees) {
    const CTransform2D transform = Placement(160, 16, 3.1, 2.9, degrees);
    for (const CMember& member : Members()) {
      const std::string name = member.name;
      if (name.find("Affine") == std::string::npos || name.find("Smooth") != std::string::npos)
        continue;
      CSurface plain;
      for (EKernelForm form : kernel_tests::AvailableForms()) {
        CSurface dst;
        Fill(dst, 320, 32, [&](int x, int y) { return background.GetRow(y)[x]; });
        const CFormScope scope(form);
        member.call(QuadFor(dst, src, transform, false), 200, 0x80C08040u);
        if (form == EKernelForm::Plain) {
          Fill(plain, 320, 32, [&](int x, int y) { return dst.GetRow(y)[x]; });
        } else {
          EXPECT_EQ(PictureDifference(dst, plain), "")
              << name << " " << degrees << " " << kernel_tests::FormName(form);
        }
      }
    }
  }
}

// A turn of 180 degrees at scale 1 samples every source pixel exactly once, mirrored both ways.
TEST(AffineKernels, HalfTurnSamplesEveryPixelOnce) {
  CSurface src;
  Fill(src, 6, 4, [](int x, int y) { return 0xFF000000u | static_cast<Pixel>(y * 16 + x); });
  CSurface dst;
  Fill(dst, 20, 20, [](int, int) { return 0u; });
  BlitNormalAffine(QuadFor(dst, src, Placement(10, 8, 1, 1, 180), false));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(dst.GetRow(8 - 4 + y)[10 - 6 + x], src.GetRow(3 - y)[5 - x]) << x << "," << y;
    }
  }
}

// Bilinear members at whole-pixel placement reproduce the picture; edge samples read the edge
// pixels again instead of anything outside.
TEST(AffineKernels, BilinearAtWholePixelsReproducesTheSource) {
  CSurface src;
  Fill(src, 5, 3, [](int x, int y) { return 0xFF000000u | static_cast<Pixel>(x * 40 + y * 7); });
  CSurface dst;
  Fill(dst, 12, 8, [](int, int) { return 0xFF123456u; });
  // A flip makes the transform count as affine while keeping whole pixels.
  BlitNormalAffineSmooth(QuadFor(dst, src, Placement(2, 3), true, nullptr, true, false));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(dst.GetRow(3 + y)[2 + x], src.GetRow(y)[4 - x] & 0x00FFFFFFu) << x << "," << y;
    }
  }
}

// The packed bilinear mix computes the per-byte formula exactly.
TEST(AffineKernels, BilinearMixMatchesThePerByteFormula) {
  std::mt19937 random(21);
  for (int i = 0; i < 20000; ++i) {
    const Pixel p[4] = {static_cast<Pixel>(random()), static_cast<Pixel>(random()),
                        static_cast<Pixel>(random()), static_cast<Pixel>(random())};
    const int fx = static_cast<int>(random() % 256);
    const int fy = static_cast<int>(random() % 256);
    Pixel expected = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const auto c = [shift](Pixel v) { return static_cast<int>((v >> shift) & 0xFF); };
      const int top = c(p[0]) * (256 - fx) + c(p[1]) * fx;
      const int bottom = c(p[2]) * (256 - fx) + c(p[3]) * fx;
      expected |= static_cast<Pixel>((top * (256 - fy) + bottom * fy) >> 16) << shift;
    }
    ASSERT_EQ(sampling::MixFour(p[0], p[1], p[2], p[3], fx, fy), expected);
  }
}

// Spot values of single pixels.
TEST(AffineKernels, SpotValues) {
  CSurface dst;
  CSurface src;
  const auto draw = [&](Pixel s, Pixel d, const std::function<void(const CTexturedQuad&)>& kernel) {
    Fill(src, 1, 1, [s](int, int) { return s; });
    Fill(dst, 1, 1, [d](int, int) { return d; });
    kernel(QuadFor(dst, src, Placement(0, 0), false, nullptr, true));
    return dst.GetRow(0)[0];
  };
  // (a (o + 1)) >> 8: a = 255, o = 254 blends by 254; a = 1 leaves the pixel.
  EXPECT_EQ(draw(0xFF0000FFu, 0x11000000u,
                 [](const CTexturedQuad& q) { BlitNormalAffineAlphaOpacity(q, 254); }),
            static_cast<Pixel>((255 * 254 + 0 * 2) >> 8));
  EXPECT_EQ(draw(0x010000FFu, 0x11223344u,
                 [](const CTexturedQuad& q) { BlitNormalAffineAlphaOpacity(q, 254); }),
            0x11223344u);
  // A white tint lowers each non-zero channel by one level; a black one gives black.
  EXPECT_EQ(draw(0xFF80FF01u, 0x11223344u,
                 [](const CTexturedQuad& q) { BlitNormalAffineTinted(q, 0xFFFFFFFFu); }),
            static_cast<Pixel>((0x80 * 255 >> 8) << 16 | (0xFF * 255 >> 8) << 8 | 0));
  EXPECT_EQ(draw(0xFF80FF01u, 0x11223344u,
                 [](const CTexturedQuad& q) { BlitNormalAffineTinted(q, 0xFF000000u); }),
            0u);
  // Add with alpha and opacity: w = 255 adds the whole source, the alpha byte is kept.
  EXPECT_EQ(draw(0xFF102030u, 0x7F010203u,
                 [](const CTexturedQuad& q) { BlitAddAffineAlphaOpacity(q, 254); }),
            static_cast<Pixel>(0x7F000000u | (0x01 + ((0x10 * 254) >> 8)) << 16 |
                               (0x02 + ((0x20 * 254) >> 8)) << 8 | (0x03 + ((0x30 * 254) >> 8))));
}

// The colour quads: Multiply at full strength of white multiplies by 254, black by 0.
TEST(AffineKernels, ColourQuadSpotValues) {
  CSurface dst;
  const auto fill = [&](Pixel d, Pixel colour, void (*kernel)(const CColorQuad&, Pixel)) {
    Fill(dst, 4, 4, [d](int, int) { return d; });
    CColorQuad quad;
    quad.dst = &dst;
    quad.corners[0] = {0, 0};
    quad.corners[1] = {4 << 16, 0};
    quad.corners[2] = {4 << 16, 4 << 16};
    quad.corners[3] = {0, 4 << 16};
    kernel(quad, colour);
    return dst.GetRow(1)[1];
  };
  EXPECT_EQ(fill(0x00C8C8C8u, 0xFFFFFFFFu, MultiplyQuadColorOpacity),
            0x00C6C6C6u);  // 200 x 254 >> 8
  EXPECT_EQ(fill(0x00C8C8C8u, 0xFF000000u, MultiplyQuadColorOpacity), 0u);
  EXPECT_EQ(fill(0x44C8C8C8u, 0x80FF0000u, FillQuadColor), 0x80FF0000u);
  EXPECT_EQ(fill(0x44646464u, 0x80C80000u, AddQuadColorOpacity),
            static_cast<Pixel>(0x44000000u | (100 + (200 * 128 >> 8)) << 16 | 100 << 8 | 100));
  // The forced members ignore the colour's alpha.
  EXPECT_EQ(fill(0x44646464u, 0x01C80000u, AddQuadColor), 0x44FF6464u);
}

// A quad entirely outside the clip rectangle, or whose span rounds to nothing, draws nothing.
TEST(AffineKernels, QuadsOutsideTheClipDrawNothing) {
  CSurface src;
  Fill(src, 4, 4, [](int, int) { return 0xFFFFFFFFu; });
  CSurface dst;
  Fill(dst, 20, 20, [](int, int) { return 0u; });
  const CIntRect clip{0, 0, 20, 5};
  BlitNormalAffine(QuadFor(dst, src, Placement(5, 10, 1, 1, 30), false, &clip));
  CTexturedQuad thin = QuadFor(dst, src, Placement(5, 5, 0.1, 1, 0), false);
  BlitNormalAffine(thin);
  for (Pixel p : Pixels(dst)) ASSERT_EQ(p, 0u);
}

// Whatever corners the caller passes, reads stay inside the source (the sanitizer watches the
// reads); positions beyond an edge take the edge pixel. A source without pixels draws nothing.
TEST(AffineKernels, CornersBeyondTheSourceNeverReadOutsideIt) {
  CSurface src;
  Fill(src, 3, 2, [](int x, int y) { return 0xFF000000u | static_cast<Pixel>(x + 10 * y); });
  CSurface dst;
  Fill(dst, 16, 16, [](int, int) { return 0u; });
  CTexturedQuad quad;
  quad.dst = &dst;
  quad.src = &src;
  const CIntPoint dstCorners[4] = {{0, 0}, {16 << 16, 0}, {16 << 16, 16 << 16}, {0, 16 << 16}};
  const CIntPoint srcCorners[4] = {
      {-5 << 16, -7 << 16}, {9 << 16, -7 << 16}, {9 << 16, 8 << 16}, {-5 << 16, 8 << 16}};
  std::copy(dstCorners, dstCorners + 4, quad.dstCorners);
  std::copy(srcCorners, srcCorners + 4, quad.srcCorners);
  for (const CMember& member : Members()) member.call(quad, 100, 0x80FFFFFFu);
  BlitNormalAffine(quad);
  EXPECT_EQ(dst.GetRow(0)[0], src.GetRow(0)[0]);
  EXPECT_EQ(dst.GetRow(15)[15], src.GetRow(1)[2]);

  CSurface empty;
  quad.src = &empty;
  Fill(dst, 16, 16, [](int, int) { return 0u; });
  BlitNormalAffine(quad);
  BlitNormalAffineSmooth(quad);
  for (Pixel p : Pixels(dst)) ASSERT_EQ(p, 0u);
}

}  // namespace
