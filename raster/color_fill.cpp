// Solid-colour loops through pixel operators.

#include "raster/color_fill.h"

#include <algorithm>

#include "raster/affine_kernels_sampling.h"
#include "raster/affine_setup.h"
#include "raster/draw_primitives.h"
#include "raster/pixel_operator.h"
#include "raster/surface.h"

using Pixel = std::uint32_t;

namespace {

// The colour as the operator's source pixel: R, G and B only.
Pixel SourceOf(std::uint32_t colour) { return colour & 0x00FFFFFFu; }
// The shift is on an unsigned value, so the result is 0..255 and can be used directly as the
// operator's weight.
int AlphaOf(std::uint32_t colour) { return static_cast<int>(colour >> 24); }

// When this answers false there is nothing to draw, and callers leave before reading area. The
// pixel test comes first, so ClipArea runs only for a destination that has pixels.
bool ColourArea(const CSurface& dst, const CIntRect* clipRect, CIntRect& area) {
  return sampling::HasPixels(dst) && sampling::ClipArea(dst, clipRect, area);
}

// n destination pixels side by side take the colour with one weight.
void ApplyColourSpan(const CPixelOperator& op, Pixel* dst, int n, Pixel source, int weight) {
  // The buffers are filled once, only as far as the first chunk reads. Later chunks are never
  // longer than the first, so they reuse the same values: n = 2 * kChunk + 5 goes out as kChunk,
  // kChunk and 5.
  constexpr int kChunk = sampling::kChunk;
  Pixel sources[kChunk];
  int weights[kChunk];
  std::fill_n(sources, std::min(n, kChunk), source);
  std::fill_n(weights, std::min(n, kChunk), weight);
  for (int done = 0; done < n; done += kChunk) {
    const int count = std::min(kChunk, n - done);
    // At weight 255 the operator's full form is used and the weights buffer is not read.
    if (weight == 255) {
      op.ApplyRowFull(dst + done, sources, count);
    } else {
      op.ApplyRow(dst + done, sources, weights, count);
    }
  }
}

}  // namespace

void ComposeColorPixel(const CPixelOperator& op, CSurface& dst, int x, int y,
                       const CIntRect* clipRect, std::uint32_t colour) {
  CIntRect area;
  // The Contains test must come before GetRow, since x and y come straight from the caller. An
  // alpha of 0 is not filtered here; the operator's weight rule makes it draw nothing.
  if (!ColourArea(dst, clipRect, area) || !area.Contains(x, y)) return;
  const Pixel source = SourceOf(colour);
  const int weight = AlphaOf(colour);
  op.ApplyWeighted(dst.GetRow(y) + x, &source, &weight);
}

void ComposeColorRect(const CPixelOperator& op, CSurface& dst, const CIntRect& rect,
                      const CIntRect* clipRect, std::uint32_t colour) {
  CIntRect area;
  CIntRect filled;
  // The intersection with the clip area keeps the row pointers and widths below inside the
  // destination.
  if (AlphaOf(colour) == 0 || !ColourArea(dst, clipRect, area) || !ClipRect(filled, area, rect)) {
    return;
  }
  for (int y = filled.top; y < filled.bottom; ++y) {
    ApplyColourSpan(op, dst.GetRow(y) + filled.left, filled.Width(), SourceOf(colour),
                    AlphaOf(colour));
  }
}

void ComposeColorQuad(const CPixelOperator& op, const CColorQuad& quad, std::uint32_t colour) {
  if (AlphaOf(colour) == 0) return;
  // Spans arrive as a pointer and a count and are written without a further test, so the span walk
  // has to do the clipping.
  sampling::ForEachColourQuadSpan(quad, [&](Pixel* dst, int count) {
    ApplyColourSpan(op, dst, count, SourceOf(colour), AlphaOf(colour));
  });
}

void ComposeColorQuadGouraud(const CPixelOperator& op, const CColorQuad& quad,
                             const std::uint32_t colours[4], int opacity) {
  CIntRect clip;
  if (opacity <= 0 || quad.dst == nullptr || !ColourArea(*quad.dst, quad.clipRect, clip)) return;
  const auto strength = static_cast<std::uint32_t>(std::min(opacity, 255));
  // This range is empty, so the loop runs zero times unless the set-up widens it. Both ends are
  // inclusive.
  int top = 0;
  int bottom = -1;
  CQuadScan scan;
  scan.SetUpQuadColor(clip, quad.corners[0], quad.corners[1], quad.corners[2], quad.corners[3],
                      colours[0], colours[1], colours[2], colours[3], top, bottom);
  for (int y = top; y <= bottom; ++y) {
    int x0 = 0, x1 = 0, count = 0;
    int r = 0, g = 0, b = 0, a = 0, dr = 0, dg = 0, db = 0, da = 0;
    if (!scan.GetSpanColor(y, clip, x0, x1, r, g, b, a, dr, dg, db, da, count)) continue;
    Pixel* dst = quad.dst->GetRow(y) + x0;
    for (int i = 0; i < count; ++i, r += dr, g += dg, b += db, a += da) {
      const Pixel source = (static_cast<Pixel>((r >> 16) & 0xFF) << 16) |
                           (static_cast<Pixel>((g >> 16) & 0xFF) << 8) |
                           static_cast<Pixel>((b >> 16) & 0xFF);
      // The product needs unsigned arithmetic: 255.0 in 8.16 times 255 is 4261478400, past the int
      // range but within 32 unsigned bits. Half alpha (0x800000) at opacity 255 gives 2139095040
      // >> 24 = 127.
      const int weight = static_cast<int>((static_cast<std::uint32_t>(a) * strength) >> 24);
      op.ApplyWeighted(dst + i, &source, &weight);
    }
  }
}

