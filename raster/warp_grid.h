#pragma once
// The warp grid: a picture drawn through 101 x 76 control points, one for the corner of every
// 8 x 8 pixel cell of a drawn area of up to 800 x 600 pixels. Each point holds the source
// position the corner shows (column and row in unsigned 8.24 fixed point, so sources wrap every
// 256 pixels) and a depth level (x 256, 80..58000). Inside a cell the position is interpolated
// from the cell's top and left edges with one addition per pixel and the nearest source pixel
// is copied unchanged, alpha included.
//
// The renderers touch only pixels inside the destination (and the clip rectangle when given)
// and read only pixels inside the source: a pixel whose interpolated position falls outside the
// source is left as it was.

#include <array>
#include <cstdint>

#include "raster/geometry.h"

class CSurface;

struct CWarpGrid {
  static constexpr int kColumns = 101;
  static constexpr int kRows = 76;
  static constexpr int kPoints = kColumns * kRows;
  static constexpr int kCellSize = 8;

  // Point (i, j) is at index i + kColumns * j of each plane.
  std::array<std::int32_t, kPoints> column;  // source column x 2^24, kept as the low 32 bits
  std::array<std::int32_t, kPoints> row;     // source row x 2^24
  std::array<std::int32_t, kPoints> level;   // depth level x 256

  // Draws src through the grid onto the area (x, y, width, height) of dst: width / 8 by
  // height / 8 cells (at most 100 x 75), nothing when either is 0.
  void RenderWarpGrid(CSurface& dst, int x, int y, int width, int height, const CSurface& src,
                      const CIntRect* clipRect) const;
  // The same, writing only pixels whose interpolated level is below depthLimit.
  void RenderWarpGridWithDepth(CSurface& dst, int x, int y, int width, int height, int depthLimit,
                               const CSurface& src, const CIntRect* clipRect) const;
};
