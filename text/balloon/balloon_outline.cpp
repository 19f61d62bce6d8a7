// The balloon's outline: the box, the builder dispatch, scaling, bounds, and the tails.
#include "text/balloon/balloon_outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "script/values/script_errors.h"

namespace {

// Turns a balloon's size, shape id and tail angle into a region at twice the pixel size, a
// half-scale copy of it and the draw bounds. BuildOutline computes the box, passes it to the
// builder that a table gives for the shape id (or lays an ellipse for the radial ids), then
// measures whatever was left in m_outlineRegion. The tail functions unite their shapes into that
// same region, so the outline has to be laid before them. They also read m_width and m_height,
// which BuildOutline enlarges for small balloons and restores once the outline is scaled back.
constexpr int kBalloonOutlineFileId = 20817;
constexpr int kLineShapeId = 60;
constexpr int kLineTailMode = 160;

// Shapes that are drawn at no less than 100 pixels a side, the others at 64.
constexpr int kLargeMinimumShapes[] = {13, 14, 17, 18, 49, 50};

// The tail's triangle in its own frame (x along the tail, y across it), in pixels: the tip 32
// pixels out, the base 8 pixels behind the anchor and 16 wide.
constexpr CIntPoint kTailTriangle[] = {{-8, -8}, {32, 0}, {-8, 8}};

}  // namespace

// Each side takes 90 degrees and the point moves along it in equal steps, so the corners fall at
// 45, 135, 225 and 315 whatever the proportions; this is not the true ray from the centre. In a
// rect {0, 0, 90, 180}, 0 degrees gives (90, 90), 45 gives the corner (90, 0) and 90 gives (45,
// 0).
CIntPoint CBalloonOutline::RectBorderPoint(const CIntRect& rect, int f) {
  const std::int64_t w = rect.right - rect.left;
  const std::int64_t h = rect.bottom - rect.top;
  if (f < 45) return {rect.right, static_cast<int>(rect.bottom - (f + 45) * h / 90)};
  if (f < 135) return {static_cast<int>(rect.right - (f - 45) * w / 90), rect.top};
  if (f < 225) return {rect.left, static_cast<int>(rect.top + (f - 135) * h / 90)};
  if (f < 315) return {static_cast<int>(rect.left + (f - 225) * w / 90), rect.bottom};
  return {rect.right, static_cast<int>(rect.bottom - (f - 315) * h / 90)};
}

// The members not listed take their defaults, so the copy's generator does not continue from the
// source's position. A new setting has to be added to this list or copies lose it silently.
CBalloonOutline::CBalloonOutline(const CBalloonOutline& other)
    : m_shape(other.m_shape),
      m_rimStyle(other.m_rimStyle),
      m_bodyColor(other.m_bodyColor),
      m_rimColor(other.m_rimColor),
      m_hasTail(other.m_hasTail),
      m_tailAngle(other.m_tailAngle),
      m_shapeId(other.m_shapeId) {}

