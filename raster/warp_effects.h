#pragma once
// Three background effects that show a picture as if projected onto a surface in space: the
// inside of a cylinder turning around the viewer, a ground plane seen in perspective, and a
// rotating sphere. Each fills a warp grid with the source position every 8 x 8 cell corner
// shows and draws the picture through it. (x, y, width, height) is the destination area;
// offsetU and offsetV are added to every source column and row, scrolling the picture across
// the surface. The geometry is computed in single precision.

#include "raster/geometry.h"

class CSurface;
struct CWarpGrid;

// Sets grid point (i, j) when 0 <= i <= 100 and 0 <= j <= 75: column and row trunc(value x
// 2^24) kept as the low 32 bits (wrapping every 256 pixels; not a number or an infinity gives
// 0), level trunc(level x 256 clamped to 80..58000) (not a number counts as the far limit).
void SetWarpPoint(CWarpGrid& grid, int i, int j, float u, float v, float level);

// The grids of the three effects for an area of width x height pixels.
void FillCylinderGrid(CWarpGrid& grid, int width, int height, int angleA, int angleB, int offsetU,
                      int offsetV);
void FillPlaneGrid(CWarpGrid& grid, int width, int height, int angleA, int angleB, int offsetU,
                   int offsetV);
void FillSphereGrid(CWarpGrid& grid, int width, int height, int angleA, int angleB, int offsetU,
                    int offsetV);

// The grid filled and drawn: the cylinder and the sphere with RenderWarpGrid, the plane with
// RenderWarpGridWithDepth and the depth limit 20000 (points behind the eye and the far plane
// stay undrawn).
void DrawCylinderWarp(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* clipRect,
                      int width, int height, int angleA, int angleB, int offsetU, int offsetV);
void DrawPlaneWarp(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* clipRect,
                   int width, int height, int angleA, int angleB, int offsetU, int offsetV);
void DrawSphereWarp(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* clipRect,
                    int width, int height, int angleA, int angleB, int offsetU, int offsetV);
