#pragma once
// Pixels, lines and cubic curves drawn through a blend mode. mode is a blend-mode number
// 1..28; its operator is looked up first, so a number outside that range ends the program.
// Curves are drawn as 32 line segments between the points at t = i / 32.

#include <cstdint>

#include "raster/geometry.h"

class CPoint2;
class CSurface;

void DrawPixel(CSurface& dst, int x, int y, std::uint32_t colour, const CIntRect* clipRect,
               int mode);
void DrawLine(CSurface& dst, double x1, double y1, double x2, double y2, std::uint32_t colour,
              const CIntRect* clipRect, int mode, bool antialias);
// From p0 with tangent t0 to p1 with tangent t1.
void DrawHermiteCurve(CSurface& dst, const CPoint2& p0, const CPoint2& t0, const CPoint2& p1,
                      const CPoint2& t1, std::uint32_t colour, const CIntRect* clipRect, int mode,
                      bool antialias);
// End points p0 and p3, control points p1 and p2.
void DrawBezierCurve(CSurface& dst, const CPoint2& p0, const CPoint2& p1, const CPoint2& p2,
                     const CPoint2& p3, std::uint32_t colour, const CIntRect* clipRect, int mode,
                     bool antialias);
// The uniform cubic B-spline segment of the four points.
void DrawBSplineCurve(CSurface& dst, const CPoint2& p0, const CPoint2& p1, const CPoint2& p2,
                      const CPoint2& p3, std::uint32_t colour, const CIntRect* clipRect, int mode,
                      bool antialias);
