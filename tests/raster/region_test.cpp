// Regions of pixels: the shape makers against spans worked out by hand, the set operations,
// scaling, framing and the pens that draw into masks.
#include "raster/region.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "raster/surface.h"

namespace {

// The region row by row as "y:[l,r)[l,r) ..." over the rows of its bounds, so a failure shows
// the whole shape.
std::string Describe(const CRegion& region) {
  std::string text;
  const CIntRect bounds = region.GetBounds();
  for (int y = bounds.top; y < bounds.bottom; ++y) {
    text += std::to_string(y) + ":";
    for (const CRegionSpan& s : region.GetRowSpans(y)) {
      text += "[" + std::to_string(s.left) + "," + std::to_string(s.right) + ")";
    }
    text += " ";
  }
  return text;
}

struct CShapeCase {
  const char* what;
  CRegion region;
  const char* rows;
};

TEST(RegionTest, ShapesHoldThePixelsWhoseCentresTheyHold) {
  const CIntPoint triangle[] = {{0, 0}, {4, 0}, {0, 4}};
  const CIntPoint reversed[] = {{0, 4}, {4, 0}, {0, 0}};
  const CIntPoint slanted[] = {{0, 0}, {3, 0}, {7, 4}, {4, 4}};
  const CShapeCase cases[] = {
      {"rectangle", CRegion::Rect(1, 2, 4, 5), "2:[1,4) 3:[1,4) 4:[1,4) "},
      {"rectangle, corners swapped", CRegion::Rect(4, 5, 1, 2), "2:[1,4) 3:[1,4) 4:[1,4) "},
      // The hypotenuse x + y = 4 passes through the centre of (3, 0) and similar: a right
      // edge, so those pixels stay out.
      {"triangle", CRegion::Polygon(triangle, 3), "0:[0,3) 1:[0,2) 2:[0,1) "},
      {"triangle, other direction", CRegion::Polygon(reversed, 3), "0:[0,3) 1:[0,2) 2:[0,1) "},
      // A parallelogram whose both slanted edges pass through pixel centres: the centres on
      // the left edge are in, those on the right edge out.
      {"parallelogram", CRegion::Polygon(slanted, 4), "0:[0,3) 1:[1,4) 2:[2,5) 3:[3,6) "},
      // Rows 0 and 4 at dy = 2 of 2.5 leave half-width 2 of 3.5.
      {"7 x 5 ellipse", CRegion::Ellipse(0, 0, 7, 5), "0:[1,6) 1:[0,7) 2:[0,7) 3:[0,7) 4:[1,6) "},
      {"4 x 4 ellipse", CRegion::Ellipse(10, 10, 14, 14),
       "10:[11,13) 11:[10,14) 12:[10,14) 13:[11,13) "},
      {"round rectangle, 4 x 4 corners", CRegion::RoundRect(0, 0, 8, 4, 4, 4),
       "0:[1,7) 1:[0,8) 2:[0,8) 3:[1,7) "},
      {"round rectangle, square corners", CRegion::RoundRect(0, 0, 3, 2, 0, 0), "0:[0,3) 1:[0,3) "},
  };
  for (const CShapeCase& c : cases) {
    EXPECT_EQ(Describe(c.region), c.rows) << c.what;
  }
}

// The winding of the polygon at the centre of pixel (x, y), edge by edge: an edge counts when
// it crosses the row's centre line (y0 <= y < y1, upper end first) at or left of the centre,
// that is x0 + (2y + 1 - 2y0)(x1 - x0) / (2(y1 - y0)) <= x + 1/2.
int WindingAt(const std::vector<CIntPoint>& points, int x, int y) {
  int winding = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    CIntPoint a = points[i];
    CIntPoint b = points[(i + 1) % points.size()];
    int sign = 1;
    if (a.y == b.y) continue;
    if (a.y > b.y) {
      std::swap(a, b);
      sign = -1;
    }
    if (y < a.y || y >= b.y) continue;
    const long long h = b.y - a.y;
    const long long n = 2LL * a.x * h + (2LL * y + 1 - 2LL * a.y) * (b.x - a.x);
    if (n <= (2LL * x + 1) * h) winding += sign;
  }
  return winding;
}

