// Pixels and lines written straight into a surface, and the segment test.

#include "raster/draw_primitives.h"

#include "raster/surface.h"

using Pixel = std::uint32_t;

namespace {

// The surface's bounds intersected with the clip rectangle; false when nothing is left.
bool LineArea(const CSurface& dst, const CIntRect* clipRect, CIntRect& area) {
  if (!dst.IsAllocated() || dst.GetPixels() == nullptr) return false;
  if (clipRect == nullptr) {
    area = dst.GetBounds();
    return !area.IsEmpty();
  }
  return ClipRect(area, dst.GetBounds(), *clipRect);
}

}  // namespace

void PutPixel(CSurface& dst, int x, int y, std::uint32_t colour) {
  if (!dst.IsAllocated() || !dst.GetBounds().Contains(x, y)) return;
  dst.GetRow(y)[x] = colour;
}

void InflateIntRect(CIntRect& rect, int dx, int dy) {
  rect.left -= dx;
  rect.top -= dy;
  rect.right += dx;
  rect.bottom += dy;
}

bool ClipWalkSteps(std::int64_t start, int direction, std::int64_t low, std::int64_t high,
                   std::int64_t& first, std::int64_t& last) {
  // The steps that reach low and high, in walking order.
  const std::int64_t toLow = direction > 0 ? low - start : start - high;
  const std::int64_t toHigh = direction > 0 ? high - start : start - low;
  first = std::max(first, toLow);
  last = std::min(last, toHigh);
  return first <= last;
}

bool SegmentIntersectsRect(int ax, int ay, int bx, int by, const CIntRect& area) {
  // Inclusive bounds; 64-bit products so that no coordinate the caller passes can overflow.
  const std::int64_t l = area.left;
  const std::int64_t t = area.top;
  const std::int64_t r = std::int64_t{area.right} - 1;
  const std::int64_t b = std::int64_t{area.bottom} - 1;
  std::int64_t x1 = ax;
  std::int64_t y1 = ay;
  std::int64_t x2 = bx;
  std::int64_t y2 = by;
  // End 1 against the sides, then against top and bottom.
  if (x1 < l) {
    if (x2 < l) return false;
    y1 -= ((x1 - l) * (y2 - y1)) / (x2 - x1);
    x1 = l;
  } else if (x1 > r) {
    if (x2 > r) return false;
    y1 -= ((x1 - r) * (y2 - y1)) / (x2 - x1);
    x1 = r;
  }
  if (y1 < t) {
    if (y2 < t) return false;
    x1 -= ((y1 - t) * (x2 - x1)) / (y2 - y1);
    y1 = t;
    if (x1 < l || x1 > r) return false;
  } else if (y1 > b) {
    if (y2 > b) return false;
    x1 -= ((y1 - b) * (x2 - x1)) / (y2 - y1);
    y1 = b;
    if (x1 < l || x1 > r) return false;
  }
  // End 2 against the sides, then against top and bottom.
  if (x2 < l) {
    y2 -= ((x2 - l) * (y1 - y2)) / (x1 - x2);
    x2 = l;
  } else if (x2 > r) {
    y2 -= ((x2 - r) * (y1 - y2)) / (x1 - x2);
    x2 = r;
  }
  if (y2 < t) {
    x2 -= ((x1 - x2) * (y2 - t)) / (y1 - y2);
    return x2 >= l && x2 <= r;
  }
  if (y2 > b) {
    x2 -= ((y2 - b) * (x1 - x2)) / (y1 - y2);
    return x2 >= l && x2 <= r;
  }
  return true;
}

void DrawLineOpaque(CSurface& dst, double x1, double y1, double x2, double y2, std::uint32_t colour,
                    const CIntRect* clipRect) {
  CIntRect area;
  if (!LineArea(dst, clipRect, area)) return;
  RasteriseLine(x1, y1, x2, y2, area, ELineSlope::ScaleFirst,
                [&](int x, int y) { dst.GetRow(y)[x] = colour; });
}

