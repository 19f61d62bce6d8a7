#pragma once
// A balloon outline built in a test: its shape by name, size, tail and seed, its protected
// steps in reach, and the points of the last polygon a builder laid.

#include <climits>
#include <string>
#include <vector>

#include "text/balloon/balloon_outline.h"
#include "text/balloon/balloon_tables.h"

namespace velmora_test {

// The tail angle that stands for "no tail".
inline constexpr int kNoTail = INT_MIN;

class CTestOutline : public CBalloonOutline {
 public:
  CTestOutline(const std::string& shape, int width, int height) {
    SetShape(CCommandValue(shape));
    SetShapeId(CBalloonShapeTable::FindId(shape));
    SetOutlineSize(width, height);
  }
  CTestOutline(const CCommandValue& shape, int width, int height)
      : CTestOutline(shape.GetName(), width, height) {
    SetShape(shape);
  }
  // Builds from a fresh seed.
  void Build(unsigned seed = 7) {
    GetRandom().Seed(seed);
    m_polygon.clear();
    BuildOutline();
  }
  // How many numbers the last build drew: the draws until the generator meets the next number
  // a fresh generator of the seed gives (at most limit).
  int CountDraws(unsigned seed = 7, int limit = 100000) {
    CRandomMT reference(seed);
    const int next = GetRandom().Next();
    for (int draws = 0; draws <= limit; ++draws) {
      if (reference.Next() == next) return draws;
    }
    return -1;
  }
  // The points of the last polygon the builder laid through SetOutlineFromPoints.
  const std::vector<CIntPoint>& GetPolygon() const { return m_polygon; }

  using CBalloonOutline::AddTail;
  using CBalloonOutline::AddThoughtBubbles;
  using CBalloonOutline::AddThoughtTail;
  using CBalloonOutline::m_outlineRegion;

  void SetOutlineFromPoints(const CIntPoint* points, int count) override {
    m_polygon.assign(points, points + (count > 0 ? count : 0));
    CBalloonOutline::SetOutlineFromPoints(points, count);
  }

 private:
  std::vector<CIntPoint> m_polygon;
};

inline CTestOutline Built(const std::string& shape, int width, int height, int tail,
                          unsigned seed = 7) {
  CTestOutline outline(shape, width, height);
  outline.SetTail(tail != kNoTail, tail);
  outline.Build(seed);
  return outline;
}

inline CTestOutline Built(const CCommandValue& shape, int width, int height, int tail,
                          unsigned seed = 7) {
  CTestOutline outline(shape, width, height);
  outline.SetTail(tail != kNoTail, tail);
  outline.Build(seed);
  return outline;
}

}  // namespace velmora_test
