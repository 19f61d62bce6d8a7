/*
 * Recolours whole images and composites a colour through coverage masks. The public functions
 * check sizes first and then run a small per-pixel step through ForEachPixel, ForEachBlock or a
 * loop of their own. Over and Behind hold the two blending rules, and the painting functions
 * differ mainly in where the coverage comes from. The double-size variants average 2 x 2 mask
 * blocks through BlockSum. All arithmetic is on unsigned 32-bit words with divisions rounding
 * down.
 */
#include "raster/warp_grid_paint.h"

#include <algorithm>

#include "raster/surface.h"

namespace {

using Pixel = std::uint32_t;

// Pixel memory is tested before the sizes, so a surface without it counts as a mismatch and the
// caller does nothing.
bool SameSize(const CSurface& a, const CSurface& b) {
  return HasPixelMemory(a) && HasPixelMemory(b) && a.GetWidth() == b.GetWidth() &&
         a.GetHeight() == b.GetHeight();
}

bool TwiceSize(const CSurface& dst, const CSurface& mask) {
  return HasPixelMemory(dst) && HasPixelMemory(mask) && mask.GetWidth() == 2 * dst.GetWidth() &&
         mask.GetHeight() == 2 * dst.GetHeight();
}

// Walks the pixels as a single run of width x height words, which relies on rows following each
// other without gaps.
template <class Step>
void ForEachPixel(CSurface& image, Step step) {
  if (!HasPixelMemory(image)) return;
  Pixel* p = image.GetPixels();
  const std::size_t n = static_cast<std::size_t>(image.GetWidth()) * image.GetHeight();
  for (std::size_t i = 0; i < n; ++i) p[i] = step(p[i]);
}

// The sum of the four mask words of the 2 x 2 block under dst pixel (x, y).
Pixel BlockSum(const CSurface& mask, int x, int y) {
  // Whole words are added, which works because coverage fills only the low byte: the sum is at
  // most 4 x 255 = 1020. Callers do the division by 4.
  const Pixel* top = mask.GetRow(2 * y) + 2 * x;
  const Pixel* bottom = mask.GetRow(2 * y + 1) + 2 * x;
  return top[0] + top[1] + bottom[0] + bottom[1];
}

template <class Step>
void ForEachBlock(CSurface& dst, const CSurface& mask, Step step) {
  if (!TwiceSize(dst, mask)) return;
  for (int y = 0; y < dst.GetHeight(); ++y) {
    Pixel* row = dst.GetRow(y);
    for (int x = 0; x < dst.GetWidth(); ++x) row[x] = step(row[x], BlockSum(mask, x, y));
  }
}

// The colour over the pixel by coverage d: what remains of the old pixel is f = a (255 - d) / 255.
Pixel Over(Pixel old, Pixel d, Pixel colour) {
  if (d == 0) return old;
  // With old alpha 128 and coverage 128, f = 128 x 127 / 255 = 63 and the new alpha g is 191. A
  // colour channel of 255 over 0 then becomes 255 x 128 / 191 = 170. Since f is at most 255 - d, g
  // never exceeds 255.
  const Pixel f = ((old >> 24) * (255 - d)) / 255;
  const Pixel g = d + f;
  if (g == 0) return old;
  Pixel out = g << 24;
  for (int i = 0; i < 3; ++i)
    out |= ((PixelChannel(old, i) * f + PixelChannel(colour, i) * d) / g) << (8 * i);
  return out;
}

// The colour under the pixel by coverage d: its share is c = (255 - a) d >> 8.
Pixel Behind(Pixel old, Pixel d, Pixel colour) {
  if (d == 0) return old;
  const Pixel a = old >> 24;
  // An opaque pixel gives c = 0 and comes out unchanged. The shift divides by 256, so full
  // coverage under a clear pixel gives alpha 254, not 255.
  const Pixel c = ((255 - a) * d) >> 8;
  const Pixel g = (a + c) & 0xFF;
  // A clear pixel with coverage 1 gets here with c = 255 >> 8 = 0; returning avoids a division by
  // zero.
  if (g == 0) return old;
  Pixel out = g << 24;
  for (int i = 0; i < 3; ++i)
    out |= ((PixelChannel(old, i) * a + PixelChannel(colour, i) * c) / g) << (8 * i);
  return out;
}

// The pixels of the image rectangle less its outer `border` rows and columns on the sides
// given, within rect when one is given.
CIntRect SmoothArea(const CSurface& image, const CIntRect* rect, int rightBorder) {
  // The area starts at 1 because both filters read the row above and the column to the left. An
  // empty intersection needs no test, since the callers' loops then run zero times.
  CIntRect area(1, 1, image.GetWidth() - rightBorder, image.GetHeight() - rightBorder);
  if (rect != nullptr) {
    area.left = std::max(area.left, rect->left);
    area.top = std::max(area.top, rect->top);
    area.right = std::min(area.right, rect->right);
    area.bottom = std::min(area.bottom, rect->bottom);
  }
  return area;
}

bool CanSmooth(const CSurface& dst, const CSurface& src) {
  return SameSize(dst, src) && src.GetWidth() >= 3 && src.GetHeight() >= 3;
}

}  // namespace

void RecolorImage(CSurface& image, std::uint32_t colour) {
  const Pixel a = colour >> 24;
  const Pixel rgb = colour & 0x00FFFFFFu;
  // Alpha 0 writes the colour word itself, so the pixels' own alpha is lost. In the last case a
  // pixel alpha of 200 with colour alpha 128 becomes 200 x 128 / 255 = 100.
  if (a == 0) {
    image.FillRect(colour, nullptr);
  } else if (a == 255) {
    ForEachPixel(image, [rgb](Pixel p) { return (p & 0xFF000000u) | rgb; });
  } else {
    ForEachPixel(image, [rgb, a](Pixel p) { return ((p >> 24) * a / 255) << 24 | rgb; });
  }
}

