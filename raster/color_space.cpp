// Integer colour-space conversions.
#include "raster/color_space.h"

#include <algorithm>
#include <cstdint>

using color_space_detail::ClampToByte;

void RgbToHsv(int r, int g, int b, int& h, int& s, int& v) {
  v = std::max({r, g, b});
  const int m = std::min({r, g, b});
  const int d = v - m;
  s = v == 0 ? 0 : d * 255 / v;
  // For byte inputs s is 0 exactly when d is 0, so this return also keeps a zero divisor from the
  // lines below.
  if (s == 0) {
    h = 0;
    return;
  }
  const int rc = (v - r) * 255 / d;
  const int gc = (v - g) * 255 / d;
  const int bc = (v - b) * 255 / d;
  int hue;
  if (r == v) {
    hue = bc - gc;
  } else if (g == v) {
    hue = rc - bc + 512;
  } else {
    hue = gc - rc + 1024;
  }
  // Sectors are 256 wide before this division. Pure green gives 255 - 255 + 512 = 512, so h = 85.
  // Only the red sector can go negative: (255, 0, 128) gives -128, then -21, then 235.
  h = hue / 6;
  if (h < 0) h += 256;
}

void HsvToRgb(int h, int s, int v, int& r, int& g, int& b) {
  s = ClampToByte(s);
  v = ClampToByte(v);
  if (s == 0) {
    r = g = b = v;
    return;
  }
  // The hue is a position on a circle of 256 steps; any integer names a point on it.
  h = ((h % 256) + 256) % 256;
  // a is 0..1530, so sector is 0..5 and f is the place within it. h = 85 with s = v = 255 gives
  // sector 1, f = 254, q = 1 and the colour (1, 255, 0).
  const int a = h * 6;
  const int sector = a >> 8;
  const int f = a & 255;
  const int p = ((255 - s) * v) >> 8;
  const int q = ((255 - ((f * s) >> 8)) * v) >> 8;
  const int t = ((255 - (((255 - f) * s) >> 8)) * v) >> 8;
  switch (sector) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
}

void RgbToHsl(int r, int g, int b, int& hue, int& lightness, int& saturation) {
  r &= 0xFF;
  g &= 0xFF;
  b &= 0xFF;
  const int mx = std::max({r, g, b});
  const int mn = std::min({r, g, b});
  // This is half the sum rounded up: a sum of 255 gives 128.
  lightness = ((mx + mn + 1) * 255) / 510;
  if (mx == mn) {
    saturation = 0;
    hue = kGreyHue;
    return;
  }
  // With mx != mn both forms of den are at least 1.
  const int den = lightness <= 127 ? mx + mn : 510 - mx - mn;
  saturation = ((mx - mn) * 255 + den / 2) / den;
  const int d = mx - mn;
  const int half = d / 2;
  const int rc = ((mx - r) * 42 + half) / d;
  const int gc = ((mx - g) * 42 + half) / d;
  const int bc = ((mx - b) * 42 + half) / d;
  if (r == mx) {
    hue = bc - gc;
  } else if (g == mx) {
    hue = rc - bc + 85;
  } else {
    hue = gc - rc + 170;
  }
  // (255, 0, 128) gives 21 - 42 = -21, which wraps to 234.
  if (hue < 0) hue += 255;
  if (hue > 255) hue -= 255;
}

int HslHueChannel(int m1, int m2, int h) {
  const int lo = static_cast<uint16_t>(m1);
  const int hi = static_cast<uint16_t>(m2);
  int pos = static_cast<uint16_t>(h);
  // One subtraction is enough up to 3060. A negative h such as -510 wraps to 65026, stays far
  // above 1020 and returns lo.
  if (pos > 1530) pos -= 1530;
  if (pos < 255) return lo + ((hi - lo) * pos) / 255;
  if (pos < 765) return hi;
  if (pos < 1020) return lo + ((hi - lo) * (1020 - pos)) / 255;
  return lo;
}

void RgbToHueChromaLuma(int r, int g, int b, int& hue, int& chroma, int& luma) {
  int lightness;
  int saturation;
  RgbToHsl(r, g, b, hue, lightness, saturation);
  chroma = std::max({r, g, b}) - std::min({r, g, b});
  luma = LumaOfRgb(r, g, b);
}

void HueChromaLumaToRgb(int hue, int chroma, int luma, int& r, int& g, int& b) {
  if (hue == kGreyHue) {
    r = g = b = 128;
  } else {
    // The pure hue, every channel between 1 and 255, so its luma is never 0 or 255.
    const int a = hue * 6;
    r = HslHueChannel(1, 255, a + 510);
    g = HslHueChannel(1, 255, a);
    b = HslHueChannel(1, 255, a - 510);
  }
  const int lh = LumaOfRgb(r, g, b);
  // A larger chroma would push a channel out of range. For pure red lh is 76, so luma 200 allows
  // 55 * 255 / 179 = 78.
  const int limit = luma <= lh ? luma * 255 / lh : (255 - luma) * 255 / (255 - lh);
  chroma = std::max(std::min(chroma, limit), 0);
  r = r * chroma / 255;
  g = g * chroma / 255;
  b = b * chroma / 255;
  // One shared offset moves the luma to its target and keeps the channel differences. In the red
  // example (78, 0, 0) gets dl = 176 and becomes (254, 176, 176).
  const int dl = ((luma << 16) - r * kLumaRed - g * kLumaGreen - b * kLumaBlue) >> 16;
  r = ClampToByte(r + dl);
  g = ClampToByte(g + dl);
  b = ClampToByte(b + dl);
}
