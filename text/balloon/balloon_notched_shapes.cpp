// The outlines made of plain ellipses and rectangles with a cut, a ring or a step pattern: a
// bite taken out (LackEllipse, LackRect), a bumpy ellipse (Wart), hollow rims (RimEllipse,
// RimRect), double outlines (DoubleEllipse, DoubleRect), battlements (BlockEllipse, BlockRect),
// random steps (StepEllipse, StepRect) and zigzags (JaggedCircle, JaggedRect).
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/sjis_string.h"
#include "script/values/script_type.h"
#include "script/values/variant.h"
#include "text/balloon/balloon_outline.h"

namespace {

using CRegionMaker = CRegion (*)(int left, int top, int right, int bottom);

// The shape on the box shrunk by inset on every side.
CRegion Inset(CRegionMaker shape, int left, int top, int width, int height, int inset) {
  return shape(left + inset, top + inset, left + width - inset, top + height - inset);
}

// The notch's triangle in its own frame (u outward along the notch's direction, v across it):
// the mouth 24 units wide 16 units outside the border, the tip depth units inside.
CRegion NotchTriangle(double anchorX, double anchorY, double degrees, double depth) {
  const double angle = degrees * kBalloonPi / 180.0;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double frame[3][2] = {{16.0, -12.0}, {-depth, 0.0}, {16.0, 12.0}};
  CIntPoint points[3];
  for (int i = 0; i < 3; ++i) {
    const double u = frame[i][0];
    const double v = frame[i][1];
    points[i] = {TruncToIntSaturated(anchorX + u * c - v * s),
                 TruncToIntSaturated(anchorY - u * s - v * c)};
  }
  return CRegion::Polygon(points, 3);
}

// The steps of the stepped shapes: from the outer level a step in comes with one draw in 20,
// from the inner level a step out with one in 2.
bool TakesStep(CRandomMT& random, bool inner) {
  const int r = random.Next();
  return inner ? r % 2 == 0 : r % 20 == 0;
}

// The notch's direction in degrees: at random but at least 45 degrees from the tail for the
// word "Random", the number of an int, and 0 (the right side) for anything else.
int ReadNotch(const CCommandValue& shape, CRandomMT& random, int tailDegrees, int& depth) {
  CVariant angle;
  angle.SetString("Random");
  shape.ReadParams({{"angle", &angle}, {"depth", &depth}});
  if (angle.GetKind() == kKindString && angle.GetString() == "Random") {
    return random.Next() % 270 + tailDegrees + 45;
  }
  return angle.GetKind() == kKindInt ? angle.GetInt() : 0;
}

// One side of a rectangle inset into the box, the sides running clockwise from the top-left
// corner: position s of count lies s / count of the side's length from its start, and a depth
// moves a point inward across the side.
struct CRectSide {
  bool horizontal;  // runs along x, its edge a y
  int from;         // where it starts along, and which way it runs
  int direction;
  long long span;
  int edge;  // its line across, and which way is inward
  int inward;

  CIntPoint At(int s, int count, int depth) const {
    const int along = static_cast<int>(from + direction * (s * span / count));
    const int across = edge + inward * depth;
    return horizontal ? CIntPoint{along, across} : CIntPoint{across, along};
  }
};

// Top, right, bottom and left of the box inset by inset on every side.
std::array<CRectSide, 4> InsetSides(int left, int top, int width, int height, int inset) {
  const int l = left + inset;
  const int t = top + inset;
  const int r = left + width - inset;
  const int b = top + height - inset;
  const long long spanX = width - 2 * inset;
  const long long spanY = height - 2 * inset;
  return {{{true, l, 1, spanX, t, 1},
           {false, t, 1, spanY, r, -1},
           {true, r, -1, spanX, b, -1},
           {false, b, -1, spanY, l, 1}}};
}

}  // namespace

void CBalloonOutline::BuildLackEllipse(int left, int top, int width, int height, int) {
  int depth = 10;
  const int notch = ReadNotch(m_shape, m_random, TailDegrees(), depth);
  m_outlineRegion = CRegion::Ellipse(left, top, left + width, top + height);
  const double angle = notch * kBalloonPi / 180.0;
  const double rx = width / 2;
  const double ry = height / 2;
  m_outlineRegion =
      CRegion::Combine(*m_outlineRegion,
                       NotchTriangle(left + rx + rx * std::cos(angle),
                                     top + ry - ry * std::sin(angle), notch, 2.0 * depth),
                       CRegion::ECombine::kDifference);
  AddTail(1);
}

