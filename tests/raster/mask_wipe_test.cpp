// Tests of the mask wipes: the level arithmetic, the operators' weights, the ends of the
// progress range and where the mask is read.
#include "raster/mask_wipe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "effects_test_support.h"
#include "foundation/math2d.h"
#include "raster/draw_image.h"
#include "raster/surface.h"

using effect_tests::MakeFilled;

namespace {

// Writes the weight it was called with into the destination pixel (255 for ApplyFull).
class CWeightRecorder : public CPixelOperator {
 public:
  void Apply(std::uint32_t* dst, const std::uint32_t*, const int* weight) const override {
    *dst = static_cast<std::uint32_t>(*weight);
  }
  void ApplyFull(std::uint32_t* dst, const std::uint32_t*) const override { *dst = 255; }
};

class CFixedWeight : public COpacitySource {
 public:
  explicit CFixedWeight(int weight) : m_weight(weight) {}
  int GetWeight(const std::uint32_t*, const std::uint32_t*) const override { return m_weight; }
  void GetWeightRow(const std::uint32_t*, const std::uint32_t*, int count,
                    int* weights) const override {
    for (int i = 0; i < count; ++i) weights[i] = m_weight;
  }

 private:
  int m_weight;
};

using effect_tests::kUntouched;

// The weight a mask value gets, or kUntouched when the pixel is left alone.
std::uint32_t WeightOf(const CPairOperator& op, std::uint32_t maskValue) {
  std::uint32_t dst = kUntouched;
  const std::uint32_t src = 0xFF123456u;
  op.Apply(&dst, &src, &maskValue);
  return dst;
}

}  // namespace

// softness 255 at progress 0.5: step 257, offset 127, and the levels of the edge mask values.
TEST(MaskWipe, LevelsAndCoverage) {
  const CMaskWipeLevels levels(255, 0.5);
  EXPECT_EQ(levels.step, 257);
  EXPECT_EQ(levels.offset, 127);
  struct SCase {
    std::uint32_t mask;
    std::int64_t level;
    std::uint32_t weight;  // at full source weight 255
  };
  constexpr SCase kCases[] = {{0, -127, kUntouched}, {1, 130, kUntouched}, {2, 387, 1},
                              {254, 65151, 254},     {255, 65408, 255},    {0xFFFFFF02u, 387, 1}};
  const CWeightRecorder recorder;
  const CFixedWeight full(255);
  const CMaskWipeOperator op(recorder, full, 255, 0.5);
  for (const SCase& c : kCases) {
    EXPECT_EQ(levels.Level(c.mask), c.level) << c.mask;
    EXPECT_EQ(WeightOf(op, c.mask), c.weight) << c.mask;
  }
  // A partial source weight is scaled by the coverage: ((t >> 8) x (w + 1)) >> 8.
  const CFixedWeight half(100);
  const CMaskWipeOperator partial(recorder, half, 255, 0.5);
  EXPECT_EQ(WeightOf(partial, 254), 100u);  // (254 x 101) >> 8
  EXPECT_EQ(WeightOf(partial, 255), 100u);
}

// Softness 1 gives a hard edge; softness 0 and below, which would divide by zero, act as 1.
TEST(MaskWipe, HardEdgeAndZeroSoftness) {
  const CWeightRecorder recorder;
  const CFixedWeight full(255);
  for (int softness : {1, 0, -5}) {
    const CMaskWipeLevels levels(softness, 0.3);
    EXPECT_EQ(levels.step, 65536) << softness;
    const CMaskWipeOperator op(recorder, full, softness, 0.3);
    int partial = 0;
    int last = -1;
    for (std::uint32_t m = 0; m < 256; ++m) {
      const std::uint32_t w = WeightOf(op, m);
      if (w != kUntouched && w != 255) ++partial;
      const int state = w == kUntouched ? 0 : (w == 255 ? 2 : 1);
      EXPECT_GE(state, last) << "levels rise with the mask value";
      last = state;
    }
    EXPECT_LE(partial, 1) << softness;
  }
  // The colour operator follows the same levels.
  const CMaskWipeColorOperator colour(recorder, 0, 0.3, 0xFF00FF00u);
  std::uint32_t dst = kUntouched;
  const std::uint32_t low = 0;
  colour.ApplyFull(&dst, &low);
  EXPECT_EQ(dst, kUntouched);
  const std::uint32_t high = 255;
  colour.ApplyFull(&dst, &high);
  EXPECT_EQ(dst, 255u);
  const int weight = 40;
  colour.Apply(&dst, &high, &weight);
  EXPECT_EQ(dst, 40u);
}

// Progress 0 draws as DrawImage / DrawColorRect; progress 1 draws nothing.
TEST(MaskWipe, EndsOfTheProgressRange) {
  CSurface src;
  effect_tests::MakeSheetPicture(src, 20, 16);
  CSurface mask;
  MakeFilled(mask, 20, 16, 0x80);
  CTransform2D transform;
  transform.matrix.m20 = 3;
  transform.matrix.m21 = 2;
  transform.alpha = 0.7;
  for (int mode : {1, 2, 9}) {
    CSurface a, b;
    MakeFilled(a, 30, 24, 0xFF204060u);
    MakeFilled(b, 30, 24, 0xFF204060u);
    DrawImageMaskWipe(a, src, transform, nullptr, nullptr, mode, false, mask, 64, 0.0);
    DrawImage(b, src, transform, nullptr, nullptr, mode, false, false, false, kNoTint);
    ASSERT_EQ(0, std::memcmp(a.GetPixels(), b.GetPixels(), 30 * 24 * 4)) << mode;
    DrawColorMaskWipe(a, 0xC0FF8000u, transform, 20, 16, nullptr, mode, mask, 64, 0.0);
    DrawColorRect(b, 0xC0FF8000u, transform, 20, 16, nullptr, mode);
    ASSERT_EQ(0, std::memcmp(a.GetPixels(), b.GetPixels(), 30 * 24 * 4)) << mode;
    CSurface c;
    MakeFilled(c, 30, 24, 0xFF204060u);
    DrawImageMaskWipe(c, src, transform, nullptr, nullptr, mode, false, mask, 64, 1.0);
    DrawColorMaskWipe(c, 0xC0FF8000u, transform, 20, 16, nullptr, mode, mask, 64, 1.0);
    for (int i = 0; i < 30 * 24; ++i) ASSERT_EQ(c.GetPixels()[i], 0xFF204060u);
  }
}

