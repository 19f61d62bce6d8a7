// The star, burst, soft, splash, notched, ringed, stepped, cloud, thought and drop outlines:
// how many numbers each draws, how many points it lays, and the shape each case promises.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/text/balloon_outline_fixture.h"

using velmora_test::Built;
using velmora_test::CTestOutline;
using velmora_test::kNoTail;

namespace {

// The radius of a point of the doubled space, in units of the box's half axes (1 on the box's
// ellipse), for a balloon of the size.
double EllipseRadius(const CIntPoint& p, int width, int height) {
  const CIntRect box = CBalloonOutline::GetOutlineBox(width, height);
  const double rx = box.Width() / 2;
  const double ry = box.Height() / 2;
  const double x = (p.x - (box.left + rx)) / rx;
  const double y = (p.y - (box.top + ry)) / ry;
  return std::sqrt(x * x + y * y);
}

// The points of a closed outline whose ellipse radius is larger than both neighbours' and
// above the floor: the tips of spikes.
std::vector<double> Tips(const std::vector<CIntPoint>& points, int width, int height,
                         double floor) {
  std::vector<double> radii;
  for (const CIntPoint& p : points) radii.push_back(EllipseRadius(p, width, height));
  std::vector<double> tips;
  const size_t n = radii.size();
  for (size_t i = 0; i < n; ++i) {
    const double r = radii[i];
    if (r > floor && r > radii[(i + n - 1) % n] && r >= radii[(i + 1) % n]) tips.push_back(r);
  }
  return tips;
}

CCommandValue Shape(const char* name) { return CCommandValue(name); }

CCommandValue ShapeWithInt(const char* name, const char* param, int value) {
  CCommandValue shape(name);
  shape.AddIntParam(param, value);
  return shape;
}

}  // namespace

// What a builder draws decides what every later draw of the balloon sees; the tail replaces
// the random turn of the bursts and the potato.
TEST(BalloonStarCloudShapesTest, BuildersDrawTheirCountOfNumbers) {
  struct CCase {
    const char* shape;
    int withoutTail;
    int withTail;
  };
  constexpr CCase kCases[] = {
      {"Explode", 1, 0}, {"Strike", 1, 0},   {"Star", 17, 17}, {"FatStar", 17, 17},
      {"Punch", 7, 7},   {"Dumpling", 1, 1}, {"Clay", 1, 1},   {"Potato", 1, 0},
      {"Ball", 0, 0},    {"Bale", 0, 0},     {"Cocoon", 0, 0}, {"SplashEllipse", 79, 79},
  };
  for (const CCase& c : kCases) {
    for (const bool tail : {false, true}) {
      CTestOutline outline = Built(c.shape, 300, 200, tail ? 300 : kNoTail);
      EXPECT_EQ(outline.CountDraws(), tail ? c.withTail : c.withoutTail)
          << c.shape << " tail " << tail;
      ASSERT_TRUE(outline.GetOutlineRegion().has_value()) << c.shape;
      EXPECT_FALSE(outline.GetOutlineRegion()->IsEmpty()) << c.shape;
    }
  }
}

// Point counts follow the box's diagonal D (621 at 300 x 200, 181 at 100 x 100).
TEST(BalloonStarCloudShapesTest, BuildersLayTheirCountOfPoints) {
  struct CCase {
    const char* shape;
    int width;
    int height;
    int points;
  };
  constexpr CCase kCases[] = {
      {"Explode", 100, 100, 362},  // 2 D
      {"Strike", 100, 100, 64},    // 16 h, h = 4
      {"Star", 300, 200, 32},
      {"FatStar", 300, 200, 32},
      {"Punch", 300, 200, 96},      // 16 per vertex
      {"Dumpling", 300, 200, 621},  // D
      {"Clay", 300, 200, 128},      // 16 h, h = RoundDownToEven(621 / 64) = 8
      {"Potato", 300, 200, 96},     // 16 (q + 2), q = 621 / 64 / 2 = 4
      {"Ball", 300, 200, 400},
      {"Bale", 300, 200, 404},
      {"Cocoon", 300, 200, 300},
      {"SplashEllipse", 300, 200, 32},  // the ellipse; the splash joins it as a region
  };
  for (const CCase& c : kCases) {
    for (const int tail : {kNoTail, 300}) {
      EXPECT_EQ(Built(c.shape, c.width, c.height, tail).GetPolygon().size(),
                static_cast<size_t>(c.points))
          << c.shape << " tail " << tail;
    }
  }
}