void CBalloonOutline::BuildLackRect(int left, int top, int width, int height, int) {
  int depth = 5;
  const int notch = ReadNotch(m_shape, m_random, TailDegrees(), depth);
  m_outlineRegion = CRegion::Rect(left, top, left + width, top + height);
  // The anchor walks the border a whole side per 90 degrees, the top-right corner at 45.
  const CIntPoint anchor =
      RectBorderPoint({left, top, left + width, top + height}, ((notch % 360) + 360) % 360);
  m_outlineRegion =
      CRegion::Combine(*m_outlineRegion, NotchTriangle(anchor.x, anchor.y, notch, 4.0 * depth),
                       CRegion::ECombine::kDifference);
  AddTail(2);
}

void CBalloonOutline::BuildWart(int left, int top, int width, int height, int) {
  const int rx = width / 2;
  const int ry = height / 2;
  const int cx = left + rx;
  const int cy = top + ry;
  // Every other pair of points is pulled in by a tenth of the radius (at most 32), the pattern
  // turned so that a pulled-in pair sits symmetrically about the tail's direction.
  const int pullX = std::min(rx / 10, 32);
  const int pullY = std::min(ry / 10, 32);
  CIntPoint points[64];
  for (int i = 0; i < 64; ++i) {
    const double angle = i * kBalloonPi / 32.0 - kBalloonPi / 64.0 - TailRadians();
    const bool pulled = i % 4 < 2;
    const int radiusX = pulled ? rx - pullX : rx;
    const int radiusY = pulled ? ry - pullY : ry;
    points[i] = {TruncToIntSaturated(cx + std::cos(angle) * radiusX),
                 TruncToIntSaturated(cy + std::sin(angle) * radiusY)};
  }
  SetOutlineFromPoints(points, 64);
  AddTail(1);
}

void CBalloonOutline::BuildRimEllipse(int left, int top, int width, int height, int) {
  // The inside is cut after the tail, so the tail is hollow where it overlaps it.
  m_outlineRegion = CRegion::Ellipse(left, top, left + width, top + height);
  AddTail(1);
  m_outlineRegion =
      CRegion::Combine(*m_outlineRegion, Inset(&CRegion::Ellipse, left, top, width, height, 4),
                       CRegion::ECombine::kDifference);
}

void CBalloonOutline::BuildRimRect(int left, int top, int width, int height, int) {
  m_outlineRegion = CRegion::Rect(left, top, left + width, top + height);
  AddTail(2);
  m_outlineRegion =
      CRegion::Combine(*m_outlineRegion, Inset(&CRegion::Rect, left, top, width, height, 4),
                       CRegion::ECombine::kDifference);
}

namespace {

// A ring 4 wide, a gap of 4, and the shape filled inside.
CRegion DoubleOutline(CRegionMaker shape, int left, int top, int width, int height) {
  CRegion region =
      CRegion::Combine(Inset(shape, left, top, width, height, 0),
                       Inset(shape, left, top, width, height, 4), CRegion::ECombine::kXor);
  region.Unite(Inset(shape, left, top, width, height, 8));
  return region;
}

}  // namespace

void CBalloonOutline::BuildDoubleEllipse(int left, int top, int width, int height, int) {
  m_outlineRegion = DoubleOutline(&CRegion::Ellipse, left, top, width, height);
  AddTail(1);
}

void CBalloonOutline::BuildDoubleRect(int left, int top, int width, int height, int) {
  m_outlineRegion = DoubleOutline(&CRegion::Rect, left, top, width, height);
  AddTail(2);
}

void CBalloonOutline::BuildBlockEllipse(int left, int top, int width, int height, int) {
  const CDiagonalEllipse ellipse(left, top, width, height);
  const int d = ellipse.diagonal;
  // An even count of angles, so that the teeth close up evenly: out, in, in, out, out, ...
  const int n = RoundDownToEven(d / 4);
  std::vector<CIntPoint> points;
  points.reserve(2 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double angle = 2.0 * kBalloonPi * i / n;
    const bool outFirst = i % 2 == 0;
    points.push_back(ellipse.At(outFirst ? d : d - 16, angle));
    points.push_back(ellipse.At(outFirst ? d - 16 : d, angle));
  }
  SetOutlineFromPolygon(points);
  AddTail(1);
}

