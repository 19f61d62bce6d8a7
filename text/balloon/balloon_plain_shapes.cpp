// The outlines of the plain shapes (none, ellipse, rectangle, rounded rectangle) and of the
// regular polygons (polygon, pentagon, octagon, ice).
#include <cmath>
#include <numbers>
#include <vector>

#include "text/balloon/balloon_outline.h"

// Turns a box into the outline region from which the painters fill body and rim. The plain shapes
// set the region directly and then call AddTail, in that order. The polygon shapes only choose a
// vertex count and angles, and one shared builder places the vertices on the box's ellipse and
// passes them on with the tail settings.
void CBalloonOutline::BuildNone(int, int, int, int, int) {
  m_outlineRegion = CRegion::Ellipse(0, 0, 0, 0);
}

void CBalloonOutline::BuildEllipse(int left, int top, int width, int height, int) {
  m_outlineRegion = CRegion::Ellipse(left, top, left + width, top + height);
  AddTail(1);
}

void CBalloonOutline::BuildRectangle(int left, int top, int width, int height, int) {
  m_outlineRegion = CRegion::Rect(left, top, left + width, top + height);
  AddTail(2);
}

void CBalloonOutline::BuildRoundRect(int left, int top, int width, int height, int) {
  int corner = 16;
  m_shape.ReadParams({{"corner", &corner}});
  // The outline is in doubled space, so the default corner of 16 gives 64 units, which span 32
  // picture pixels.
  m_outlineRegion =
      CRegion::RoundRect(left, top, left + width, top + height, 4 * corner, 4 * corner);
  AddTail(2);
}

void CBalloonOutline::BuildRegularPolygon(int left, int top, int width, int height, int n, int k,
                                          bool shaken, int slip, int tailSteps) {
  const int rx = width / 2;
  const int ry = height / 2;
  const int cx = left + rx;
  const int cy = top + ry;
  // With a tail the polygon turns with it, so the tail leaves from the middle of an edge.
  const int turn = m_hasTail ? TailDegrees() : m_random.Next() % 360;
  // Vertex 0 lies k - turn degrees round; with k at half a step, the edge between the last and
  // first vertices faces -turn. For n = 5, k = 36, turn = 0 the vertices lie at 36, 108, 180, 252
  // and 324.
  const double start = (k - turn) * std::numbers::pi / 180.0;
  std::vector<CIntPoint> points(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / n + start;
    CIntPoint& p = points[static_cast<size_t>(i)];
    p.x = TruncToIntSaturated(rx * std::cos(angle) + cx);
    p.y = TruncToIntSaturated(ry * std::sin(angle) + cy);
    if (shaken) {
      // With slip 16 the remainder 0 .. 32 becomes a shift of -16 .. 16.
      p.x += m_random.Next() % (2 * slip + 1) - slip;
      p.y += m_random.Next() % (2 * slip + 1) - slip;
    }
  }
  SetOutlineWithTail(points.data(), n, tailSteps, left, top, width, height);
}

void CBalloonOutline::BuildPolygon(int left, int top, int width, int height, int) {
  int vertex = 12;
  m_shape.ReadParams({{"vertex", &vertex}});
  vertex = ClampVertexCount(vertex);
  // Without a vertex there is no polygon: no outline, nothing drawn.
  if (vertex < 1) return;
  // Whole degrees: 12 vertices give a half step of 15, but 7 give 25, not 25.7.
  BuildRegularPolygon(left, top, width, height, vertex, 360 / (2 * vertex), false, 0, 360 / vertex);
}

void CBalloonOutline::BuildPentagon(int left, int top, int width, int height, int) {
  BuildRegularPolygon(left, top, width, height, 5, 36, false, 0, 72);
}

void CBalloonOutline::BuildOctagon(int left, int top, int width, int height, int) {
  BuildRegularPolygon(left, top, width, height, 8, 22, false, 0, 45);
}

void CBalloonOutline::BuildIce(int left, int top, int width, int height, int) {
  int vertex = 7;
  int slip = 16;
  m_shape.ReadParams({{"vertex", &vertex}, {"slip", &slip}});
  vertex = ClampVertexCount(vertex);
  if (vertex < 1) return;
  // With an odd count, starting half a turn round also puts an edge's middle towards the tail.
  BuildRegularPolygon(left, top, width, height, vertex, 180, true, slip, 100);
}
