/*
 * Draws a source picture through a grid of control points, one 8 x 8 cell at a time. Both public
 * renderers run the same template, and its flag decides whether the level test is made. For each
 * cell that survives clipping, three planes (column, row, level) are set up from the cell's corner
 * points and then evaluated at every pixel left. The grid is only read, so one filled grid can be
 * drawn any number of times.
 */
#include "raster/warp_grid.h"

#include <algorithm>

#include "raster/surface.h"

namespace {

// One plane's value across a cell: start + a x stepAcross + b x stepDown, in 32-bit modular
// arithmetic (positions wrap), with the steps an arithmetic eighth of the signed differences.
struct CCellPlane {
  std::uint32_t start;
  std::uint32_t across;
  std::uint32_t down;

  // Only the top left, top right and bottom left points are used. Taking the difference as signed
  // lets a cell cross the wrap: from column 250 to column 2 it is +8, so the step is +1 column per
  // pixel.
  CCellPlane(const std::array<std::int32_t, CWarpGrid::kPoints>& plane, int index) {
    const auto at = [&](int i) {
      return static_cast<std::uint32_t>(plane[static_cast<std::size_t>(i)]);
    };
    start = at(index);
    across = static_cast<std::uint32_t>(static_cast<std::int32_t>(at(index + 1) - start) >> 3);
    down = static_cast<std::uint32_t>(
        static_cast<std::int32_t>(at(index + CWarpGrid::kColumns) - start) >> 3);
  }
  std::uint32_t At(int a, int b) const {
    return start + static_cast<std::uint32_t>(b) * down + static_cast<std::uint32_t>(a) * across;
  }
};

template <bool kWithDepth>
void Render(const CWarpGrid& grid, CSurface& dst, int x, int y, int width, int height,
            int depthLimit, const CSurface& src, const CIntRect* clipRect) {
  // A cell needs the points to its right and below, hence one cell fewer than points. Leftover
  // pixels stay undrawn: a width of 30 gives 3 cells and leaves 6 columns.
  const int cellsAcross = std::min(width / CWarpGrid::kCellSize, CWarpGrid::kColumns - 1);
  const int cellsDown = std::min(height / CWarpGrid::kCellSize, CWarpGrid::kRows - 1);
  if (cellsAcross <= 0 || cellsDown <= 0) return;
  if (!dst.IsAllocated() || !src.IsAllocated()) return;
  CIntRect limit = dst.GetBounds();
  if (clipRect != nullptr && !ClipRect(limit, limit, *clipRect)) return;
  const std::uint32_t srcWidth = static_cast<std::uint32_t>(src.GetWidth());
  const std::uint32_t srcHeight = static_cast<std::uint32_t>(src.GetHeight());
  for (int j = 0; j < cellsDown; ++j) {
    for (int i = 0; i < cellsAcross; ++i) {
      const int cellX = x + i * CWarpGrid::kCellSize;
      const int cellY = y + j * CWarpGrid::kCellSize;
      CIntRect cell;
      if (!ClipRect(cell, CIntRect(cellX, cellY, cellX + 8, cellY + 8), limit)) continue;
      const int index = i + CWarpGrid::kColumns * j;
      const CCellPlane u(grid.column, index);
      const CCellPlane v(grid.row, index);
      const CCellPlane depth(grid.level, index);
      for (int py = cell.top; py < cell.bottom; ++py) {
        std::uint32_t* out = dst.GetRow(py);
        // Offsets count from the unclipped cell corner, so clipping hides pixels without shifting
        // the picture.
        const int b = py - cellY;
        for (int px = cell.left; px < cell.right; ++px) {
          const int a = px - cellX;
          if (kWithDepth && static_cast<std::int32_t>(depth.At(a, b)) >= depthLimit) continue;
          // The top 8 bits are the whole source position, 0..255, so columns and rows of a source
          // beyond 255 are not reached.
          const std::uint32_t sx = u.At(a, b) >> 24;
          const std::uint32_t sy = v.At(a, b) >> 24;
          if (sx >= srcWidth || sy >= srcHeight) continue;
          out[px] = src.GetRow(static_cast<int>(sy))[sx];
        }
      }
    }
  }
}

}  // namespace

void CWarpGrid::RenderWarpGrid(CSurface& dst, int x, int y, int width, int height,
                               const CSurface& src, const CIntRect* clipRect) const {
  Render<false>(*this, dst, x, y, width, height, 0, src, clipRect);
}

void CWarpGrid::RenderWarpGridWithDepth(CSurface& dst, int x, int y, int width, int height,
                                        int depthLimit, const CSurface& src,
                                        const CIntRect* clipRect) const {
  Render<true>(*this, dst, x, y, width, height, depthLimit, src, clipRect);
}
