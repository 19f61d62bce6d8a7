// Pixels, lines and curves through blend-mode operators.

#include "raster/curve_drawing.h"

#include "foundation/curves.h"
#include "foundation/math2d.h"
#include "raster/color_fill.h"
#include "raster/pixel_operator.h"

namespace {

// As a power of two it makes every i / 32 exact in a double, and the last t is exactly 1.0.
constexpr int kCurveSegments = 32;

// Draws the 32 segments between the curve's points at t = 0, 1/32, ..., 1.
void DrawCurve(CSurface& dst, CurveKind kind, const CPoint2& a, const CPoint2& b, const CPoint2& c,
               const CPoint2& d, std::uint32_t colour, const CIntRect* clipRect, int mode,
               bool antialias) {
  double from[2];
  // The first point is computed before the loop, so each curve point is evaluated once. Every
  // segment then starts from the very doubles the previous one ended on, which round to the same
  // joint pixel.
  InterpolateCurve(kind, false, a, b, c, d, 0.0, from);
  for (int i = 1; i <= kCurveSegments; ++i) {
    double to[2];
    InterpolateCurve(kind, false, a, b, c, d, static_cast<double>(i) / kCurveSegments, to);
    DrawLine(dst, from[0], from[1], to[0], to[1], colour, clipRect, mode, antialias);
    from[0] = to[0];
    from[1] = to[1];
  }
}

}  // namespace

void DrawPixel(CSurface& dst, int x, int y, std::uint32_t colour, const CIntRect* clipRect,
               int mode) {
  ComposeColorPixel(GetPixelOperator(mode), dst, x, y, clipRect, colour);
}

void DrawLine(CSurface& dst, double x1, double y1, double x2, double y2, std::uint32_t colour,
              const CIntRect* clipRect, int mode, bool antialias) {
  const CPixelOperator& op = GetPixelOperator(mode);
  // The line loops work in floats. Ends that differ only beyond float precision become equal here,
  // and the antialiased form then treats the line as exactly horizontal or vertical.
  const auto fx1 = static_cast<float>(x1);
  const auto fy1 = static_cast<float>(y1);
  const auto fx2 = static_cast<float>(x2);
  const auto fy2 = static_cast<float>(y2);
  if (antialias) {
    ComposeLineAntialiased(op, dst, fx1, fy1, fx2, fy2, clipRect, colour);
  } else {
    ComposeLine(op, dst, fx1, fy1, fx2, fy2, clipRect, colour);
  }
}

void DrawHermiteCurve(CSurface& dst, const CPoint2& p0, const CPoint2& t0, const CPoint2& p1,
                      const CPoint2& t1, std::uint32_t colour, const CIntRect* clipRect, int mode,
                      bool antialias) {
  // The curve kind alone decides how the four points are read. For Hermite the second and fourth
  // are tangents, interleaved with the end points.
  DrawCurve(dst, CurveKind::Hermite, p0, t0, p1, t1, colour, clipRect, mode, antialias);
}

void DrawBezierCurve(CSurface& dst, const CPoint2& p0, const CPoint2& p1, const CPoint2& p2,
                     const CPoint2& p3, std::uint32_t colour, const CIntRect* clipRect, int mode,
                     bool antialias) {
  // Here the middle two are control points, so the order differs from the Hermite call.
  DrawCurve(dst, CurveKind::Bezier, p0, p1, p2, p3, colour, clipRect, mode, antialias);
}

void DrawBSplineCurve(CSurface& dst, const CPoint2& p0, const CPoint2& p1, const CPoint2& p2,
                      const CPoint2& p3, std::uint32_t colour, const CIntRect* clipRect, int mode,
                      bool antialias) {
  // All four points are passed in sequence as control points.
  DrawCurve(dst, CurveKind::BSpline, p0, p1, p2, p3, colour, clipRect, mode, antialias);
}