void ComposeLine(const CPixelOperator& op, CSurface& dst, float x1, float y1, float x2, float y2,
                 const CIntRect* clipRect, std::uint32_t colour) {
  CIntRect area;
  if (AlphaOf(colour) == 0 || !ColourArea(dst, clipRect, area)) return;
  const Pixel source = SourceOf(colour);
  const int weight = AlphaOf(colour);
  // The callback writes without a bounds test, so it relies on the walk visiting only pixels of
  // area.
  RasteriseLine(x1, y1, x2, y2, area, ELineSlope::DivideFirst,
                [&](int x, int y) { op.ApplyWeighted(dst.GetRow(y) + x, &source, &weight); });
}

void ComposeLineAntialiased(const CPixelOperator& op, CSurface& dst, float x1, float y1, float x2,
                            float y2, const CIntRect* clipRect, std::uint32_t colour) {
  CIntRect area;
  if (AlphaOf(colour) == 0 || !ColourArea(dst, clipRect, area)) return;
  const Pixel source = SourceOf(colour);
  const int alpha = AlphaOf(colour);
  // Each pixel is tested by itself, because one of a pair can lie outside the area while the other
  // is inside. The coordinates stay 64-bit until the test has passed, so the narrowing of y cannot
  // wrap.
  const auto apply = [&](std::int64_t x, std::int64_t y, int weight) {
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return;
    op.ApplyWeighted(dst.GetRow(static_cast<int>(y)) + x, &source, &weight);
  };
  const int ix1 = RoundToInt(x1);
  const int iy1 = RoundToInt(y1);
  const int ix2 = RoundToInt(x2);
  const int iy2 = RoundToInt(y2);
  if (!SegmentIntersectsRect(ix1, iy1, ix2, iy2, area)) return;
  // Exactly horizontal or vertical lines (in floats) are plain runs at full colour alpha.
  if (y1 == y2 || x1 == x2) {
    const bool horizontal = y1 == y2;
    const int fixed = horizontal ? iy1 : ix1;
    // Clamping the run bounds the loop by the area and not by the line's length: ends -50 and 300
    // in an area 0..100 give 0..99. A run wholly outside gives from > to and draws nothing.
    const int from = horizontal ? std::max(std::min(ix1, ix2), area.left)
                                : std::max(std::min(iy1, iy2), area.top);
    const int to = horizontal ? std::min(std::max(ix1, ix2), area.right - 1)
                              : std::min(std::max(iy1, iy2), area.bottom - 1);
    for (int i = from; i <= to; ++i) horizontal ? apply(i, fixed, alpha) : apply(fixed, i, alpha);
    return;
  }
  // Different float ends can round to one pixel, as (10.1, 5.2) and (10.3, 5.4) do; such a line
  // draws nothing and never reaches the walk with a zero extent.
  if (ix1 == ix2 && iy1 == iy2) return;
  // The differences are taken in 64 bits so that far-apart ends cannot overflow. Equal extents
  // count as not steep.
  const bool steep = std::abs(std::int64_t{iy2} - iy1) > std::abs(std::int64_t{ix2} - ix1);
  WalkLineMajorAxis(steep, x1, y1, x2, y2, ix1, iy1, ix2, iy2, steep ? area.top : area.left,
                    (steep ? area.bottom : area.right) - 1, ELineSlope::DivideFirstOrFlat,
                    [&](int major, std::int64_t position) {
                      // f is the top eight fraction bits of the position. At alpha 255 and
                      // position 10.25, f = 64 and w = 64, so pixel 10 gets 64 and pixel 9 gets
                      // 191. As f is below 256, w never exceeds alpha and the two weights always
                      // add up to it.
                      const int f = static_cast<int>((position >> 8) & 255);
                      const int w = (f * (alpha + 1)) >> 8;
                      const std::int64_t minor = position >> 16;
                      if (steep) {
                        apply(minor, major, w);
                        apply(minor - 1, major, alpha - w);
                      } else {
                        apply(major, minor, w);
                        apply(major, minor - 1, alpha - w);
                      }
                    });
}