void DrawLineAntialiased(CSurface& dst, int x1, int y1, int x2, int y2, std::uint32_t colour,
                         const CIntRect* clipRect) {
  CIntRect area;
  if (!LineArea(dst, clipRect, area)) return;
  const int alpha = static_cast<int>(colour >> 24);
  // Each byte: (pixel x (255 - w) + colour x w) >> 8; the weights add to 255, so even w = 0
  // takes a level off every non-zero byte of a touched pixel.
  const auto blend = [&](std::int64_t x, std::int64_t y, int w) {
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return;
    Pixel& p = dst.GetRow(static_cast<int>(y))[x];
    Pixel out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const int pc = static_cast<int>((p >> shift) & 0xFF);
      const int cc = static_cast<int>((colour >> shift) & 0xFF);
      out |= static_cast<Pixel>((pc * (255 - w) + cc * w) >> 8) << shift;
    }
    p = out;
  };
  if (y1 == y2 || x1 == x2) {
    const bool horizontal = y1 == y2;
    const int fixed = horizontal ? y1 : x1;
    if (horizontal ? (fixed < area.top || fixed >= area.bottom)
                   : (fixed < area.left || fixed >= area.right)) {
      return;
    }
    const int from =
        horizontal ? std::max(std::min(x1, x2), area.left) : std::max(std::min(y1, y2), area.top);
    const int to = horizontal ? std::min(std::max(x1, x2), area.right - 1)
                              : std::min(std::max(y1, y2), area.bottom - 1);
    for (int i = from; i <= to; ++i) {
      const int x = horizontal ? i : fixed;
      const int y = horizontal ? fixed : i;
      if (alpha == 255) {
        dst.GetRow(y)[x] = colour;
      } else {
        blend(x, y, alpha);
      }
    }
    return;
  }
  if (!SegmentIntersectsRect(x1, y1, x2, y2, area)) return;
  const std::int64_t adx = std::abs(std::int64_t{x2} - x1);
  const std::int64_t ady = std::abs(std::int64_t{y2} - y1);
  const int sx = x2 > x1 ? 1 : -1;
  const int sy = y2 > y1 ? 1 : -1;
  // Along the major axis the main pixel gets w and its neighbour on the minus-minor side
  // alpha - w; w slides as the exact line crosses the row (column).
  const bool xMajor = adx >= ady;
  const std::int64_t major = xMajor ? adx : ady;
  const std::int64_t minor = xMajor ? ady : adx;
  // Both pixels of a step share its major coordinate, so the walk starts and ends where that
  // coordinate enters and leaves the area.
  std::int64_t first = 0;
  std::int64_t last = major;
  if (!ClipWalkSteps(xMajor ? x1 : y1, xMajor ? sx : sy, xMajor ? area.left : area.top,
                     std::int64_t{xMajor ? area.right : area.bottom} - 1, first, last)) {
    return;
  }
  // The error term after `first` steps: err = -major + 2 x minor x first, less 2 x major for
  // each minor step taken, which keeps it in [-2 x major, 0). 128 bits because minor x first
  // can reach 2^64.
  const auto travelled = static_cast<__int128>(2 * minor) * first + major;
  const auto minorSteps = static_cast<std::int64_t>(travelled / (2 * major));
  std::int64_t err = static_cast<std::int64_t>(travelled % (2 * major)) - 2 * major;
  std::int64_t x = x1 + sx * (xMajor ? first : minorSteps);
  std::int64_t y = y1 + sy * (xMajor ? minorSteps : first);
  for (std::int64_t i = first; i <= last; ++i) {
    const int w = static_cast<int>(((err + 2 * major) * alpha) / (2 * major));
    blend(x, y, w);
    if (xMajor) {
      blend(x, y - sy, alpha - w);
      x += sx;
    } else {
      blend(x - sx, y, alpha - w);
      y += sy;
    }
    err += 2 * minor;
    if (err >= 0) {
      if (xMajor) {
        y += sy;
      } else {
        x += sx;
      }
      err -= 2 * major;
    }
  }
}
