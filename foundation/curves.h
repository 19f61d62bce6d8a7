#pragma once
// Cubic curves of the path motions and balloon shapes (Hermite, Bezier, uniform B-spline, each
// with its derivative), and the point-in-rectangle and point-in-ellipse tests of hit testing.
//
// Control points are integer points (any type with int fields x and y, such as the raster
// layer's CIntPoint); results are two doubles {x, y}; t runs 0..1. Rectangles are any type with
// the fields left, top, right, bottom (the raster layer's CDoubleRect).

#include "foundation/math2d.h"

enum class CurveKind {
  Hermite,  // p0, tangent m0, p1, tangent m1
  Bezier,   // end point p0, control points c1, c2, end point p3
  BSpline,  // the uniform cubic B-spline segment of four points
};

// The curve (or, with tangent set, its derivative with respect to t) of four control points given
// as xs and ys, at t.
void InterpolateCurve(CurveKind kind, bool tangent, const double xs[4], const double ys[4],
                      double t, double out[2]);

template <PointFields P>
void InterpolateCurve(CurveKind kind, bool tangent, const P& a, const P& b, const P& c, const P& d,
                      double t, double out[2]) {
  const double xs[4] = {double(a.x), double(b.x), double(c.x), double(d.x)};
  const double ys[4] = {double(a.y), double(b.y), double(c.y), double(d.y)};
  InterpolateCurve(kind, tangent, xs, ys, t, out);
}

template <PointFields P>
void InterpolateHermite(const P& p0, const P& m0, const P& p1, const P& m1, double t,
                        double out[2]) {
  InterpolateCurve(CurveKind::Hermite, false, p0, m0, p1, m1, t, out);
}
template <PointFields P>
void InterpolateHermiteTangent(const P& p0, const P& m0, const P& p1, const P& m1, double t,
                               double out[2]) {
  InterpolateCurve(CurveKind::Hermite, true, p0, m0, p1, m1, t, out);
}
template <PointFields P>
void InterpolateBezier(const P& p0, const P& c1, const P& c2, const P& p3, double t,
                       double out[2]) {
  InterpolateCurve(CurveKind::Bezier, false, p0, c1, c2, p3, t, out);
}
template <PointFields P>
void InterpolateBezierTangent(const P& p0, const P& c1, const P& c2, const P& p3, double t,
                              double out[2]) {
  InterpolateCurve(CurveKind::Bezier, true, p0, c1, c2, p3, t, out);
}
template <PointFields P>
void InterpolateBSpline(const P& p0, const P& p1, const P& p2, const P& p3, double t,
                        double out[2]) {
  InterpolateCurve(CurveKind::BSpline, false, p0, p1, p2, p3, t, out);
}
template <PointFields P>
void InterpolateBSplineTangent(const P& p0, const P& p1, const P& p2, const P& p3, double t,
                               double out[2]) {
  InterpolateCurve(CurveKind::BSpline, true, p0, p1, p2, p3, t, out);
}

// left <= x < right and top <= y < bottom.
bool PointInRectF(double left, double top, double right, double bottom, double x, double y);
// Inside the rectangle and inside the ellipse inscribed in it (its edge counts as inside); false
// when half the width or half the height is below 2.220446e-16.
bool PointInEllipseF(double left, double top, double right, double bottom, double x, double y);

template <RectFields R>
bool PointInRectF(const R& r, double x, double y) {
  return PointInRectF(r.left, r.top, r.right, r.bottom, x, y);
}
template <RectFields R>
bool PointInEllipseF(const R& r, double x, double y) {
  return PointInEllipseF(r.left, r.top, r.right, r.bottom, x, y);
}
