// The rounded outlines: Dumpling, Clay and Potato, ellipses whose radius follows a wave; Ball,
// Bale and Cocoon, closed curves through fixed key points; and SplashEllipse, a shaken ellipse
// with a fan of spikes splashing out of it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "foundation/curves.h"
#include "foundation/sjis_string.h"
#include "script/values/script_type.h"
#include "script/values/variant.h"
#include "text/balloon/balloon_outline.h"

namespace {

// A curve point rounded half up to whole units.
CIntPoint RoundedPoint(const double point[2]) {
  // Adding 0.5 and flooring sends 2.5 to 3 and -2.5 to -2, so halves go up on both sides of zero;
  // truncation alone would pull negative coordinates toward zero instead.
  return {TruncToIntSaturated(std::floor(point[0] + 0.5)),
          TruncToIntSaturated(std::floor(point[1] + 0.5))};
}

// A value that defaults to the word "Auto".
CVariant AutoWord() {
  CVariant value;
  value.SetString("Auto");
  return value;
}

// The kind is tested first, so the string is read only from a value that holds one.
bool IsWord(const CVariant& value, const char* word) {
  return value.GetKind() == kKindString && value.GetString() == word;
}

}  // namespace

// Halves are whole numbers: a width of 101 gives a half axis of 50, and the odd unit is dropped.
CBalloonOutline::CDiagonalEllipse::CDiagonalEllipse(int left, int top, int width, int height)
    : rx(width / 2),
      ry(height / 2),
      cx(left + width / 2),
      cy(top + height / 2),
      diagonal(TruncatedBoxDiagonal(width, height)) {}

// The radius is measured against the diagonal, so a radius equal to the diagonal lies on the
// ellipse and any excess is scaled by each half axis. With rx 150 and a diagonal of 500, a radius
// of 500 at angle 0 gives cx + 150, and 510 gives cx + 153.
CIntPoint CBalloonOutline::CDiagonalEllipse::At(double radius, double angle) const {
  return {TruncToIntSaturated(radius * std::cos(angle) * rx / diagonal + cx),
          TruncToIntSaturated(radius * std::sin(angle) * ry / diagonal + cy)};
}

// Lays one point per unit of the diagonal and lets the radius follow a sine. The phase gains d /
// 128 per point and is divided by d, so d points make d / 128 whole waves: a diagonal of 640 gives
// 5. Below 128 the step is 0, the phase stays 0 and the plain ellipse remains.
void CBalloonOutline::BuildDumpling(int left, int top, int width, int height, int) {
  int tension = 4;
  m_shape.ReadParams({{"tension", &tension}});
  const CDiagonalEllipse ellipse(left, top, width, height);
  const int d = ellipse.diagonal;
  const double swing = 2.0 * tension;
  // D / 128 gentle bumps round the ellipse, starting at a random phase; the phase runs in
  // 32-bit arithmetic that wraps.
  const std::uint32_t step = static_cast<std::uint32_t>(d / 128);
  std::uint32_t phase = step * static_cast<std::uint32_t>(m_random.Next());
  std::vector<CIntPoint> points(static_cast<size_t>(d));
  for (int i = 0; i < d; ++i) {
    const double q = static_cast<double>(static_cast<std::int32_t>(phase)) / d;
    points[static_cast<size_t>(i)] =
        ellipse.At(d + std::sin(2.0 * kBalloonPi * q) * swing, 2.0 * kBalloonPi * i / d);
    phase += step;
  }
  SetOutlineFromPolygon(points);
  AddTailAtNearestVertex(points, left + width / 2, top + height / 2, width, height);
}

