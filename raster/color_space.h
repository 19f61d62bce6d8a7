// Integer colour-space conversions: RGB to and from HSV (the script's colour functions) and the
// hue, chroma and luma split and join of the Hue, Saturation, Color and Luminosity blend modes.
// Every channel is an int; inputs are 0..255 unless stated.
#pragma once

#include <algorithm>
#include <cstdint>

// The hue value RgbToHsl and RgbToHueChromaLuma give for a grey (no hue).
inline constexpr int kGreyHue = -1000;

// The luma weights of red, green and blue in 16.16 fixed point (0.299, 0.587, 0.114).
inline constexpr int kLumaRed = 19595;
inline constexpr int kLumaGreen = 38470;
inline constexpr int kLumaBlue = 7471;

// (r*19595 + g*38470 + b*7471) >> 16: 0..255 for byte channels.
[[gnu::always_inline]] inline int LumaOfRgb(int r, int g, int b) {
  return (r * kLumaRed + g * kLumaGreen + b * kLumaBlue) >> 16;
}

// Hue on a 0..255 circle (red 0, green near 85, blue near 170); s and v 0..255.
void RgbToHsv(int r, int g, int b, int& h, int& s, int& v);

// Inverse of RgbToHsv. Any hue gives a defined colour: h is taken modulo 256 around the circle, and
// s and v are clamped to 0..255.
void HsvToRgb(int h, int s, int v, int& r, int& g, int& b);

// Hue on a 0..255 circle with sectors of 42 (kGreyHue for greys), lightness and saturation 0..255.
void RgbToHsl(int r, int g, int b, int& hue, int& lightness, int& saturation);

// One channel of the hue ramp between m1 and m2 at h (0..1530 over the circle); all taken as
// unsigned 16-bit values, so a negative h yields m1.
int HslHueChannel(int m1, int m2, int h);

// hue as RgbToHsl; chroma = max - min; luma = (r*19595 + g*38470 + b*7471) >> 16.
void RgbToHueChromaLuma(int r, int g, int b, int& hue, int& chroma, int& luma);

// The colour of that hue whose chroma is at most chroma and whose luma is luma; channels 0..255.
void HueChromaLumaToRgb(int hue, int chroma, int luma, int& r, int& g, int& b);

// ---- Forms for pixel loops -----------------------------------------------------------------
//
// The functions above are the reference arithmetic. The inline forms below give exactly their
// values on the domain the blend modes use (byte channels; hue kGreyHue or 0..255; chroma and
// luma 0..255), written without branches and without integer division by a variable, and always
// inlined, so that a row loop over them vectorises.

namespace color_space_detail {

// The integer quotient n / d for 0 <= n < 2^24 and d > 0, computed in float: the float quotient
// is within n / d * 2^-24 < 1 / d of the true one, and the next integer above a non-integral n / d
// is at least 1 / d away, so truncation lands on the integer quotient.
[[gnu::always_inline]] inline int ExactQuotient(int n, int d) {
  return static_cast<int>(static_cast<float>(n) / static_cast<float>(d));
}

// x / 255 for 0 <= x <= 255 * 255, by one 32-bit multiplication (exact up to 65279), which
// vectorises where a division by a constant needs 64-bit products.
[[gnu::always_inline]] inline int DivideBy255(int x) { return (x * 32897) >> 23; }

// HslHueChannel (1, 255, p) for p in -510..1530: a trapezoid rising over 0..255, flat at 255 up
// to 765 and falling to 1 at 1020.
[[gnu::always_inline]] inline int PureHueChannel(int p) {
  const int t = std::clamp(std::min(p, 1020 - p), 0, 255);
  return 1 + DivideBy255(254 * t);
}

[[gnu::always_inline]] inline int ClampToByte(int v) { return std::clamp(v, 0, 255); }

}  // namespace color_space_detail

// The hue of RgbToHsl (and RgbToHueChromaLuma) for byte channels.
[[gnu::always_inline]] inline int HueOfRgbBytes(int r, int g, int b) {
  using color_space_detail::ExactQuotient;
  const int mx = std::max(r, std::max(g, b));  // pairwise: the list forms do not vectorise
  const int mn = std::min(r, std::min(g, b));
  const int d = mx - mn;
  const int den = d > 0 ? d : 1;  // a grey's quotients are thrown away
  const int half = d / 2;
  // The sector of the largest channel (red first, then green, then blue on ties) picks the two
  // channels whose rounded distances from the maximum make the hue, and the sector's base.
  const bool redMax = r == mx;
  const bool greenMax = !redMax && g == mx;
  const int first = redMax ? b : greenMax ? r : g;
  const int second = redMax ? g : greenMax ? b : r;
  const int base = redMax ? 0 : greenMax ? 85 : 170;
  int hue = ExactQuotient((mx - first) * 42 + half, den) -
            ExactQuotient((mx - second) * 42 + half, den) + base;
  hue += hue < 0 ? 255 : 0;  // only the red sector goes below 0; no sector passes 255
  return d == 0 ? kGreyHue : hue;
}

// max - min of byte channels.
[[gnu::always_inline]] inline int ChromaOfRgbBytes(int r, int g, int b) {
  return std::max(r, std::max(g, b)) - std::min(r, std::min(g, b));
}

// HueChromaLumaToRgb for hue kGreyHue or 0..255 and chroma and luma 0..255, packed 0x00RRGGBB.
[[gnu::always_inline]] inline std::uint32_t JoinHueChromaLuma(int hue, int chroma, int luma) {
  using color_space_detail::ClampToByte;
  using color_space_detail::DivideBy255;
  using color_space_detail::ExactQuotient;
  using color_space_detail::PureHueChannel;
  // The pure hue, every channel 1..255 (grey 128), whose luma lies in 1..254.
  const bool grey = hue == kGreyHue;
  const int a = hue * 6;
  const int redPos = a + 510 > 1530 ? a - 1020 : a + 510;
  int r = grey ? 128 : PureHueChannel(redPos);
  int g = grey ? 128 : PureHueChannel(a);
  int b = grey ? 128 : PureHueChannel(a - 510);
  const int lh = LumaOfRgb(r, g, b);
  // The largest chroma the target luma allows.
  const bool darker = luma <= lh;
  const int limit = ExactQuotient((darker ? luma : 255 - luma) * 255, darker ? lh : 255 - lh);
  chroma = std::max(std::min(chroma, limit), 0);
  r = DivideBy255(r * chroma);
  g = DivideBy255(g * chroma);
  b = DivideBy255(b * chroma);
  const int dl = ((luma << 16) - r * kLumaRed - g * kLumaGreen - b * kLumaBlue) >> 16;
  return (static_cast<std::uint32_t>(ClampToByte(r + dl)) << 16) |
         (static_cast<std::uint32_t>(ClampToByte(g + dl)) << 8) |
         static_cast<std::uint32_t>(ClampToByte(b + dl));
}