void CBalloonOutline::BuildBlockRect(int left, int top, int width, int height, int) {
  // Teeth 4 deep on the rectangle inset by 4; each position lays its point twice, once at the
  // depth it arrives at and once at the depth it leaves at. The top and bottom run from corner
  // to corner and start inside, the sides run between the corners and start outside.
  const std::array<CRectSide, 4> sides = InsetSides(left, top, width, height, 4);
  const int across = RoundDownToEven(width / 8) + 1;
  const int down = RoundDownToEven(height / 8) + 1;
  std::vector<CIntPoint> points;
  for (size_t k = 0; k < sides.size(); ++k) {
    const bool horizontal = sides[k].horizontal;
    const int count = horizontal ? across : down;
    int depth = horizontal ? 4 : 0;
    for (int s = horizontal ? 0 : 1; s <= (horizontal ? count : count - 1); ++s) {
      points.push_back(sides[k].At(s, count, depth));
      depth = s % 2 != 0 ? 4 : 0;
      points.push_back(sides[k].At(s, count, depth));
    }
  }
  SetOutlineFromPolygon(points);
  AddTail(2);
}

void CBalloonOutline::BuildStepEllipse(int left, int top, int width, int height, int) {
  const CDiagonalEllipse ellipse(left, top, width, height);
  const int d = ellipse.diagonal;
  const int n = RoundDownToEven(d / 4);
  // One draw per angle; a step lays the point of the level it leaves, then of the new one.
  bool inner = false;
  std::vector<CIntPoint> points;
  for (int i = 0; i < n; ++i) {
    const double angle = 2.0 * kBalloonPi * i / n;
    if (TakesStep(m_random, inner)) {
      points.push_back(ellipse.At(inner ? d - 8 : d, angle));
      inner = !inner;
    }
    points.push_back(ellipse.At(inner ? d - 8 : d, angle));
  }
  SetOutlineFromPolygon(points);
  AddTail(1);
}

void CBalloonOutline::BuildStepRect(int left, int top, int width, int height, int) {
  // Steps 2 deep on the rectangle inset by 2. Each side starts on the outer level at its
  // corner; a position without a step lays no point, so the sides run straight between steps
  // and a side that ends inside runs diagonally into the next (always outer) corner.
  const std::array<CRectSide, 4> sides = InsetSides(left, top, width, height, 2);
  const int across = RoundDownToEven(width / 8);
  const int down = RoundDownToEven(height / 8);
  std::vector<CIntPoint> points;
  for (const CRectSide& side : sides) {
    points.push_back(side.At(0, 1, 0));
    const int count = side.horizontal ? across : down;
    bool inner = false;
    for (int s = 1; s < count; ++s) {
      if (!TakesStep(m_random, inner)) continue;
      points.push_back(side.At(s, count, inner ? 2 : 0));
      inner = !inner;
      points.push_back(side.At(s, count, inner ? 2 : 0));
    }
  }
  SetOutlineFromPolygon(points);
  AddTail(2);
}

void CBalloonOutline::BuildJaggedCircle(int left, int top, int width, int height, int) {
  const CDiagonalEllipse ellipse(left, top, width, height);
  const int d = ellipse.diagonal;
  const int n = RoundDownToEven(d / 4);
  std::vector<CIntPoint> points(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    points[static_cast<size_t>(i)] = ellipse.At(i % 2 == 0 ? d : d - 16, 2.0 * kBalloonPi * i / n);
  }
  SetOutlineFromPolygon(points);
  AddTail(1);
}

void CBalloonOutline::BuildJaggedRect(int left, int top, int width, int height, int) {
  // Every other point 4 in on the rectangle inset by 4; no point on a corner, so the polygon
  // cuts each corner straight.
  const std::array<CRectSide, 4> sides = InsetSides(left, top, width, height, 4);
  const int across = RoundDownToEven(width / 8);
  const int down = RoundDownToEven(height / 8);
  std::vector<CIntPoint> points;
  for (const CRectSide& side : sides) {
    const int count = side.horizontal ? across : down;
    for (int s = 1; s < count; ++s) points.push_back(side.At(s, count, s % 2 == 0 ? 4 : 0));
  }
  SetOutlineFromPolygon(points);
  AddTail(2);
}