void CBalloonOutline::BuildClay(int left, int top, int width, int height, int) {
  int tension = 8;
  m_shape.ReadParams({{"tension", &tension}});
  const CDiagonalEllipse ellipse(left, top, width, height);
  const int d = ellipse.diagonal;
  // The count must be even because the sign of the wave depends on the parity of m, which grows by
  // this count over one turn. An odd count would flip the sign where the last point meets the
  // first. A diagonal of 500 gives 7, hence 6 lumps and 96 points.
  const int lumps = RoundDownToEven(d / 64);
  const int n = 16 * lumps;
  const double swing = 2.0 * tension;
  const int turn = m_random.Next() % 360;
  // The lumps alternate out and in.
  std::vector<CIntPoint> points(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Each lump takes 16 points, so the random turn shifts the pattern by turn / 16 lumps: a turn
    // of 40 starts at m = 2.5.
    const double m = static_cast<double>(i + turn) * lumps / n;
    double wave = std::sin(2.0 * kBalloonPi * m) * swing;
    // Every lump is a full sine cycle, negated when its number is even. The half waves on both
    // sides of an odd whole m therefore both go out, and those beside an even one both go in,
    // which doubles the width of the bulges and leaves a crease in each.
    if (static_cast<long long>(m) % 2 == 0) wave = -wave;
    points[static_cast<size_t>(i)] = ellipse.At(d + wave, 2.0 * kBalloonPi * i / n);
  }
  SetOutlineFromPolygon(points);
  AddTailAtNearestVertex(points, left + width / 2, top + height / 2, width, height);
}

void CBalloonOutline::BuildPotato(int left, int top, int width, int height, int) {
  int tension = 16;
  m_shape.ReadParams({{"tension", &tension}});
  const CDiagonalEllipse ellipse(left, top, width, height);
  const int d = ellipse.diagonal;
  // The added 2 keeps at least two scallops however small the box is. A diagonal of 500 gives 7 /
  // 2 + 2 = 5 scallops and 80 points.
  const int scallops = (d / 64) / 2 + 2;
  const int n = 16 * scallops;
  const double swing = 2.0 * tension;
  // The notches between scallops are placed by the tail's direction.
  const int turn = m_hasTail ? TailDegrees() : m_random.Next() % 360;
  // The 8 is half of a scallop's 16 points. With a turn of 0 the first point has m = 0.5, so the
  // middle of a scallop, not a notch, faces angle 0.
  const int start = turn * n / 360 + 8;
  std::vector<CIntPoint> points(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double m = static_cast<double>(start + i) * scallops / n;
    // The radius peaks at d + 48 where m is whole and sinks by the full swing half-way between, so
    // the outline is a ring of hollows with points outward. The default tension of 16 gives d + 16
    // at the deepest; from a tension above 24 the hollows cut inside the ellipse.
    const double radius = d + 48.0 - std::sin(kBalloonPi * std::fmod(m, 1.0)) * swing;
    points[static_cast<size_t>(i)] = ellipse.At(radius, 2.0 * kBalloonPi * i / n);
  }
  SetOutlineFromPolygon(points);
  AddTail(1);
}

// Joins the right, top, left and bottom points of the box by four Bezier sides, each running from
// one key to the next. Neighbouring sides share their key, so the keys have to stay in this order
// for the outline to close.
void CBalloonOutline::BuildBall(int left, int top, int width, int height, int) {
  const int rx = width / 2;
  const int ry = height / 2;
  const int cx = left + rx;
  const int cy = top + ry;
  // The corners bulge f beyond the box.
  const int f = 6 * width / 200;
  const CIntPoint keys[4] = {{cx + rx, cy}, {cx, cy - ry}, {cx - rx, cy}, {cx, cy + ry}};
  // At the left and right keys the control point is the key itself, so the curve there heads
  // straight for the bulged corner and the sides pinch slightly. At the top and bottom the control
  // lies level with the key, which keeps the join smooth. The bulge is 3 percent of the width and
  // moves only x: 6 for a width of 200.
  const CIntPoint controls[4][2] = {{keys[0], {cx + rx + f, cy - ry}},
                                    {{cx - rx - f, cy - ry}, keys[2]},
                                    {keys[2], {cx - rx - f, cy + ry}},
                                    {{cx + rx + f, cy + ry}, keys[0]}};
  std::vector<CIntPoint> points;
  points.reserve(400);
  for (int side = 0; side < 4; ++side) {
    // The parameter stops at 0.99 because the next side begins with the shared key; four sides of
    // 100 points fill the reserve exactly.
    for (int j = 0; j < 100; ++j) {
      double out[2];
      InterpolateBezier(keys[side], controls[side][0], controls[side][1], keys[(side + 1) % 4],
                        0.01 * j, out);
      points.push_back(RoundedPoint(out));
    }
  }
  SetOutlineFromPolygon(points);
  AddTailAtNearestVertex(points, cx, cy, width, height);
}

