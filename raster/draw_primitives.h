#pragma once
// Direct drawing without a blend mode: a pixel, an opaque line, an antialiased line, and the
// segment test every line routine uses to give up early on a line that misses its clip area.
// Also the line rasteriser shared with the blended lines (raster/color_fill.h).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "foundation/sjis_string.h"
#include "raster/geometry.h"

class CSurface;

// Stores the colour at (x, y) when the pixel lies inside the surface; otherwise nothing.
void PutPixel(CSurface& dst, int x, int y, std::uint32_t colour);

// Whether any part of the segment lies inside the area (right and bottom exclusive).
bool SegmentIntersectsRect(int x1, int y1, int x2, int y2, const CIntRect& area);

// Writes the colour (all four bytes) into the pixels of the line; ends rounded to whole pixels.
void DrawLineOpaque(CSurface& dst, double x1, double y1, double x2, double y2, std::uint32_t colour,
                    const CIntRect* clipRect);

// A two-pixel-wide line whose pixel pairs share the colour's alpha, blended over the pixels as
// (pixel x (255 - w) + colour x w) >> 8 on all four bytes.
void DrawLineAntialiased(CSurface& dst, int x1, int y1, int x2, int y2, std::uint32_t colour,
                         const CIntRect* clipRect);

// Narrows the steps first..last of a walk whose coordinate is start + direction x step
// (direction +1 or -1) to those where the coordinate lies within low..high (inclusive); false
// when none is left. Lets a walk begin at the picture instead of stepping to it.
bool ClipWalkSteps(std::int64_t start, int direction, std::int64_t low, std::int64_t high,
                   std::int64_t& first, std::int64_t& last);

// left -= dx, top -= dy, right += dx, bottom += dy.
void InflateIntRect(CIntRect& rect, int dx, int dy);

// How a sloped line computes its 16.16 slope from the float extents along its axes.
enum class ELineSlope {
  // trunc((minor extent x 65536) / major extent); lines shorter than one pixel draw nothing.
  ScaleFirst,
  // trunc(minor extent / major extent x 65536).
  DivideFirst,
  // As DivideFirst, but a major extent below 0.01 gives slope 0 instead of nothing.
  DivideFirstOrFlat,
};

// Walks a sloped line along its major axis (y when steep, else x): the ends are ordered by the
// float major coordinate; for every whole major coordinate from the first rounded end to the
// last, within majorLow..majorHigh (inclusive), step(major, position) receives the 16.16 minor
// position at that row's (column's) centre. Floats are the exact ends, ints their rounded forms.
template <class Step>
void WalkLineMajorAxis(bool steep, double x1, double y1, double x2, double y2, int ix1, int iy1,
                       int ix2, int iy2, int majorLow, int majorHigh, ELineSlope slopeKind,
                       Step step) {
  double major1 = steep ? y1 : x1;
  double major2 = steep ? y2 : x2;
  double minor1 = steep ? x1 : y1;
  double minor2 = steep ? x2 : y2;
  int majorInt1 = steep ? iy1 : ix1;
  int majorInt2 = steep ? iy2 : ix2;
  if (major1 > major2) {
    std::swap(major1, major2);
    std::swap(minor1, minor2);
    std::swap(majorInt1, majorInt2);
  }
  const double extent = major2 - major1;
  double slopeValue = 0.0;
  switch (slopeKind) {
    case ELineSlope::ScaleFirst:
      if (extent < 1.0) return;
      slopeValue = (minor2 - minor1) * 65536 / extent;
      break;
    case ELineSlope::DivideFirst:
      if (!(extent > 0.0)) return;
      slopeValue = (minor2 - minor1) / extent * 65536;
      break;
    case ELineSlope::DivideFirstOrFlat:
      if (extent >= 0.01) slopeValue = (minor2 - minor1) / extent * 65536;
      break;
  }
  // Clamped only so that absurd coordinates cannot overflow the conversions.
  const auto slope = static_cast<std::int64_t>(std::clamp(slopeValue, -1e15, 1e15));
  const auto start = static_cast<std::int64_t>(std::clamp(minor1 * 65536, -1e15, 1e15));
  const int first = std::max(majorInt1, majorLow);
  const int last = std::min(majorInt2, majorHigh);
  std::int64_t position = static_cast<std::int64_t>(std::clamp(
      (first - major1 + 0.5) * static_cast<double>(slope) + static_cast<double>(start) + 32768,
      -1e15, 1e15));
  for (int major = first; major <= last; ++major, position += slope) step(major, position);
}

// Visits the pixels of the line from (x1, y1) to (x2, y2) inside area (non-empty), calling
// plot(x, y) once per pixel: the ends are rounded (floor(v + 0.5)); horizontal, vertical and
// exactly diagonal lines are walked on whole pixels; steeper or flatter lines step a 16.16
// position along their major axis from the first row's (column's) centre.
template <class Plot>
void RasteriseLine(double x1, double y1, double x2, double y2, const CIntRect& area,
                   ELineSlope slopeKind, Plot plot) {
  const int ix1 = RoundToInt(x1);
  const int iy1 = RoundToInt(y1);
  const int ix2 = RoundToInt(x2);
  const int iy2 = RoundToInt(y2);
  if (!SegmentIntersectsRect(ix1, iy1, ix2, iy2, area)) return;
  if (iy1 == iy2) {
    if (iy1 < area.top || iy1 >= area.bottom) return;
    const int from = std::max(std::min(ix1, ix2), area.left);
    const int to = std::min(std::max(ix1, ix2), area.right - 1);
    for (int x = from; x <= to; ++x) plot(x, iy1);
    return;
  }
  if (ix1 == ix2) {
    if (ix1 < area.left || ix1 >= area.right) return;
    const int from = std::max(std::min(iy1, iy2), area.top);
    const int to = std::min(std::max(iy1, iy2), area.bottom - 1);
    for (int y = from; y <= to; ++y) plot(ix1, y);
    return;
  }
  const std::int64_t width = std::abs(std::int64_t{ix2} - ix1);
  const std::int64_t height = std::abs(std::int64_t{iy2} - iy1);
  if (width == height) {
    const int sx = ix2 > ix1 ? 1 : -1;
    const int sy = iy2 > iy1 ? 1 : -1;
    std::int64_t first = 0;
    std::int64_t last = width;
    if (!ClipWalkSteps(ix1, sx, area.left, std::int64_t{area.right} - 1, first, last) ||
        !ClipWalkSteps(iy1, sy, area.top, std::int64_t{area.bottom} - 1, first, last)) {
      return;
    }
    for (std::int64_t i = first; i <= last; ++i) {
      plot(static_cast<int>(ix1 + sx * i), static_cast<int>(iy1 + sy * i));
    }
    return;
  }
  const bool steep = height > width;
  const int minorLow = steep ? area.left : area.top;
  const int minorHigh = steep ? area.right : area.bottom;
  WalkLineMajorAxis(steep, x1, y1, x2, y2, ix1, iy1, ix2, iy2, steep ? area.top : area.left,
                    (steep ? area.bottom : area.right) - 1, slopeKind,
                    [&](int major, std::int64_t position) {
                      const std::int64_t minor = position >> 16;
                      if (minor < minorLow || minor >= minorHigh) return;
                      if (steep) {
                        plot(static_cast<int>(minor), major);
                      } else {
                        plot(major, static_cast<int>(minor));
                      }
                    });
}