// The search is linear and goes by the id in the row, so the order of the rows is free. Ids 1 to
// 85 have one row each; the radial ids have none and yield null, which is why callers test their
// range separately.
CBalloonOutline::CBuilder CBalloonOutline::FindBuilder(int shapeId) {
  struct CRow {
    int shapeId;
    CBuilder builder;
  };
  static constexpr CRow kBuilders[] = {
      {1, &CBalloonOutline::BuildNone},
      {2, &CBalloonOutline::BuildEllipse},
      {9, &CBalloonOutline::BuildRectangle},
      {10, &CBalloonOutline::BuildPentagon},
      {11, &CBalloonOutline::BuildOctagon},
      {12, &CBalloonOutline::BuildPolygon},
      {13, &CBalloonOutline::BuildAngleRect},
      {14, &CBalloonOutline::BuildEmerald},
      {15, &CBalloonOutline::BuildIce},
      {16, &CBalloonOutline::BuildPolyRect},
      {17, &CBalloonOutline::BuildRoundRect},
      {18, &CBalloonOutline::BuildStrainRect},
      // Jittered, noise and shock, and periodic outlines.
      {19, &CBalloonOutline::BuildFlickerEllipse},
      {20, &CBalloonOutline::BuildFlickerRect},
      {21, &CBalloonOutline::BuildTearEllipse},
      {22, &CBalloonOutline::BuildTearRect},
      {23, &CBalloonOutline::BuildRippleEllipse},
      {24, &CBalloonOutline::BuildRippleRect},
      {31, &CBalloonOutline::BuildNumbEllipse},
      {32, &CBalloonOutline::BuildNumbRect},
      {33, &CBalloonOutline::BuildWormEllipse},
      {34, &CBalloonOutline::BuildWormRect},
      {35, &CBalloonOutline::BuildNoiseEllipse},
      {36, &CBalloonOutline::BuildHNoiseEllipse},
      {37, &CBalloonOutline::BuildVNoiseEllipse},
      {38, &CBalloonOutline::BuildHNoiseRect},
      {39, &CBalloonOutline::BuildVNoiseRect},
      {40, &CBalloonOutline::BuildShockEllipse},
      {41, &CBalloonOutline::BuildHShockEllipse},
      {42, &CBalloonOutline::BuildVShockEllipse},
      {43, &CBalloonOutline::BuildHShockRect},
      {44, &CBalloonOutline::BuildVShockRect},
      {45, &CBalloonOutline::BuildExactNoiseEllipse},
      {46, &CBalloonOutline::BuildExactNoiseRect},
      {47, &CBalloonOutline::BuildExactShockEllipse},
      {48, &CBalloonOutline::BuildExactShockRect},
      {71, &CBalloonOutline::BuildPrickleEllipse},
      {72, &CBalloonOutline::BuildPlosiveEllipse},
      {73, &CBalloonOutline::BuildPlosiveRect},
      {74, &CBalloonOutline::BuildSpineEllipse},
      {75, &CBalloonOutline::BuildSpineRect},
      {76, &CBalloonOutline::BuildSawEllipse},
      {77, &CBalloonOutline::BuildSawRect},
      {78, &CBalloonOutline::BuildFlowerEllipse},
      {79, &CBalloonOutline::BuildFlowerRect},
      {80, &CBalloonOutline::BuildHollyEllipse},
      {81, &CBalloonOutline::BuildHollyRect},

      // Star, burst, soft, splash, notched, ringed, stepped, cloud, thought and drop outlines.
      {3, &CBalloonOutline::BuildDumpling},
      {4, &CBalloonOutline::BuildClay},
      {5, &CBalloonOutline::BuildPotato},
      {6, &CBalloonOutline::BuildBall},
      {7, &CBalloonOutline::BuildCocoon},
      {8, &CBalloonOutline::BuildBale},
      {49, &CBalloonOutline::BuildExplode},
      {50, &CBalloonOutline::BuildStrike},
      {51, &CBalloonOutline::BuildStar},
      {52, &CBalloonOutline::BuildFatStar},
      {53, &CBalloonOutline::BuildPunch},
      {54, &CBalloonOutline::BuildSplashEllipse},
      {25, &CBalloonOutline::BuildPool},
      {26, &CBalloonOutline::BuildCloud},
      {27, &CBalloonOutline::BuildRock},
      {28, &CBalloonOutline::BuildLump},
      {29, &CBalloonOutline::BuildLackEllipse},
      {30, &CBalloonOutline::BuildLackRect},
      {55, &CBalloonOutline::BuildDropEllipse},
      {56, &CBalloonOutline::BuildDropDumpling},
      {57, &CBalloonOutline::BuildDropPotato},
      {58, &CBalloonOutline::BuildDropClay},
      {59, &CBalloonOutline::BuildThinkEllipse},
      {60, &CBalloonOutline::BuildThinkDumpling},
      {61, &CBalloonOutline::BuildThinkPotato},
      {62, &CBalloonOutline::BuildThinkClay},
      {63, &CBalloonOutline::BuildThinkCloud},
      {64, &CBalloonOutline::BuildBlockEllipse},
      {65, &CBalloonOutline::BuildBlockRect},
      {66, &CBalloonOutline::BuildStepEllipse},
      {67, &CBalloonOutline::BuildStepRect},
      {68, &CBalloonOutline::BuildJaggedCircle},
      {69, &CBalloonOutline::BuildJaggedRect},
      {70, &CBalloonOutline::BuildWart},
      {82, &CBalloonOutline::BuildRimEllipse},
      {83, &CBalloonOutline::BuildRimRect},
      {84, &CBalloonOutline::BuildDoubleEllipse},
      {85, &CBalloonOutline::BuildDoubleRect},

  };
  for (const CRow& row : kBuilders) {
    if (row.shapeId == shapeId) return row.builder;
  }
  return nullptr;
}

bool CBalloonOutline::HasBuilder(int shapeId) {
  return (shapeId >= kFirstRadialShape && shapeId <= kLastShape) || FindBuilder(shapeId) != nullptr;
}

int CBalloonOutline::GetBoundsKind(int shapeId) {
  return shapeId >= kFirstRadialShape && shapeId <= kLastShape ? 2 : 1;
}