// Works in floating point until the points are made, so an odd size keeps its half: a width of 101
// at left 0 still reaches x = 101, where whole halves would stop at 100.
void CBalloonOutline::BuildBale(int left, int top, int width, int height, int) {
  const float rx = static_cast<float>(width) * 0.5f;
  const float ry = static_cast<float>(height) * 0.5f;
  const float cx = static_cast<float>(left) + rx;
  const float cy = static_cast<float>(top) + ry;
  const auto at = [](float x, float y) {
    return CIntPoint{static_cast<int>(x), static_cast<int>(y)};
  };
  const CIntPoint keys[4] = {at(cx + rx, cy), at(cx, cy - ry), at(cx - rx, cy), at(cx, cy + ry)};
  // Each side bends toward the box corner beyond it, used as both control points.
  const CIntPoint corners[4] = {at(cx + rx, cy - ry), at(cx - rx, cy - ry), at(cx - rx, cy + ry),
                                at(cx + rx, cy + ry)};
  std::vector<CIntPoint> points;
  points.reserve(404);
  for (int side = 0; side < 4; ++side) {
    // A single-precision step of 0.01 stays below 1 for 101 points.
    for (float t = 0.0f; t < 1.0f; t += 0.01f) {
      double out[2];
      // With the corner as both controls, the middle of a side is one eighth of each key and six
      // eighths of the corner. That lies at 87.5 percent of the half size in both directions,
      // against about 71 for an ellipse, hence the fuller, boxier form.
      InterpolateBezier(keys[side], corners[side], corners[side], keys[(side + 1) % 4], t, out);
      points.push_back(RoundedPoint(out));
    }
  }
  SetOutlineFromPolygon(points);
  AddTailAtNearestVertex(points, cx, cy, width, height);
}

void CBalloonOutline::BuildCocoon(int left, int top, int width, int height, int) {
  // The box shrinks by 4 at the sides and 15 at top and bottom, whose points reach 20 beyond.
  const int reducedWidth = width - 8;
  const int reducedHeight = height - 30;
  const double rx = reducedWidth * 0.5;
  const double ry = reducedHeight * 0.5;
  const double cx = left + 4 + rx;
  const double cy = top + 15 + ry;
  const double r = cx + rx;
  const double l = std::trunc(rx * 0.1);
  const double m = std::trunc(ry * 0.18);
  const auto at = [](double x, double y) {
    return CIntPoint{TruncToIntSaturated(x), TruncToIntSaturated(y)};
  };
  // For a box of 208 by 230 both half sizes are 100, l is 10 and m is 18. Each side is dented by 3
  // at mid height between two points 18 above and below, and the shoulders stand 10 in from the
  // sides.
  const CIntPoint keys[12] = {at(r - 3, cy),
                              at(r, cy - m),
                              at(r - l, cy - ry),
                              at(cx, cy - ry - 20),
                              at(cx - rx + l, cy - ry),
                              at(cx - rx, cy - m),
                              at(cx - rx + 3, cy),
                              at(cx - rx, cy + m),
                              at(cx - rx + l, cy + ry),
                              at(cx, cy + ry + 20),
                              at(r - l, cy + ry),
                              at(r, cy + m)};
  std::vector<CIntPoint> points;
  points.reserve(300);
  for (int k = 0; k < 12; ++k) {
    // Each segment uses four successive keys, wrapping past the last, so the curve closes. The
    // parameter ends at 0.96, since the next segment starts where 1 would fall: 12 segments of 25
    // points.
    for (int j = 0; j <= 24; ++j) {
      double out[2];
      InterpolateBSpline(keys[k], keys[(k + 1) % 12], keys[(k + 2) % 12], keys[(k + 3) % 12],
                         0.04 * j, out);
      points.push_back(RoundedPoint(out));
    }
  }
  SetOutlineFromPolygon(points);
  AddTailAtNearestVertex(points, cx, cy, reducedWidth, reducedHeight);
}