// Random polygons, small ones full of ties, horizontal edges and crossings, larger ones with
// long slanted edges, and ones far taller than they have edges (whose edges are put in order by
// a sort instead of being counted into their rows), against the centre rule worked out pixel by
// pixel (on a grid of rows and columns for the tall ones); and the smaller ones filled into a
// mask that cuts them, against the same rule inside the mask.
TEST(RegionTest, RandomPolygonsFollowTheCentreRulePixelByPixel) {
  struct CSize {
    int range;
    int rowStep;
    int columnStep;
  };
  constexpr CSize kSizes[] = {{12, 1, 1}, {300, 1, 7}, {60000, 499, 997}};
  std::mt19937 random(68);
  for (int round = 0; round < 600; ++round) {
    const CSize& size = kSizes[round % 3];
    const int range = size.range;
    std::uniform_int_distribution<int> coordinate(-range / 4, range);
    std::vector<CIntPoint> points(3 + random() % 10);
    for (CIntPoint& p : points) p = {coordinate(random), coordinate(random)};
    const CRegion region = CRegion::Polygon(points);
    for (int y = -range / 4 - 1; y <= range + 1; y += size.rowStep) {
      for (int x = -range / 4 - 1; x <= range + 1; x += size.columnStep) {
        ASSERT_EQ(region.Contains(x, y), WindingAt(points, x, y) != 0)
            << "round " << round << " at " << x << "," << y;
      }
    }
    if (range > 300) continue;
    CSurface mask;
    ASSERT_EQ(mask.CreateFilled(range / 2 + 3, range / 2 + 1, 0), 0);
    region.Fill(mask, 0xFF);
    for (int y = 0; y < mask.GetHeight(); ++y) {
      for (int x = 0; x < mask.GetWidth(); ++x) {
        ASSERT_EQ(mask.GetPixel(x, y) != 0, WindingAt(points, x, y) != 0)
            << "round " << round << " filled at " << x << "," << y;
      }
    }
  }
}

TEST(RegionTest, DegenerateShapesAreEmpty) {
  const CIntPoint line[] = {{0, 0}, {5, 5}};
  const CIntPoint flat[] = {{0, 3}, {5, 3}, {9, 3}};
  EXPECT_TRUE(CRegion::Rect(3, 3, 3, 9).IsEmpty());
  EXPECT_TRUE(CRegion::Ellipse(0, 0, 0, 0).IsEmpty());
  EXPECT_TRUE(CRegion::Polygon(line, 2).IsEmpty());
  EXPECT_TRUE(CRegion::Polygon(flat, 3).IsEmpty());
  EXPECT_EQ(CRegion::Ellipse(0, 0, 0, 0).GetBounds(), CIntRect());
  EXPECT_FALSE(CRegion().Contains(0, 0));
}

// A pentagram drawn in one stroke winds twice round its centre: the centre is inside by
// non-zero winding (even-odd filling would leave a hole there).
TEST(RegionTest, PentagramCentreIsInsideByNonZeroWinding) {
  const CIntPoint star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
  const CRegion region = CRegion::Polygon(star, 5);
  EXPECT_TRUE(region.Contains(50, 45));
  EXPECT_TRUE(region.Contains(50, 10));   // the top arm
  EXPECT_FALSE(region.Contains(50, 85));  // between the two lower arms
}

TEST(RegionTest, SetOperationsKeepTheRightPixels) {
  const CRegion a = CRegion::Rect(0, 0, 4, 2);
  const CRegion b = CRegion::Rect(2, 1, 6, 3);
  struct CCase {
    CRegion::ECombine op;
    const char* rows;
  };
  const CCase cases[] = {
      {CRegion::ECombine::kUnion, "0:[0,4) 1:[0,6) 2:[2,6) "},
      {CRegion::ECombine::kIntersect, "1:[2,4) "},
      {CRegion::ECombine::kDifference, "0:[0,4) 1:[0,2) "},
      {CRegion::ECombine::kXor, "0:[0,4) 1:[0,2)[4,6) 2:[2,6) "},
  };
  for (const CCase& c : cases) {
    EXPECT_EQ(Describe(CRegion::Combine(a, b, c.op)), c.rows) << static_cast<int>(c.op);
  }
  // Touching rectangles join into one span and rows with equal spans into one band.
  CRegion joined = CRegion::Rect(0, 0, 2, 3);
  joined.Unite(CRegion::Rect(2, 0, 5, 3));
  EXPECT_EQ(joined, CRegion::Rect(0, 0, 5, 3));
  EXPECT_EQ(joined.GetBandCount(), 1);
  EXPECT_TRUE(CRegion::Combine(a, a, CRegion::ECombine::kXor).IsEmpty());
  EXPECT_EQ(CRegion::Combine(CRegion(), a, CRegion::ECombine::kUnion), a);
}