// A 200 x 100 balloon gives {36, 36, 364, 164}, a box of 328 x 128 units. A side of 36 pixels
// would leave no box at all and a shorter one would turn it inside out, so BuildOutline enlarges
// small balloons before asking.
CIntRect CBalloonOutline::GetOutlineBox(int width, int height) {
  const int margin = kTailLength;
  return {2 * margin, 2 * margin, 2 * width - 2 * margin, 2 * height - 2 * margin};
}

void CBalloonOutline::FreeRegions() {
  m_hitRegion.reset();
  m_outlineRegion.reset();
}

// The size is tested before the shape id, so a size that cannot be drawn returns without raising
// an error even when the id is out of range.
void CBalloonOutline::BuildOutline() {
  FreeRegions();
  // A picture of this size can never be made; its outline is not built either (the doubled
  // coordinates would not fit).
  if (m_width < 1 || m_height < 1 || !IsSaneSurfaceSize(m_width, m_height)) {
    m_boundsKind = GetBoundsKind(m_shapeId);
    return;
  }
  // Small balloons are built larger and their outline scaled back, so that the fixed margins
  // and corner cuts of the builders keep their room.
  const int minimum = std::find(std::begin(kLargeMinimumShapes), std::end(kLargeMinimumShapes),
                                m_shapeId) != std::end(kLargeMinimumShapes)
                          ? 100
                          : 64;
  const int unscaledWidth = m_width;
  const int unscaledHeight = m_height;
  // One short side is enough to scale both, by the same factor, so the proportions hold. With a
  // minimum of 64, 50 x 200 becomes 64 x 256: the shorter side lands exactly on the minimum.
  const bool scaled = m_width < minimum || m_height < minimum;
  if (scaled) {
    const std::int64_t side = std::min(m_width, m_height);
    // The members themselves are changed, not local copies, because the tail functions place and
    // clamp their anchors by m_width and m_height. The 64-bit product keeps a long side times the
    // minimum from overflowing.
    m_width = static_cast<int>(std::int64_t{m_width} * minimum / side);
    m_height = static_cast<int>(std::int64_t{m_height} * minimum / side);
  }
  const CIntRect box = GetOutlineBox(m_width, m_height);
  const int left = box.left;
  const int top = box.top;
  const int width = box.Width();
  const int height = box.Height();
  if (m_shapeId < 1 || m_shapeId > kLastShape)
    RaiseScriptInternalError(kBalloonOutlineFileId, kLineShapeId);
  // The radial shapes get the bare ellipse here and no tail is added to it, whatever m_hasTail
  // says.
  if (m_shapeId >= kFirstRadialShape) {
    m_outlineRegion = CRegion::Ellipse(left, top, left + width, top + height);
  } else {
    // The builder hands its result back through m_outlineRegion; leaving that empty is allowed and
    // is handled below as a balloon without an outline.
    const CBuilder builder = FindBuilder(m_shapeId);
    // A shape this build cannot draw reaches here only through a prototype that skipped the
    // creation command's check.
    if (builder == nullptr) RaiseScriptInternalError(kBalloonOutlineFileId, kLineShapeId);
    (this->*builder)(left, top, width, height, 2);
  }
  // The factors need the enlarged size, so the region is scaled before the members are restored.
  // For 50 x 200 built at 64 x 256, both factors are 0.78125.
  if (scaled) {
    if (m_outlineRegion) {
      m_outlineRegion = m_outlineRegion->Scaled(
          static_cast<float>(unscaledWidth) / static_cast<float>(m_width),
          static_cast<float>(unscaledHeight) / static_cast<float>(m_height));
    }
    m_width = unscaledWidth;
    m_height = unscaledHeight;
  }
  // Has to follow the scaling back above: only then does halving the doubled space give real
  // picture pixels.
  if (m_outlineRegion) m_hitRegion = m_outlineRegion->Scaled(0.5f, 0.5f);

  // Without an outline the whole picture counts; an empty outline shows nothing.
  if (!m_hitRegion) {
    m_drawBounds = {0, 0, m_width, m_height};
  } else if (m_hitRegion->IsEmpty()) {
    m_drawBounds = {};
  } else {
    m_drawBounds = m_hitRegion->GetBounds();
    // The soft rims reach outside the outline, so the bounds grow by 8 pixels: on all four sides
    // for the fade, only to the right and below for the shadow.
    if (m_rimStyle == kRimFade) {
      m_drawBounds = {m_drawBounds.left - 8, m_drawBounds.top - 8, m_drawBounds.right + 8,
                      m_drawBounds.bottom + 8};
    } else if (m_rimStyle == kRimShadow) {
      m_drawBounds.right += 8;
      m_drawBounds.bottom += 8;
    }
    // The grown bounds can pass the picture's edge, so they are cut to it. This uses the restored
    // size, not the enlarged one.
    ClipRect(m_drawBounds, m_drawBounds, CIntRect(0, 0, m_width, m_height));
  }
  m_boundsKind = GetBoundsKind(m_shapeId);
}

