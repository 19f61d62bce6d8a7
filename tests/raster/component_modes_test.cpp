// The Hue, Saturation, Color and Luminosity operators against the reference colour-space
// conversions: each pixel split into hue, chroma and luma, the mode's three components joined
// back, and the weighted form mixing that colour into the destination.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "raster/color_space.h"
#include "raster/kernel_switches.h"
#include "raster/pixel_operator.h"

namespace {

using Pixel = std::uint32_t;

struct ComponentPick {
  int mode;
  bool hueFromSource;
  bool chromaFromSource;
  bool lumaFromSource;
};

constexpr ComponentPick kComponentPicks[] = {
    {25, true, false, false},  // Hue
    {26, false, true, false},  // Saturation
    {27, true, true, false},   // Color
    {28, false, false, true},  // Luminosity
};

struct Components {
  int hue, chroma, luma;
};

Components Split(Pixel p) {
  Components c;
  RgbToHueChromaLuma(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                     static_cast<int>(p & 0xFF), c.hue, c.chroma, c.luma);
  return c;
}

// The operator's result computed from the reference conversions; weight 255 is the full form.
Pixel Reference(const ComponentPick& pick, Pixel d, Pixel s, int weight) {
  const Components dc = Split(d);
  const Components sc = Split(s);
  int rgb[3];
  HueChromaLumaToRgb(pick.hueFromSource ? sc.hue : dc.hue,
                     pick.chromaFromSource ? sc.chroma : dc.chroma,
                     pick.lumaFromSource ? sc.luma : dc.luma, rgb[0], rgb[1], rgb[2]);
  Pixel out = d & 0xFF000000u;
  for (int i = 0; i < 3; ++i) {
    const int shift = 16 - 8 * i;
    const int dv = static_cast<int>((d >> shift) & 0xFF);
    const int v = weight == 255 ? rgb[i] : (rgb[i] * weight + dv * (256 - weight)) >> 8;
    out |= static_cast<Pixel>(v & 0xFF) << shift;
  }
  return out;
}

// Random pixel pairs, with greys and single-level differences mixed in (the grey hue and the
// smallest divisors), through the per-pixel calls and the row forms of every kernel form.
TEST(ComponentModes, OperatorsEqualTheReferenceConversions) {
  std::mt19937 random(77);
  constexpr int kCount = 1 << 16;
  std::vector<Pixel> dst(kCount);
  std::vector<Pixel> src(kCount);
  std::vector<int> weights(kCount);
  const auto pixel = [&] {
    Pixel p = static_cast<Pixel>(random());
    switch (random() % 4) {
      case 0:  // grey
        p = (p & 0xFF0000FFu) | ((p & 0xFF) << 8) | ((p & 0xFF) << 16);
        break;
      case 1:  // one channel a level away from the other two
        p = (p & 0xFF0000FFu) | ((p & 0xFF) << 8) | (((p + 1) & 0xFF) << 16);
        break;
      default: break;
    }
    return p;
  };
  for (int i = 0; i < kCount; ++i) {
    dst[i] = pixel();
    src[i] = pixel();
    weights[i] = i % 3 == 0 ? 255 : static_cast<int>(random() % 255) + 1;
  }
  for (const ComponentPick& pick : kComponentPicks) {
    const CPixelOperator& op = GetPixelOperator(pick.mode);
    std::vector<Pixel> expected(kCount);
    std::vector<Pixel> expectedFull(kCount);
    int wrong = 0;
    for (int i = 0; i < kCount; ++i) {
      expected[i] = Reference(pick, dst[i], src[i], weights[i]);
      expectedFull[i] = Reference(pick, dst[i], src[i], 255);
      Pixel one = dst[i];
      op.ApplyWeighted(&one, &src[i], &weights[i]);
      if (one != expected[i] && wrong++ == 0) {
        ADD_FAILURE() << GetBlendModeName(pick.mode) << " d 0x" << std::hex << dst[i] << " s 0x"
                      << src[i] << " weight " << std::dec << weights[i];
      }
    }
    EXPECT_EQ(wrong, 0) << GetBlendModeName(pick.mode);
    for (bool fast : {false, true}) {
      SetUseMMX(fast);
      SetUseSSE(fast);
      std::vector<Pixel> row = dst;
      std::vector<Pixel> rowFull = dst;
      op.ApplyRow(row.data(), src.data(), weights.data(), kCount);
      op.ApplyRowFull(rowFull.data(), src.data(), kCount);
      EXPECT_TRUE(row == expected) << GetBlendModeName(pick.mode) << " fast=" << fast;
      EXPECT_TRUE(rowFull == expectedFull) << GetBlendModeName(pick.mode) << " fast=" << fast;
    }
  }
  SetUseMMX(true);
  SetUseSSE(true);
}

}  // namespace