// At 100 x 100 "Explode" has 3 spikes over 362 points and "Strike" 4 over 64, long and short
// in turn: tips at D + 48 and D - 32 of D = 181.
TEST(BalloonStarCloudShapesTest, BurstsHaveTheirSpikes) {
  const CTestOutline explode = Built("Explode", 100, 100, kNoTail);
  const std::vector<double> explodeTips = Tips(explode.GetPolygon(), 100, 100, 1.0);
  ASSERT_EQ(explodeTips.size(), 3u);
  for (const double tip : explodeTips) EXPECT_NEAR(tip, (181.0 + 64.0) / 181.0, 0.02);

  const CTestOutline strike = Built("Strike", 100, 100, kNoTail);
  const std::vector<double> strikeTips = Tips(strike.GetPolygon(), 100, 100, 0.0);
  ASSERT_EQ(strikeTips.size(), 4u);
  const double longTip = (181.0 + 48.0) / 181.0;
  const double shortTip = (181.0 - 32.0) / 181.0;
  const bool longFirst = strikeTips[0] > 1.0;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(strikeTips[i], (i % 2 == 0) == longFirst ? longTip : shortTip, 0.02) << i;
  }
}

// A tail turns a burst but leaves a star alone; a potato's notches follow the tail's angle
// modulo 360.
TEST(BalloonStarCloudShapesTest, TailsTurnBurstsButNotStars) {
  for (const char* shape : {"Star", "FatStar", "Punch"}) {
    const CTestOutline plain = Built(shape, 300, 200, kNoTail);
    const CTestOutline tailed = Built(shape, 300, 200, 45);
    EXPECT_EQ(plain.GetPolygon(), tailed.GetPolygon()) << shape;
  }
  EXPECT_NE(Built("Explode", 300, 200, 10).GetPolygon(),
            Built("Explode", 300, 200, 40).GetPolygon());
  EXPECT_EQ(*Built("Potato", 300, 200, 90).GetOutlineRegion(),
            *Built("Potato", 300, 200, 450).GetOutlineRegion());
  EXPECT_NE(Built("Potato", 300, 200, 90).GetPolygon(),
            Built("Potato", 300, 200, 100).GetPolygon());
}

// "Star" with two vertices has one tip (80 to 99 percent of the half size) and one notch (50).
TEST(BalloonStarCloudShapesTest, StarOfTwoVerticesHasOneTipAndOneNotch) {
  CTestOutline star = Built(ShapeWithInt("Star", "vertex", 2), 300, 200, kNoTail);
  EXPECT_EQ(star.CountDraws(), 2);
  const std::vector<CIntPoint>& points = star.GetPolygon();
  ASSERT_EQ(points.size(), 2u);
  // Both points lie on the horizontal through the picture's centre (150 x 2, 100 x 2).
  std::vector<int> reaches;
  for (const CIntPoint& p : points) {
    EXPECT_EQ(p.y, 200);
    reaches.push_back(std::abs(p.x - 300) * 100 / 300);
  }
  const int tip = std::max(reaches[0], reaches[1]);
  const int notch = std::min(reaches[0], reaches[1]);
  EXPECT_GE(tip, 80);
  EXPECT_LE(tip, 99);
  EXPECT_EQ(notch, 50);
}

// "vertex" below 1 builds no outline (so no tail either) and draws nothing.
TEST(BalloonStarCloudShapesTest, VertexBelowOneBuildsNothing) {
  for (const char* shape : {"Star", "FatStar", "Punch"}) {
    for (const int vertex : {0, -4}) {
      CTestOutline outline = Built(ShapeWithInt(shape, "vertex", vertex), 300, 200, 90);
      EXPECT_FALSE(outline.GetOutlineRegion().has_value()) << shape << " " << vertex;
      EXPECT_EQ(outline.CountDraws(), 0) << shape << " " << vertex;
      EXPECT_EQ(outline.GetOutlineDrawBounds(), CIntRect(0, 0, 300, 200)) << shape;
    }
  }
}

// A "vertex" count beyond the limit counts as the limit: the outline, its points and its draws
// are those of the limit, however large the count (a billion would otherwise allocate a
// billion points).
TEST(BalloonStarCloudShapesTest, VertexCountStopsAtTheLimit) {
  constexpr int kLimit = CBalloonOutline::kMaxOutlineVertices;
  struct CCase {
    const char* shape;
    int pointsPerVertex;
  };
  constexpr CCase kCases[] = {
      {"Polygon", 1}, {"Ice", 1}, {"Star", 1}, {"FatStar", 1}, {"Punch", 16}};
  for (const CCase& c : kCases) {
    CTestOutline atLimit = Built(ShapeWithInt(c.shape, "vertex", kLimit), 64, 64, kNoTail);
    EXPECT_EQ(atLimit.GetPolygon().size(), static_cast<size_t>(kLimit * c.pointsPerVertex))
        << c.shape;
    const int draws = atLimit.CountDraws();
    for (const int vertex : {kLimit + 1, 1000000000}) {
      CTestOutline beyond = Built(ShapeWithInt(c.shape, "vertex", vertex), 64, 64, kNoTail);
      EXPECT_EQ(beyond.GetPolygon(), atLimit.GetPolygon()) << c.shape << " " << vertex;
      EXPECT_EQ(*beyond.GetOutlineRegion(), *atLimit.GetOutlineRegion()) << c.shape;
      EXPECT_EQ(beyond.CountDraws(), draws) << c.shape << " " << vertex;
    }
  }
}