void CBalloonOutline::SetOutlineFromPoints(const CIntPoint* points, int count) {
  if (count <= 0) {
    m_outlineRegion.reset();
    return;
  }
  m_outlineRegion = CRegion::Polygon(points, count);
}

// The tail's direction is taken from its angle modulo 360, so that angles one turn apart give
// the very same outline (the raw angle's sine and cosine differ in their last bits, which the
// truncations to pixels can turn into a pixel's difference).
void CBalloonOutline::SetOutlineWithTail(const CIntPoint* points, int count, int tailSteps,
                                         int left, int top, int width, int height) {
  // The outline comes first because the tail is united into it; without a region AddTailTriangle
  // returns at once. The box's width and height serve as the ellipse axes, as only their ratio
  // matters.
  SetOutlineFromPoints(points, count);
  AddTailOnSubdividedPolygon(points, count, tailSteps, left + width / 2, top + height / 2, width,
                             height);
}

double CBalloonOutline::TailRadians() const { return TailDegrees() * std::numbers::pi / 180.0; }

// The remainder of a negative number is negative in C++, hence the added turn: -90 stays -90,
// becomes 270 and remains 270, while 725 gives 5.
int CBalloonOutline::TailDegrees() const { return ((m_tailAngle % 360) + 360) % 360; }

// Rotates the triangle about the anchor. Screen y grows downward, so the sine terms are subtracted
// to make the angle turn counter-clockwise: at 90 degrees with the anchor at (50, 50) the tip
// lands at (50, 18), stored as (100, 36).
void CBalloonOutline::AddTailTriangle(double anchorX, double anchorY) {
  if (!m_outlineRegion || !m_hasTail) return;
  const double angle = TailRadians();
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  CIntPoint points[3];
  for (int i = 0; i < 3; ++i) {
    const CIntPoint& p = kTailTriangle[i];
    const int x = TruncToIntSaturated(anchorX + p.x * c - p.y * s);
    const int y = TruncToIntSaturated(anchorY - p.x * s - p.y * c);
    // The clamp works in pixels, before the doubling, so a tip that would leave the picture is
    // flattened against its edge.
    points[i] = {2 * std::clamp(x, 0, m_width), 2 * std::clamp(y, 0, m_height)};
  }
  m_outlineRegion->Unite(CRegion::Polygon(points, 3));
}

void CBalloonOutline::AddTail(int mode) {
  const double angle = TailRadians();
  // The tip lies 32 pixels beyond the anchor but may pass the border by only 18, so an anchor on
  // the border is drawn back 14 pixels.
  const int back = 32 - kTailLength;
  if (mode == 1) {
    const double halfWidth = m_width / 2.0;
    const double halfHeight = m_height / 2.0;
    // The 32 is already taken off the half axes, so `back` is not applied here. At 0 degrees the
    // anchor is at m_width - 32 and the tip just touches the picture's right edge.
    AddTailTriangle(halfWidth + std::cos(angle) * (halfWidth - 32),
                    halfHeight - std::sin(angle) * (halfHeight - 32));
  } else if (mode == 2) {
    // This rect is the outline's box in pixels, unlike the one AddTailAtRectBorder takes.
    const CIntPoint border = RectBorderPoint(
        {kTailLength, kTailLength, m_width - kTailLength, m_height - kTailLength}, TailDegrees());
    AddTailTriangle(border.x - back * std::cos(angle), border.y + back * std::sin(angle));
  } else {
    RaiseScriptInternalError(kBalloonOutlineFileId, kLineTailMode);
  }
}

// The rect is in the doubled space, so the border point is halved to pixels before the 14 pixels
// are taken off.
void CBalloonOutline::AddTailAtRectBorder(const CIntRect& rect) {
  const double angle = TailRadians();
  const int back = 32 - kTailLength;
  const CIntPoint border = RectBorderPoint(rect, TailDegrees());
  AddTailTriangle(border.x * 0.5 - back * std::cos(angle), border.y * 0.5 + back * std::sin(angle));
}