// A random region of a few rectangles, ellipses and triangles united, within 0 .. 40.
CRegion RandomRegion(std::mt19937& random) {
  std::uniform_int_distribution<int> coordinate(0, 40);
  CRegion region;
  const int parts = 1 + static_cast<int>(random() % 4);
  for (int k = 0; k < parts; ++k) {
    const int x1 = coordinate(random), y1 = coordinate(random);
    const int x2 = coordinate(random), y2 = coordinate(random);
    switch (random() % 3) {
      case 0: region.Unite(CRegion::Rect(x1, y1, x2, y2)); break;
      case 1: region.Unite(CRegion::Ellipse(x1, y1, x2, y2)); break;
      default: {
        const CIntPoint triangle[] = {{x1, y1}, {x2, y2}, {coordinate(random), coordinate(random)}};
        region.Unite(CRegion::Polygon(triangle, 3));
      }
    }
  }
  return region;
}

// Random regions, every operation checked pixel by pixel against the operation on the two
// regions' pixels, and its result in the one form a set of pixels has: no two spans of a row
// touch and no two neighbouring bands hold the same spans.
TEST(RegionTest, RandomSetOperationsKeepTheRightPixelsInTheirOneForm) {
  std::mt19937 random(6868);
  const CRegion::ECombine ops[] = {CRegion::ECombine::kUnion, CRegion::ECombine::kIntersect,
                                   CRegion::ECombine::kDifference, CRegion::ECombine::kXor};
  for (int round = 0; round < 200; ++round) {
    const CRegion a = RandomRegion(random);
    const CRegion b = RandomRegion(random);
    for (CRegion::ECombine op : ops) {
      const CRegion result = CRegion::Combine(a, b, op);
      int bands = 0;
      std::vector<CRegionSpan> above;
      for (int y = -1; y <= 42; ++y) {
        const std::vector<CRegionSpan> spans = result.GetRowSpans(y);
        if (!spans.empty() && spans != above) ++bands;
        for (size_t k = 1; k < spans.size(); ++k) ASSERT_LT(spans[k - 1].right, spans[k].left);
        above = spans;
        for (int x = -1; x <= 42; ++x) {
          const bool inA = a.Contains(x, y);
          const bool inB = b.Contains(x, y);
          const bool kept = op == CRegion::ECombine::kUnion        ? inA || inB
                            : op == CRegion::ECombine::kIntersect  ? inA && inB
                            : op == CRegion::ECombine::kDifference ? inA && !inB
                                                                   : inA != inB;
          ASSERT_EQ(result.Contains(x, y), kept)
              << "round " << round << " op " << static_cast<int>(op) << " at " << x << "," << y;
        }
      }
      ASSERT_EQ(result.GetBandCount(), bands)
          << "round " << round << " op " << static_cast<int>(op);
    }
  }
}

TEST(RegionTest, ScaledCopyRoundsEachEdgeHalfUp) {
  CRegion steps = CRegion::Rect(0, 0, 4, 2);
  steps.Unite(CRegion::Rect(1, 2, 3, 3));
  // Band [2, 3) becomes rows round(1.0) .. round(1.5) = 1 .. 2, its span [round(0.5),
  // round(1.5)) = [1, 2).
  EXPECT_EQ(Describe(steps.Scaled(0.5f, 0.5f)), "0:[0,2) 1:[1,2) ");
  // 40 / 64: 3 -> 1.875 -> 2, 10 -> 6.25 -> 6, 5 -> 3.125 -> 3, 13 -> 8.125 -> 8; 4 and 12
  // land on 2.5 and 7.5 and go up.
  const float fraction = 40.0f / 64.0f;
  EXPECT_EQ(CRegion::Rect(3, 5, 10, 13).Scaled(fraction, fraction), CRegion::Rect(2, 3, 6, 8));
  EXPECT_EQ(CRegion::Rect(4, 4, 12, 12).Scaled(fraction, fraction), CRegion::Rect(3, 3, 8, 8));
  // A one-pixel row scaled by one half may vanish; rows must not overlap afterwards.
  const CRegion thin = CRegion::Rect(0, 1, 4, 2);
  EXPECT_TRUE(thin.Scaled(0.5f, 0.5f).IsEmpty());
  EXPECT_TRUE(CRegion::Rect(0, 0, 4, 4).Scaled(0.0f, 1.0f).IsEmpty());
}

