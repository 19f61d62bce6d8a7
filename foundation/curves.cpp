/*
 * Evaluates cubic curves as weighted sums of four control points and tests points against
 * rectangles and ellipses. InterpolateCurve gets four factors and a divisor from Weights, then
 * applies them alike to x and y. The ellipse test begins with the rectangle test, so both share
 * its half-open edges.
 */
#include "foundation/curves.h"

#include <cmath>

namespace {

// The blend weights of the four control points at t, and the divisor of their weighted sum.
void Weights(CurveKind kind, bool tangent, double t, double w[4], double& divisor) {
  double t2 = t * t, t3 = t2 * t, u = 1 - t;
  divisor = 1.0;
  switch (kind) {
    case CurveKind::Hermite:
      if (tangent) {
        w[0] = 6 * t2 - 6 * t, w[1] = 3 * t2 - 4 * t + 1, w[2] = 6 * t - 6 * t2,
        w[3] = 3 * t2 - 2 * t;
      } else {
        // At t = 0 only w[0] is 1 and at t = 1 only w[2] is, so the curve meets both end points.
        w[0] = 2 * t3 - 3 * t2 + 1, w[1] = t3 - 2 * t2 + t, w[2] = 3 * t2 - 2 * t3, w[3] = t3 - t2;
      }
      return;
    case CurveKind::Bezier:
      if (tangent) {
        w[0] = -3 + 6 * t - 3 * t2, w[1] = 3 - 12 * t + 9 * t2, w[2] = 6 * t - 9 * t2,
        w[3] = 3 * t2;
      } else {
        w[0] = u * u * u, w[1] = 3 * t * u * u, w[2] = 3 * t2 * u, w[3] = t3;
      }
      return;
    case CurveKind::BSpline:
      // Position weights add up to 6: at t = 0 they are 1, 4, 1, 0, giving (p0 + 4 p1 + p2) / 6.
      divisor = 6.0;
      if (tangent) {
        w[0] = -3 * t2 + 6 * t - 3, w[1] = 9 * t2 - 12 * t, w[2] = -9 * t2 + 6 * t + 3,
        w[3] = 3 * t2;
      } else {
        w[0] = u * u * u, w[1] = 3 * t3 - 6 * t2 + 4, w[2] = -3 * t3 + 3 * t2 + 3 * t + 1,
        w[3] = t3;
      }
      return;
  }
}

}  // namespace

void InterpolateCurve(CurveKind kind, bool tangent, const double xs[4], const double ys[4],
                      double t, double out[2]) {
  double w[4], divisor;
  Weights(kind, tangent, t, w, divisor);
  double x = 0, y = 0;
  for (int i = 0; i < 4; ++i) {
    x += xs[i] * w[i];
    y += ys[i] * w[i];
  }
  out[0] = x / divisor;
  out[1] = y / divisor;
}

bool PointInRectF(double left, double top, double right, double bottom, double x, double y) {
  return left <= x && x < right && top <= y && y < bottom;
}

bool PointInEllipseF(double left, double top, double right, double bottom, double x, double y) {
  constexpr double kMinimumHalfSize = 2.220446e-16;
  if (!PointInRectF(left, top, right, bottom, x, y)) return false;
  double halfWidth = (right - left) / 2;
  double halfHeight = (bottom - top) / 2;
  if (halfWidth < kMinimumHalfSize || halfHeight < kMinimumHalfSize) return false;
  double cx = left + halfWidth, cy = top + halfHeight;
  // Scaling y turns the ellipse into a circle of radius halfWidth. In a 20 x 10 box at the origin,
  // (10, 9) lies 4 below the centre, scaled to 8, within 10.
  return std::hypot(x - cx, (y - cy) * halfWidth / halfHeight) <= halfWidth;
}