void ExtractAlphaMask(CSurface& image) {
  ForEachPixel(image, [](Pixel p) { return p >> 24; });
}

void ColorizeMask(CSurface& image, unsigned gain, std::uint32_t colour) {
  const Pixel a = colour >> 24;
  const Pixel rgb = colour & 0x00FFFFFFu;
  ForEachPixel(image, [=](Pixel v) {
    // With gain 2 and v = 60 the alpha is 120, or 2 x 128 x 60 >> 8 = 60 for colour alpha 128. The
    // cap at 192 also keeps the value within the alpha byte when it is shifted.
    const Pixel alpha = a == 255 ? gain * v : (gain * a * v) >> 8;
    return std::min<Pixel>(alpha, 192) << 24 | rgb;
  });
}

void PaintMaskOver(CSurface& dst, const CSurface& mask, std::uint32_t colour) {
  if (!SameSize(dst, mask)) return;
  const Pixel* m = mask.GetPixels();
  Pixel* d = dst.GetPixels();
  const std::size_t n = static_cast<std::size_t>(dst.GetWidth()) * dst.GetHeight();
  for (std::size_t i = 0; i < n; ++i) d[i] = Over(d[i], m[i] & 0xFF, colour);
}

void PaintMaskOver2x(CSurface& dst, const CSurface& mask, std::uint32_t colour) {
  // Shifting by 2 makes the mean: a block of 255, 255, 0, 0 sums to 510 and covers by 127.
  ForEachBlock(dst, mask,
               [colour](Pixel p, Pixel sum) { return Over(p, (sum >> 2) & 0xFF, colour); });
}

void PaintMaskBehind(CSurface& dst, const CSurface& mask, std::uint32_t colour) {
  if (!SameSize(dst, mask)) return;
  const Pixel* m = mask.GetPixels();
  Pixel* d = dst.GetPixels();
  const std::size_t n = static_cast<std::size_t>(dst.GetWidth()) * dst.GetHeight();
  for (std::size_t i = 0; i < n; ++i) d[i] = Behind(d[i], m[i] & 0xFF, colour);
}

void AddAlphaFromMask2x(CSurface& dst, const CSurface& mask) {
  // Shifting by 22 is dividing by 4 and moving to the alpha byte in one step; the mask drops the
  // fraction. Because of the OR, alphas are not added: 0x80 with 0x7F gives 0xFF, but 0x80 with
  // 0x80 stays 0x80.
  ForEachBlock(dst, mask, [](Pixel p, Pixel sum) { return p | ((sum << 22) & 0xFF000000u); });
}

void MaskToAlpha2x(CSurface& dst, const CSurface& mask, std::uint32_t colour) {
  // The old pixel is ignored. Alpha bits set in the colour stay set, so only a colour with alpha 0
  // takes the coverage exactly.
  ForEachBlock(dst, mask,
               [colour](Pixel, Pixel sum) { return colour | ((sum << 22) & 0xFF000000u); });
}

// dst and src must be separate surfaces: in place, the pixels above and to the left would already
// be smoothed when they are read. The centre pixel has no share in the mean, and pixels outside
// the area keep their old value in dst.
void SmoothMask8(CSurface& dst, const CSurface& src, const CIntRect* rect) {
  if (!CanSmooth(dst, src)) return;
  const CIntRect area = SmoothArea(src, rect, 1);
  for (int y = area.top; y < area.bottom; ++y) {
    const Pixel* up = src.GetRow(y - 1);
    const Pixel* mid = src.GetRow(y);
    const Pixel* down = src.GetRow(y + 1);
    Pixel* out = dst.GetRow(y);
    for (int x = area.left; x < area.right; ++x) {
      out[x] = (up[x - 1] + up[x] + up[x + 1] + mid[x - 1] + mid[x + 1] + down[x - 1] + down[x] +
                down[x + 1]) >>
               3;
    }
  }
}

void SmoothMask4(CSurface& dst, const CSurface& src, const CIntRect* rect) {
  if (!CanSmooth(dst, src)) return;
  // Nothing to the right or below is read, so the last row and column can be included. The mean is
  // centred half a pixel up and left, which moves the picture half a pixel down and right.
  const CIntRect area = SmoothArea(src, rect, 0);
  for (int y = area.top; y < area.bottom; ++y) {
    const Pixel* up = src.GetRow(y - 1);
    const Pixel* mid = src.GetRow(y);
    Pixel* out = dst.GetRow(y);
    for (int x = area.left; x < area.right; ++x) {
      out[x] = (mid[x] + mid[x - 1] + up[x] + up[x - 1]) >> 2;
    }
  }
}

void PaintAlphaBehind(CSurface& dst, int x, int y, const CIntRect& clipRect,
                      const CSurface& coverage, std::uint32_t colour) {
  if (!HasPixelMemory(dst) || !HasPixelMemory(coverage)) return;
  CIntRect area(x, y, x + coverage.GetWidth(), y + coverage.GetHeight());
  if (!ClipRect(area, area, clipRect) || !ClipRect(area, area, dst.GetBounds())) return;
  for (int py = area.top; py < area.bottom; ++py) {
    // Skips the coverage columns cut off on the left: at x = -5 with the area starting at 0,
    // reading begins at coverage column 5.
    const Pixel* cover = coverage.GetRow(py - y) + (area.left - x);
    Pixel* out = dst.GetRow(py) + area.left;
    for (int i = 0; i < area.Width(); ++i) out[i] = Behind(out[i], cover[i] >> 24, colour);
  }
}