void CBalloonOutline::BuildSplashEllipse(int left, int top, int width, int height, int) {
  CVariant angleValue = AutoWord();
  CVariant sizeValue = AutoWord();
  m_shape.ReadParams({{"angle", &angleValue}, {"size", &sizeValue}});
  int size = 0;
  // The automatic size is one thirty-second of the diagonal, 20 for 640. A value that is neither
  // this word nor an integer leaves 0, and the spikes then get their length from the random draw
  // alone.
  if (IsWord(sizeValue, "Auto")) {
    size = TruncToIntSaturated(BoxDiagonal(width, height) * 0.03125);
  } else if (sizeValue.GetKind() == kKindInt) {
    size = sizeValue.GetInt();
  }
  // The splash leans up and away from the tail's side, or half the given angle.
  int angle = 0;
  if (IsWord(angleValue, "Auto")) {
    const int f = m_hasTail ? TailDegrees() : 0;
    angle = f < 90 || f >= 270 ? 135 : 45;
  } else if (angleValue.GetKind() == kKindInt) {
    angle = angleValue.GetInt() / 2;
  }

  const int rx = width / 2;
  const int ry = height / 2;
  const int cx = left + rx;
  const int cy = top + ry;
  // The ellipse: each point shaken along the curve and drifted diagonally by up to 4.
  CIntPoint ring[32];
  int drift = 0;
  for (int i = 0; i < 32; ++i) {
    const int shake = m_random.Next() % 5 - 2;
    const double phi = (0.1 * shake + i) * kBalloonPi / 16.0;
    ring[i] = {TruncToIntSaturated(std::cos(phi) * rx + cx + drift),
               TruncToIntSaturated(std::sin(phi) * ry + cy + drift)};
    // The step is applied after the point is placed, so the first point has no drift. Shake and
    // drift are drawn in turn for every point, and changing that order changes the shape a given
    // generator state produces.
    drift += m_random.Next() % 2 != 0 ? 1 : -1;
    drift = std::clamp(drift, -4, 4);
  }
  SetOutlineFromPoints(ring, 32);

  // The splash: a fan of 15 spikes from a point half-way out along the lean.
  const double lean = angle * kBalloonPi / 180.0;
  const int qx = width / 4;
  const int qy = height / 4;
  CIntPoint fan[16];
  fan[0] = {TruncToIntSaturated(std::cos(lean) * qx + cx),
            TruncToIntSaturated(cy - std::sin(lean) * qy)};
  for (int k = 1; k < 16; ++k) {
    // The whole-number division gives 5 for k = 1 and 84 for k = 15, so the fan covers just under
    // 90 degrees centred on the lean: a lean of 135 spreads it from 95 to 174.
    const double beta = (90 * k / 16 - 45.0 + angle) * kBalloonPi / 180.0;
    // Odd spikes get three times the length of even ones, which makes the jagged edge. The sine
    // below peaks at k = 8 and falls off evenly to both ends.
    const double g = k % 2 != 0 ? 3.0 : 1.0;
    const double reach =
        std::trunc(m_random.Next() % 8 + std::sin((k + 1) * kBalloonPi / 18.0) * g * size);
    const int x = TruncToIntSaturated(std::cos(beta) * (qx + reach) + fan[0].x);
    const int y = TruncToIntSaturated(fan[0].y - std::sin(beta) * (qy + reach));
    // Keeps the spikes one unit inside the doubled picture. The clamp needs a picture at least 1
    // wide and high, or its limits would cross.
    fan[k] = {std::clamp(x, 1, 2 * m_width - 1), std::clamp(y, 1, 2 * m_height - 1)};
  }
  if (m_outlineRegion) m_outlineRegion->Unite(CRegion::Polygon(fan, 16));
  AddTail(1);
}
