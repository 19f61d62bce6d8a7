// The integer colour-space conversions.
#include "raster/color_space.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

TEST(ColorSpaceTest, RgbToHsvPlacesThePrimariesOnTheCircle) {
  struct Case {
    int r, g, b, h, s, v;
  };
  // Grey and black report hue 0 and saturation 0 here. Results truncate: (128, 64, 64) has
  // saturation 64 * 255 / 128 = 127.5, stored as 127. Magenta sits 42 below the wrap at 256, hence
  // 214.
  constexpr Case kCases[] = {
      {255, 0, 0, 0, 255, 255},     {0, 255, 0, 85, 255, 255},  {0, 0, 255, 170, 255, 255},
      {255, 0, 255, 214, 255, 255}, {0, 0, 0, 0, 0, 0},         {90, 90, 90, 0, 0, 90},
      {255, 255, 0, 42, 255, 255},  {128, 64, 64, 0, 127, 128},
  };
  for (const Case& c : kCases) {
    int h, s, v;
    RgbToHsv(c.r, c.g, c.b, h, s, v);
    EXPECT_EQ(h, c.h) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(v, c.v);
  }
}

TEST(ColorSpaceTest, HsvToRgbSectors) {
  int r, g, b;
  HsvToRgb(0, 255, 255, r, g, b);
  EXPECT_EQ((std::array{r, g, b}), (std::array{255, 0, 0}));
  // With saturation 0 the hue must not matter: each channel equals the value.
  for (int h : {0, 17, 128, 255}) {
    HsvToRgb(h, 0, 77, r, g, b);
    EXPECT_EQ((std::array{r, g, b}), (std::array{77, 77, 77}));
  }
  // Round trip of saturated colours stays within a few levels.
  for (int h = 0; h < 256; ++h) {
    int h2, s2, v2;
    HsvToRgb(h, 255, 255, r, g, b);
    RgbToHsv(r, g, b, h2, s2, v2);
    // The distance is taken the shorter way round, so hue 255 coming back as 0 counts as 1, not
    // 255.
    EXPECT_LE(std::min(std::abs(h2 - h), 256 - std::abs(h2 - h)), 2) << h;
  }
}

// Hues outside 0..255 (scripts pass them unchecked) wrap around the circle instead of reading an
// undefined sector; out-of-range saturation and value are clamped.
TEST(ColorSpaceTest, HsvToRgbGivesADefinedColourForAnyHue) {
  for (int h : {-1000, -256, -1, 256, 300, 1 << 20}) {
    int r, g, b, r2, g2, b2;
    HsvToRgb(h, 200, 180, r, g, b);
    // The remainder of a negative number is negative in C++, so 256 is added before the second
    // one: -1000 gives -232, then 24.
    HsvToRgb(((h % 256) + 256) % 256, 200, 180, r2, g2, b2);
    EXPECT_EQ((std::array{r, g, b}), (std::array{r2, g2, b2})) << h;
  }
  int r, g, b;
  HsvToRgb(10, 999, -5, r, g, b);
  EXPECT_EQ((std::array{r, g, b}), (std::array{0, 0, 0}));
}

TEST(ColorSpaceTest, RgbToHslLightnessSaturationAndGreyMarker) {
  // The outputs come as hue, lightness, saturation, unlike the h, s, v order of RgbToHsv.
  int hue, l, s;
  RgbToHsl(0, 0, 0, hue, l, s);
  EXPECT_EQ((std::array{hue, l, s}), (std::array{kGreyHue, 0, 0}));
  RgbToHsl(255, 255, 255, hue, l, s);
  EXPECT_EQ(l, 255);
  EXPECT_EQ(hue, kGreyHue);
  RgbToHsl(255, 0, 0, hue, l, s);
  EXPECT_EQ((std::array{hue, l, s}), (std::array{0, 128, 255}));
  RgbToHsl(0, 255, 0, hue, l, s);
  EXPECT_EQ(hue, 85);
  RgbToHsl(0, 0, 255, hue, l, s);
  EXPECT_EQ(hue, 170);
  RgbToHsl(255, 0, 128, hue, l, s);  // magenta side: negative raw hue wraps
  // The raw hue is -128 * 255 / (6 * 255), about -21, and this circle wraps by 255, not by 256 as
  // in the HSV tests.
  EXPECT_EQ(hue, 255 - 21);
}

TEST(ColorSpaceTest, HslHueChannelRamp) {
  struct Case {
    int h, value;
  };
  // The ramp climbs over 0..255, stays high to 765, falls until 1020 and stays low up to its
  // period of 1530. At 900 it is 120 steps before the low end: 1 + 119 = 120.
  constexpr Case kCases[] = {{0, 1},    {127, 1 + 254 * 127 / 255}, {255, 255}, {764, 255},
                             {1020, 1}, {900, 1 + 254 * 120 / 255}, {1531, 1},  {1530 + 255, 255},
                             {-510, 1}};
  for (const Case& c : kCases) EXPECT_EQ(HslHueChannel(1, 255, c.h), c.value) << c.h;
}

TEST(ColorSpaceTest, HueChromaLumaJoinKeepsLuma) {
  int r, g, b;
  for (int luma : {0, 37, 128, 255}) {
    HueChromaLumaToRgb(kGreyHue, 0, luma, r, g, b);
    EXPECT_EQ((std::array{r, g, b}), (std::array{luma, luma, luma}));
  }
  // Split then join of colours whose chroma the luma allows gives back the luma within a level.
  for (auto [r0, g0, b0] :
       {std::array{200, 40, 40}, std::array{30, 160, 90}, std::array{50, 60, 220}}) {
    int hue, chroma, luma;
    RgbToHueChromaLuma(r0, g0, b0, hue, chroma, luma);
    HueChromaLumaToRgb(hue, chroma, luma, r, g, b);
    int hue2, chroma2, luma2;
    RgbToHueChromaLuma(r, g, b, hue2, chroma2, luma2);
    EXPECT_LE(std::abs(luma2 - luma), 1);
    // This difference is not circular, so a hue returning from the other side of the wrap would
    // fail.
    EXPECT_LE(std::abs(hue2 - hue), 3);
  }
  // Luma 255 needs all three channels at 255, so the requested chroma has to give way.
  HueChromaLumaToRgb(0, 255, 255, r, g, b);  // white cannot carry chroma
  EXPECT_EQ((std::array{r, g, b}), (std::array{255, 255, 255}));
}

}  // namespace
