// Integer colour-space conversions: RGB to and from HSV (the script's colour functions) and the
// hue, chroma and luma split and join of the Hue, Saturation, Color and Luminosity blend modes.
// Every channel is an int; inputs are 0..255 unless stated.
#pragma once

// The hue value RgbToHsl and RgbToHueChromaLuma give for a grey (no hue).
inline constexpr int kGreyHue = -1000;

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