void CBalloonOutline::AddTailAtNearestVertex(const std::vector<CIntPoint>& points, double cx,
                                             double cy, int a, int b) {
  if (!m_hasTail || points.empty()) return;
  const int f = TailDegrees();
  // Folds the angle into the range atan2 returns, above -180 up to 180 degrees, so that the two
  // can be compared: 270 becomes -90.
  const double gamma = (f <= 180 ? f : f - 360) * std::numbers::pi / 180.0;
  const double ratio = static_cast<double>(a) / static_cast<double>(b);
  const CIntPoint* nearest = &points.front();
  double best = 2.0 * std::numbers::pi;
  for (const CIntPoint& p : points) {
    // Stretching y by a : b turns the ellipse into a circle, so the angle is the ellipse's own
    // parameter. With axes 200 : 100, the point at parameter 45 is offset by about (70.7, 35.4);
    // doubling the second gives 45 degrees again instead of about 27. The minus sign turns screen
    // y upward.
    const double phi = std::atan2(-(p.y - cy) * ratio, p.x - cx);
    const double d = std::abs(gamma - phi);
    if (d < best) {
      best = d;
      nearest = &p;
    }
  }
  const int back = 32 - kTailLength;
  // The vertex is in the doubled space; the integer halving drops an odd half unit, so the anchor
  // starts from a whole pixel.
  AddTailTriangle(nearest->x / 2 - back * std::cos(gamma), back * std::sin(gamma) + nearest->y / 2);
}

// Long edges have no vertices in between, so without the cutting the tail could leave only from a
// corner. An n of 0 or less lays no points, and then no tail is added.
void CBalloonOutline::AddTailOnSubdividedPolygon(const CIntPoint* points, int count, int n,
                                                 double cx, double cy, int a, int b) {
  if (!m_hasTail || count <= 0) return;
  std::vector<CIntPoint> list;
  // A negative n is held to 0 here, as the cast to size_t would turn it into an enormous
  // reservation.
  list.reserve(static_cast<size_t>(count) * static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < count; ++i) {
    const CIntPoint& from = points[i];
    // The remainder joins the last vertex to the first, which closes the polygon.
    const CIntPoint& to = points[(i + 1) % count];
    // Stops before k = n because that point is the next edge's first one. An edge from x = 0 to 90
    // with n = 3 gives 0, 30 and 60.
    for (int k = 0; k < n; ++k) {
      list.push_back({static_cast<int>(from.x + std::int64_t{to.x - from.x} * k / n),
                      static_cast<int>(from.y + std::int64_t{to.y - from.y} * k / n)});
    }
  }
  AddTailAtNearestVertex(list, cx, cy, a, b);
}

void CBalloonOutline::AddThoughtTail(int mode) {
  if (!m_hasTail || mode != 1) return;
  const double angle = TailRadians();
  const double halfWidth = m_width / 2.0;
  const double halfHeight = m_height / 2.0;
  // The same anchor as AddTail's mode 1. The farthest bubble ends about 24 pixels out from it, so
  // along an axis the row stops some 8 pixels short of the picture's edge.
  AddThoughtBubbles(halfWidth + std::cos(angle) * (halfWidth - 32),
                    halfHeight - std::sin(angle) * (halfHeight - 32));
}

void CBalloonOutline::AddThoughtBubbles(double anchorX, double anchorY) {
  if (!m_hasTail || !m_outlineRegion) return;
  const int f = TailDegrees();
  // The row of bubbles bends a little to one side, chosen by the quadrant.
  const int side = (f < 90 || (f >= 180 && f < 270)) ? -1 : 1;
  struct CBubble {
    int x, y, radius;  // centre in the tail's frame (pixels), radius in the doubled space
  };
  // Listed from the outermost and smallest inward. The offsets across the tail shrink from 5 to 0,
  // which makes the bend; the radii 6, 8 and 16 are 3, 4 and 8 pixels.
  const CBubble bubbles[] = {{21, 5 * side, 6}, {14, 2 * side, 8}, {2, 0, 16}};
  const double angle = TailRadians();
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  for (const CBubble& bubble : bubbles) {
    // Only the centre is doubled, since the radius already is. At 0 degrees with the anchor at
    // (100, 60), the first bubble's centre is (242, 130) and its box runs from (236, 124) to (248,
    // 136). Unlike the triangle, the bubbles are not clamped to the picture.
    const double x = 2.0 * (anchorX + bubble.x * c - bubble.y * s);
    const double y = 2.0 * (anchorY - bubble.x * s - bubble.y * c);
    m_outlineRegion->Unite(CRegion::Ellipse(
        TruncToIntSaturated(x - bubble.radius), TruncToIntSaturated(y - bubble.radius),
        TruncToIntSaturated(x + bubble.radius), TruncToIntSaturated(y + bubble.radius)));
  }
}