// A picture placed straight at (100, 50) reads mask pixel (0, 0) for its own top-left pixel,
// in every mode and with or without smoothing; a scaled picture reads the mask at its source
// coordinates.
TEST(MaskWipe, MaskIsReadUnderThePicture) {
  CSurface src;
  MakeFilled(src, 4, 4, 0xFFFFFFFFu);
  CSurface mask;
  MakeFilled(mask, 4, 4, 0);
  mask.GetRow(0)[0] = 255;
  CTransform2D at;
  at.matrix.m20 = 100;
  at.matrix.m21 = 50;
  for (int mode : {1, 2, 5, 9}) {
    for (bool smooth : {false, true}) {
      CSurface dst;
      MakeFilled(dst, 110, 60, 0xFF000000u);
      DrawImageMaskWipe(dst, src, at, nullptr, nullptr, mode, smooth, mask, 16, 0.5);
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 110; ++x) {
          const bool lit = (dst.GetRow(y)[x] & 0xFFFFFF) != 0;
          ASSERT_EQ(lit, x == 100 && y == 50) << mode << " " << smooth << " at " << x << "," << y;
        }
    }
  }
  CTransform2D scaled;
  scaled.matrix.Scale(2, 2);
  scaled.translationOnly = false;
  CSurface dst;
  MakeFilled(dst, 8, 8, 0xFF000000u);
  DrawImageMaskWipe(dst, src, scaled, nullptr, nullptr, 1, false, mask, 16, 0.5);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ((dst.GetRow(y)[x] & 0xFFFFFF) != 0, x < 2 && y < 2) << x << "," << y;
}

// The colour wipe covers the mask's size cut to width x height.
TEST(MaskWipe, ColourWipeIsLimitedToTheMask) {
  CSurface mask;
  MakeFilled(mask, 5, 3, 255);
  CTransform2D at;
  at.matrix.m20 = 1;
  at.matrix.m21 = 1;
  CSurface dst;
  MakeFilled(dst, 12, 8, 0xFF000000u);
  DrawColorMaskWipe(dst, 0xFFFFFFFFu, at, 8, 2, nullptr, 1, mask, 8, 0.5);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool lit = (dst.GetRow(y)[x] & 0xFFFFFF) != 0;
      EXPECT_EQ(lit, x >= 1 && x < 6 && y >= 1 && y < 3) << x << "," << y;
    }
  // Scaled placement goes through the colour operator with the same extent.
  CTransform2D scaled;
  scaled.matrix.Scale(2, 2);
  scaled.translationOnly = false;
  MakeFilled(dst, 12, 8, 0xFF000000u);
  DrawColorMaskWipe(dst, 0xFFFFFFFFu, scaled, 8, 2, nullptr, 1, mask, 8, 0.5);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool lit = (dst.GetRow(y)[x] & 0xFFFFFF) != 0;
      EXPECT_EQ(lit, x < 10 && y < 4) << x << "," << y;
    }
}

// A softness of 0 would divide by zero; the drawers treat it as 1 on every path.
TEST(MaskWipe, ZeroSoftnessDrawsAsSoftnessOne) {
  CSurface src, mask;
  effect_tests::MakeSheetPicture(src, 12, 10);
  MakeFilled(mask, 12, 10, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x)
      mask.GetRow(y)[x] = static_cast<std::uint32_t>((x * 23 + y * 7) & 0xFF);
  CTransform2D at;
  at.matrix.m20 = 1;
  at.matrix.m21 = 2;
  for (int mode : {1, 9}) {
    for (bool smooth : {false, true}) {
      CSurface a, b;
      MakeFilled(a, 16, 14, 0xFF000000u);
      MakeFilled(b, 16, 14, 0xFF000000u);
      DrawImageMaskWipe(a, src, at, nullptr, nullptr, mode, smooth, mask, 0, 0.4);
      DrawImageMaskWipe(b, src, at, nullptr, nullptr, mode, smooth, mask, 1, 0.4);
      DrawColorMaskWipe(a, 0x80FF0000u, at, 12, 10, nullptr, mode, mask, 0, 0.6);
      DrawColorMaskWipe(b, 0x80FF0000u, at, 12, 10, nullptr, mode, mask, 1, 0.6);
      ASSERT_EQ(0, std::memcmp(a.GetPixels(), b.GetPixels(), 16 * 14 * 4)) << mode << smooth;
    }
  }
  // A progress that is not a number draws nothing.
  CSurface c;
  MakeFilled(c, 16, 14, 0xFF000000u);
  DrawImageMaskWipe(c, src, at, nullptr, nullptr, 1, false, mask, 8, std::nan(""));
  DrawColorMaskWipe(c, 0xFFFFFFFFu, at, 12, 10, nullptr, 1, mask, 8, std::nan(""));
  for (int i = 0; i < 16 * 14; ++i) ASSERT_EQ(c.GetPixels()[i], 0xFF000000u);
}