// "SplashEllipse" leans its splash by half the given "angle"; "Auto" leans it up and away from
// the tail's side: 135 degrees with a tail to the right (or none), 45 with one to the left.
TEST(BalloonStarCloudShapesTest, SplashLeansAwayFromTheTail) {
  struct CCase {
    int tail;
    int angle;  // the "angle" parameter, or -1 for "Auto"
    bool leansRight;
  };
  constexpr CCase kCases[] = {
      {kNoTail, 90, true}, {kNoTail, -1, false}, {0, -1, false},
      {180, -1, true},     {300, 270, false},    {240, 90, true},
  };
  for (const CCase& c : kCases) {
    const CCommandValue shape =
        c.angle < 0 ? Shape("SplashEllipse") : ShapeWithInt("SplashEllipse", "angle", c.angle);
    const CTestOutline outline = Built(shape, 300, 200, c.tail);
    // What lies outside the shaken ellipse and well above the centre (300, 200 in the doubled
    // space; the tails of these cases stay below that) is the splash.
    const CRegion splash = CRegion::Combine(
        CRegion::Combine(*outline.GetOutlineRegion(), CRegion::Polygon(outline.GetPolygon()),
                         CRegion::ECombine::kDifference),
        CRegion::Rect(0, 0, 600, 160), CRegion::ECombine::kIntersect);
    ASSERT_FALSE(splash.IsEmpty()) << c.tail << " " << c.angle;
    const CIntRect bounds = splash.GetBounds();
    EXPECT_EQ((bounds.left + bounds.right) / 2 > 300, c.leansRight) << c.tail << " " << c.angle;
  }
}

// "Dumpling" with "tension=0" is the box's ellipse laid with D points.
TEST(BalloonStarCloudShapesTest, DumplingWithoutTensionIsTheEllipse) {
  const CTestOutline dumpling = Built(ShapeWithInt("Dumpling", "tension", 0), 300, 200, 300);
  const std::vector<CIntPoint>& points = dumpling.GetPolygon();
  ASSERT_EQ(points.size(), 621u);
  for (const CIntPoint& p : points) EXPECT_NEAR(EllipseRadius(p, 300, 200), 1.0, 0.01);
  // The tail does not turn its bumps.
  EXPECT_EQ(Built("Dumpling", 300, 200, 300).GetPolygon(),
            Built("Dumpling", 300, 200, kNoTail).GetPolygon());
}

// The curves through key points draw nothing, so the seed does not change them; "Ball" bulges
// beyond the box at its corners, "Cocoon" reaches beyond its reduced box at top and bottom.
TEST(BalloonStarCloudShapesTest, CurvesThroughKeyPointsIgnoreTheSeed) {
  for (const char* shape : {"Ball", "Bale", "Cocoon"}) {
    EXPECT_EQ(*Built(shape, 300, 200, 300, 7).GetOutlineRegion(),
              *Built(shape, 300, 200, 300, 8).GetOutlineRegion())
        << shape;
  }
  const CIntRect box = CBalloonOutline::GetOutlineBox(300, 200);
  const CIntRect ball = Built("Ball", 300, 200, kNoTail).GetOutlineRegion()->GetBounds();
  EXPECT_EQ(ball.top, box.top);
  EXPECT_EQ(ball.left, box.left);
  const CIntRect cocoon = Built("Cocoon", 300, 200, kNoTail).GetOutlineRegion()->GetBounds();
  EXPECT_LT(cocoon.top, box.top + 15);
  EXPECT_GT(cocoon.top, box.top + 15 - 20);
}

// Too small a box for any lump: "Clay" lays no point and has no outline, yet draws its number.
TEST(BalloonStarCloudShapesTest, ClayTooSmallForALumpHasNoOutline) {
  CTestOutline clay = Built("Clay", 64, 64, 300);
  EXPECT_TRUE(clay.GetPolygon().empty());
  EXPECT_FALSE(clay.GetOutlineRegion().has_value());
  EXPECT_EQ(clay.CountDraws(), 1);
}