TEST(RegionTest, FrameIsTheRegionLessItsErosion) {
  EXPECT_EQ(Describe(CRegion::Rect(0, 0, 6, 5).Frame(2, 2)),
            "0:[0,6) 1:[0,6) 2:[0,2)[4,6) 3:[0,6) 4:[0,6) ");
  EXPECT_EQ(Describe(CRegion::Rect(0, 0, 4, 3).Frame(1, 1)), "0:[0,4) 1:[0,1)[3,4) 2:[0,4) ");
  // A region too thin to erode is all frame.
  EXPECT_EQ(CRegion::Rect(0, 0, 3, 9).Frame(2, 2), CRegion::Rect(0, 0, 3, 9));
}

TEST(RegionTest, PointTestAndBoundsFollowTheSpans) {
  CRegion region = CRegion::Rect(0, 0, 2, 2);
  region.Unite(CRegion::Rect(5, 0, 7, 2));
  region.Unite(CRegion::Rect(3, 4, 4, 6));
  struct CCase {
    int x, y;
    bool inside;
  };
  constexpr CCase kCases[] = {{0, 0, true},  {1, 1, true}, {2, 1, false}, {4, 1, false},
                              {5, 1, true},  {6, 0, true}, {7, 0, false}, {3, 3, false},
                              {3, 4, true},  {3, 5, true}, {3, 6, false}, {-1, 0, false},
                              {0, -1, false}};
  for (const CCase& c : kCases) {
    EXPECT_EQ(region.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
  }
  EXPECT_EQ(region.GetBounds(), CIntRect(0, 0, 7, 6));
  EXPECT_EQ(region.Offset(10, -1).GetBounds(), CIntRect(10, -1, 17, 5));
}

// The rows of a mask as text, one character per pixel: '.' for 0, '#' for the word drawn.
std::string MaskRows(const CSurface& mask) {
  std::string text;
  for (int y = 0; y < mask.GetHeight(); ++y) {
    for (int x = 0; x < mask.GetWidth(); ++x) {
      text += mask.GetPixel(x, y) == 0 ? '.' : '#';
    }
    text += '\n';
  }
  return text;
}

TEST(RegionTest, FillWritesTheWordInsideTheSurfaceOnly) {
  CSurface mask;
  ASSERT_EQ(mask.CreateFilled(4, 3, 0), 0);
  CRegion::Rect(-2, 1, 3, 9).Fill(mask, 0x80);
  EXPECT_EQ(MaskRows(mask), "....\n###.\n###.\n");
  EXPECT_EQ(mask.GetPixel(0, 1), 0x80u);
}

TEST(RegionTest, PensDrawTheirPixels) {
  CSurface mask;
  ASSERT_EQ(mask.CreateFilled(6, 4, 0), 0);
  // Four steps along x, one down: the end point (4, 1) is left out.
  DrawPenLine(mask, 0, 0, 4, 1, 0xFF);
  EXPECT_EQ(MaskRows(mask), "##....\n..##..\n......\n......\n");

  ASSERT_EQ(mask.CreateFilled(6, 6, 0), 0);
  // A round pen 4 wide on one point: the 4 x 4 block about the corner (3, 3) less its corners.
  DrawRoundPenLine(mask, 3, 3, 3, 3, 4, 0xFF);
  EXPECT_EQ(MaskRows(mask), "......\n..##..\n.####.\n.####.\n..##..\n......\n");

  ASSERT_EQ(mask.CreateFilled(7, 5, 0), 0);
  FillEllipse(mask, 0, 0, 7, 5, 0x40);
  EXPECT_EQ(MaskRows(mask), ".#####.\n#######\n#######\n#######\n.#####.\n");
}

}  // namespace
