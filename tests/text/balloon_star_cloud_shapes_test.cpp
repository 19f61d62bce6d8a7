// The star, burst, soft, splash, notched, ringed, stepped, cloud, thought and drop outlines:
// how many numbers each draws, how many points it lays, and the shape each case promises.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "script/values/variant.h"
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

// A balloon whose tail angle is set, with or without the tail itself.
CTestOutline BuiltAtAngle(const CCommandValue& shape, int width, int height, bool hasTail,
                          int angle, unsigned seed = 7) {
  CTestOutline outline(shape, width, height);
  outline.SetTail(hasTail, angle);
  outline.Build(seed);
  return outline;
}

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

// The notched, ringed, stepped, cloud, thought and drop outlines draw one number per random
// choice: a notch's angle, a step, a lobe (two beside the tail), a wave's phase.
TEST(BalloonStarCloudShapesTest, NotchedAndCloudBuildersDrawTheirCountOfNumbers) {
  struct CCase {
    const char* shape;
    int withoutTail;
    int withTail;
  };
  // At 300 x 200: D = 621, so the ellipses step over 154 angles; the step rectangle tests
  // 65 positions across and 39 down on each side.
  constexpr CCase kCases[] = {
      {"LackEllipse", 1, 1},     {"LackRect", 1, 1},      {"Wart", 0, 0},
      {"RimEllipse", 0, 0},      {"RimRect", 0, 0},       {"DoubleEllipse", 0, 0},
      {"DoubleRect", 0, 0},      {"BlockEllipse", 0, 0},  {"BlockRect", 0, 0},
      {"StepEllipse", 154, 154}, {"StepRect", 208, 208},  {"JaggedCircle", 0, 0},
      {"JaggedRect", 0, 0},      {"Pool", 0, 0},          {"Cloud", 10, 10},
      {"Rock", 32, 32},          {"Lump", 0, 0},          {"ThinkCloud", 10, 10},
      {"ThinkEllipse", 0, 0},    {"ThinkDumpling", 1, 1}, {"ThinkPotato", 1, 0},
      {"ThinkClay", 1, 1},       {"DropEllipse", 0, 0},   {"DropDumpling", 0, 0},
      {"DropPotato", 0, 0},      {"DropClay", 0, 0},
  };
  for (const CCase& c : kCases) {
    for (const bool tail : {false, true}) {
      CTestOutline outline = Built(c.shape, 300, 200, tail ? 300 : kNoTail);
      EXPECT_EQ(outline.CountDraws(), tail ? c.withTail : c.withoutTail)
          << c.shape << " tail " << tail;
    }
  }
}

TEST(BalloonStarCloudShapesTest, NotchedAndCloudBuildersLayTheirCountOfPoints) {
  struct CCase {
    const char* shape;
    int points;
  };
  // At 300 x 200: box 528 x 328, D = 621.
  constexpr CCase kCases[] = {
      {"Wart", 64},          {"BlockEllipse", 308},  // two per angle, 154 angles
      {"BlockRect", 432},     // two per position: 68 across, 40 down, each twice
      {"JaggedCircle", 154},  // RoundDownToEven(D / 4)
      {"JaggedRect", 208},    // 65 across, 39 down, each twice
      {"Pool", 128},         {"Rock", 32},          {"ThinkDumpling", 621},  // D
      {"ThinkPotato", 96},                                                   // 16 (D / 128 + 2)
      {"ThinkClay", 128},  // 16 RoundDownToEven(D / 64)
      {"DropEllipse", 621},  {"DropDumpling", 621}, {"DropPotato", 192},  // 32 (D / 128 + 2)
      {"DropClay", 256},  // 32 RoundDownToEven(D / 64)
  };
  for (const CCase& c : kCases) {
    for (const int tail : {kNoTail, 300}) {
      EXPECT_EQ(Built(c.shape, 300, 200, tail).GetPolygon().size(), static_cast<size_t>(c.points))
          << c.shape << " tail " << tail;
    }
  }
}

// Every shape of these families has an outline at the sizes a script uses; at 64 x 64 the
// clay shapes are too small for a single lump and have none (no error).
TEST(BalloonStarCloudShapesTest, EveryShapeHasAnOutline) {
  constexpr const char* kShapes[] = {
      "Dumpling",    "Clay",          "Potato",        "Ball",          "Cocoon",
      "Bale",        "Pool",          "Cloud",         "Rock",          "Lump",
      "LackEllipse", "LackRect",      "Explode",       "Strike",        "Star",
      "FatStar",     "Punch",         "SplashEllipse", "DropEllipse",   "DropDumpling",
      "DropPotato",  "DropClay",      "ThinkEllipse",  "ThinkDumpling", "ThinkPotato",
      "ThinkClay",   "ThinkCloud",    "BlockEllipse",  "BlockRect",     "StepEllipse",
      "StepRect",    "JaggedCircle",  "JaggedRect",    "Wart",          "RimEllipse",
      "RimRect",     "DoubleEllipse", "DoubleRect"};
  for (const char* shape : kShapes) {
    ASSERT_TRUE(CBalloonOutline::HasBuilder(CBalloonShapeTable::FindId(shape))) << shape;
    for (const int tail : {kNoTail, 300}) {
      for (const CIntPoint size : {CIntPoint{300, 200}, CIntPoint{800, 600}}) {
        const CTestOutline outline = Built(shape, size.x, size.y, tail);
        ASSERT_TRUE(outline.GetHitRegion().has_value()) << shape << " " << size.x;
        EXPECT_FALSE(outline.GetHitRegion()->IsEmpty()) << shape << " " << size.x;
      }
      const CTestOutline small = Built(shape, 64, 64, tail);
      const std::string name = shape;
      const bool tooSmall = name == "Clay" || name == "ThinkClay" || name == "DropClay";
      EXPECT_EQ(small.GetHitRegion().has_value(), !tooSmall) << shape;
    }
  }
}

// "Cloud" with one lobe: the lobe is first and last at once, so it draws twice and takes its
// size from the second draw (70 to 79 percent of the half size).
TEST(BalloonStarCloudShapesTest, CloudOfOneLobeSizesItFromTheSecondDraw) {
  CTestOutline cloud = BuiltAtAngle(ShapeWithInt("Cloud", "vertex", 1), 300, 200, false, 0);
  EXPECT_EQ(cloud.CountDraws(), 2);
  CRandomMT reference(7);
  reference.Next();
  const float size = static_cast<float>(reference.Next() % 10) * 0.01f + 0.7f;
  // At the angle 0 the lobe sits left of the centre: at (150, 200) of the
  // doubled picture, half axes size x 150 and size x 100.
  const int ex = static_cast<int>(size * 150);
  const int ey = static_cast<int>(size * 100);
  CRegion expected = CRegion::Ellipse(150, 100, 450, 300);
  expected.Unite(CRegion::Ellipse(150 - ex, 200 - ey, 150 + ex, 200 + ey));
  EXPECT_EQ(*cloud.GetOutlineRegion(), expected);
  // Without lobes the cloud is the central ellipse alone, and draws nothing.
  CTestOutline bare = BuiltAtAngle(ShapeWithInt("Cloud", "vertex", 0), 300, 200, false, 0);
  EXPECT_EQ(*bare.GetOutlineRegion(), CRegion::Ellipse(150, 100, 450, 300));
  EXPECT_EQ(bare.CountDraws(), 0);
}

// A cloud's lobes stop at the vertex limit as the stars' vertices do.
TEST(BalloonStarCloudShapesTest, CloudLobesStopAtTheLimit) {
  constexpr int kLimit = CBalloonOutline::kMaxOutlineVertices;
  for (const char* shape : {"Cloud", "ThinkCloud"}) {
    CTestOutline atLimit = Built(ShapeWithInt(shape, "vertex", kLimit), 64, 64, 300);
    EXPECT_EQ(atLimit.CountDraws(), kLimit + 2) << shape;
    for (const int vertex : {kLimit + 1, 1000000000}) {
      CTestOutline beyond = Built(ShapeWithInt(shape, "vertex", vertex), 64, 64, 300);
      EXPECT_EQ(*beyond.GetOutlineRegion(), *atLimit.GetOutlineRegion()) << shape;
      EXPECT_EQ(beyond.CountDraws(), kLimit + 2) << shape << " " << vertex;
    }
  }
}

// "Rock" with "depth=0%" is a clean ellipse of 32 points that still draws 32 numbers; a depth
// below 0 counts as 0 (between -2% and -1% it would divide by zero), one above 100% as 100%.
TEST(BalloonStarCloudShapesTest, RockDepthStaysWithinItsRange) {
  const auto rock = [](float depth, unsigned seed) {
    CCommandValue shape("Rock");
    CVariant value;
    value.SetPercent(depth);
    shape.AddParam("depth", value);
    return Built(shape, 300, 200, kNoTail, seed);
  };
  CTestOutline clean = rock(0.0f, 7);
  EXPECT_EQ(clean.CountDraws(), 32);
  ASSERT_EQ(clean.GetPolygon().size(), 32u);
  for (const CIntPoint& p : clean.GetPolygon()) EXPECT_NEAR(EllipseRadius(p, 300, 200), 1.0, 0.01);
  EXPECT_EQ(rock(0.0f, 8).GetPolygon(), clean.GetPolygon());
  for (const float below : {-1.5f, -40.0f}) {
    CTestOutline outline = rock(below, 7);
    EXPECT_EQ(outline.GetPolygon(), clean.GetPolygon()) << below;
    EXPECT_EQ(outline.CountDraws(), 32) << below;
  }
  EXPECT_EQ(rock(1000.0f, 7).GetPolygon(), rock(100.0f, 7).GetPolygon());
  EXPECT_NE(rock(99.0f, 7).GetPolygon(), rock(100.0f, 7).GetPolygon());
}

// The notch: "angle=90" bites the top, a real or an unknown word bites the right side, and
// "LackRect" at 45 bites exactly the top-right corner.
TEST(BalloonStarCloudShapesTest, NotchesBiteWhereTheAngleSays) {
  const CIntRect box = CBalloonOutline::GetOutlineBox(300, 200);  // 36, 36 .. 564, 364
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  struct CCase {
    const char* shape;
    int angle;  // -1: the real 90.0; -2: the word "random"
    CIntPoint bitten;
  };
  const CCase cases[] = {
      {"LackEllipse", 90, {cx, box.top + 4}},         {"LackEllipse", -1, {box.right - 4, cy}},
      {"LackEllipse", -2, {box.right - 4, cy}},       {"LackRect", 90, {cx, box.top + 4}},
      {"LackRect", 45, {box.right - 2, box.top + 1}}, {"LackRect", -1, {box.right - 4, cy}},
  };
  for (const CCase& c : cases) {
    CCommandValue shape(c.shape);
    if (c.angle == -1) {
      shape.AddFloatParam("angle", 90.0f);
    } else if (c.angle == -2) {
      shape.AddStringParam("angle", "random");
    } else {
      shape.AddIntParam("angle", c.angle);
    }
    CTestOutline outline = Built(shape, 300, 200, kNoTail);
    EXPECT_EQ(outline.CountDraws(), 0) << c.shape << " " << c.angle;
    const CRegion& region = *outline.GetOutlineRegion();
    EXPECT_FALSE(region.Contains(c.bitten.x, c.bitten.y)) << c.shape << " " << c.angle;
    // The rest of the shape stays: the bite is no bigger than the notch.
    const CRegion whole = std::string(c.shape) == "LackRect"
                              ? CRegion::Rect(box.left, box.top, box.right, box.bottom)
                              : CRegion::Ellipse(box.left, box.top, box.right, box.bottom);
    const CIntRect bite =
        CRegion::Combine(whole, region, CRegion::ECombine::kDifference).GetBounds();
    EXPECT_LE(bite.Width(), 40) << c.shape << " " << c.angle;
    EXPECT_LE(bite.Height(), 40) << c.shape << " " << c.angle;
    EXPECT_TRUE(bite.left <= c.bitten.x && c.bitten.x < bite.right) << c.shape << " " << c.angle;
  }
}

// "Random" keeps the notch at least 45 degrees from the tail: the border in the tail's
// direction is never bitten.
TEST(BalloonStarCloudShapesTest, RandomNotchKeepsAwayFromTheTail) {
  const CIntRect box = CBalloonOutline::GetOutlineBox(300, 200);
  for (unsigned seed = 1; seed <= 40; ++seed) {
    const CTestOutline outline = Built("LackRect", 300, 200, 0, seed);
    const CRegion bite =
        CRegion::Combine(CRegion::Rect(box.left, box.top, box.right, box.bottom),
                         *outline.GetOutlineRegion(), CRegion::ECombine::kDifference);
    ASSERT_FALSE(bite.IsEmpty()) << seed;
    // The right side's middle third (within 45 degrees of 0 lies the whole right side's
    // middle half) keeps its pixels.
    for (int y = box.top + 100; y < box.bottom - 100; ++y) {
      EXPECT_TRUE(outline.GetOutlineRegion()->Contains(box.right - 2, y)) << seed << " " << y;
    }
  }
}

// "BlockEllipse" has an even number of angles, so its teeth close up evenly: at 300 x 200
// D / 4 is 155 and the teeth take 154.
TEST(BalloonStarCloudShapesTest, BlockEllipseClosesItsTeethEvenly) {
  const CTestOutline block = Built("BlockEllipse", 300, 200, kNoTail);
  const std::vector<CIntPoint>& points = block.GetPolygon();
  ASSERT_EQ(points.size(), 308u);
  // Out, in, in, out, out, ...: the first and last points are both out.
  EXPECT_GT(EllipseRadius(points.front(), 300, 200), EllipseRadius(points[1], 300, 200));
  EXPECT_GT(EllipseRadius(points.back(), 300, 200),
            EllipseRadius(points[points.size() - 2], 300, 200));
}

// "BlockRect" lays battlements 4 deep on the box inset by 4 (40, 40 .. 560, 360 at 300 x 200),
// starting inside at the top-left corner, 67 crenels across (520 / 67 = 7 units apart).
TEST(BalloonStarCloudShapesTest, BlockRectStartsItsBattlementsInside) {
  const CTestOutline block = Built("BlockRect", 300, 200, kNoTail);
  const std::vector<CIntPoint>& points = block.GetPolygon();
  ASSERT_EQ(points.size(), 432u);
  const CIntPoint start[] = {{40, 44}, {40, 40}, {47, 40}, {47, 44}, {55, 44}, {55, 40}};
  for (size_t i = 0; i < std::size(start); ++i) EXPECT_EQ(points[i], start[i]) << i;
  // The top ends at the top-right corner turning inside, then the right side starts outside.
  EXPECT_EQ(points[134], (CIntPoint{560, 40}));
  EXPECT_EQ(points[135], (CIntPoint{560, 44}));
  EXPECT_EQ(points[136], (CIntPoint{560, 47}));
  EXPECT_EQ(points[137], (CIntPoint{556, 47}));
}

// "JaggedRect" zigzags on the box inset by 4 without a point on a corner: the top's first
// points at 300 x 200 lie 520 / 66 units apart, every other one 4 units in.
TEST(BalloonStarCloudShapesTest, JaggedRectCutsItsCorners) {
  const CTestOutline jagged = Built("JaggedRect", 300, 200, kNoTail);
  const std::vector<CIntPoint>& points = jagged.GetPolygon();
  ASSERT_EQ(points.size(), 208u);
  EXPECT_EQ(points[0], (CIntPoint{47, 40}));
  EXPECT_EQ(points[1], (CIntPoint{55, 44}));
  EXPECT_EQ(points[64], (CIntPoint{552, 40}));  // the top's last, s = 65
  EXPECT_EQ(points[65], (CIntPoint{560, 48}));  // the right side's first, s = 1 of 40
  for (const CIntPoint& p : points) {
    EXPECT_FALSE((p.x == 40 || p.x == 560) && (p.y == 40 || p.y == 360));
  }
}

// "StepRect" always turns its corners on the outer level, whatever the seed.
TEST(BalloonStarCloudShapesTest, StepRectKeepsItsCornersOuter) {
  const CIntRect box = CBalloonOutline::GetOutlineBox(300, 200);
  const CIntPoint corners[] = {{box.left + 2, box.top + 2},
                               {box.right - 2, box.top + 2},
                               {box.right - 2, box.bottom - 2},
                               {box.left + 2, box.bottom - 2}};
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const CTestOutline outline = Built("StepRect", 300, 200, kNoTail, seed);
    const std::vector<CIntPoint>& points = outline.GetPolygon();
    ASSERT_EQ(points.front(), corners[0]) << seed;
    size_t next = 1;
    for (const CIntPoint& p : points) {
      if (next < 4 && p == corners[next]) ++next;
      // Every point lies on the rectangle inset by 2 or 2 further in.
      EXPECT_TRUE(p.x >= box.left + 2 && p.x <= box.right - 2 && p.y >= box.top + 2 &&
                  p.y <= box.bottom - 2)
          << seed;
    }
    EXPECT_EQ(next, 4u) << seed;
    EXPECT_EQ(Built("StepRect", 300, 200, kNoTail, seed).GetPolygon(), points) << seed;
  }
}

// A drop without a tail is the plain profile; with one it runs out 96 units beyond the profile
// exactly in the tail's direction.
TEST(BalloonStarCloudShapesTest, DropsRunOutTowardTheTail) {
  const CIntRect box = CBalloonOutline::GetOutlineBox(300, 200);
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  const CTestOutline plain = Built("DropEllipse", 300, 200, kNoTail);
  for (const CIntPoint& p : plain.GetPolygon()) EXPECT_NEAR(EllipseRadius(p, 300, 200), 1.0, 0.01);
  const CTestOutline drop = Built("DropEllipse", 300, 200, 90);
  const CIntPoint tip = drop.GetPolygon().front();
  EXPECT_NEAR(tip.x, cx, 1);
  EXPECT_EQ(tip.y, static_cast<int>(cy - (621.0 + 96.0) * 164 / 621));
  EXPECT_LT(drop.GetOutlineRegion()->GetBounds().top, box.top - 20);
  // The other drops run out as far beyond their own profiles (96 units of D, 25 of the box's
  // 164-unit half height), the potato's from a dip of its scallops.
  for (const char* shape : {"DropDumpling", "DropPotato", "DropClay"}) {
    const CTestOutline tailed = BuiltAtAngle(Shape(shape), 300, 200, true, 90);
    const CTestOutline untailed = BuiltAtAngle(Shape(shape), 300, 200, false, 90);
    EXPECT_LT(tailed.GetOutlineRegion()->GetBounds().top,
              untailed.GetOutlineRegion()->GetBounds().top - 15)
        << shape;
    EXPECT_EQ(tailed.GetPolygon().size(), untailed.GetPolygon().size()) << shape;
  }
}

// The rims cut their inside after the tail, so the tail is hollow where it overlaps it; the
// double outlines keep a filled inside.
TEST(BalloonStarCloudShapesTest, RimsAreHollowAndDoublesFilled) {
  const CIntRect box = CBalloonOutline::GetOutlineBox(300, 200);
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  for (const char* shape : {"RimEllipse", "RimRect"}) {
    const CTestOutline outline = Built(shape, 300, 200, 0);
    EXPECT_FALSE(outline.GetOutlineRegion()->Contains(cx, cy)) << shape;
    EXPECT_TRUE(outline.GetOutlineRegion()->Contains(box.left + 1, cy)) << shape;
    // The tail starts inside the inner shape: cut away there, kept beyond the ring.
    EXPECT_FALSE(outline.GetOutlineRegion()->Contains(box.right - 12, cy)) << shape;
    EXPECT_TRUE(outline.GetOutlineRegion()->Contains(box.right + 10, cy)) << shape;
  }
  for (const char* shape : {"DoubleEllipse", "DoubleRect"}) {
    const CRegion region = *Built(shape, 300, 200, kNoTail).GetOutlineRegion();
    EXPECT_TRUE(region.Contains(cx, cy)) << shape;
    EXPECT_TRUE(region.Contains(box.left + 1, cy)) << shape;
    EXPECT_FALSE(region.Contains(box.left + 5, cy)) << shape;
    EXPECT_TRUE(region.Contains(box.left + 9, cy)) << shape;
  }
}

// The thought balloons trail bubbles instead of a triangle; without a tail they have none.
TEST(BalloonStarCloudShapesTest, ThoughtBalloonsTrailBubbles) {
  // A seed whose first draw turns an untailed potato as tail 300 does.
  unsigned seed = 0;
  while (CRandomMT(seed).Next() % 360 != 300) ++seed;
  for (const char* shape :
       {"ThinkEllipse", "ThinkDumpling", "ThinkPotato", "ThinkClay", "ThinkCloud"}) {
    const CRegion tailed =
        *BuiltAtAngle(Shape(shape), 300, 200, true, 300, seed).GetOutlineRegion();
    const CRegion plain =
        *BuiltAtAngle(Shape(shape), 300, 200, false, 300, seed).GetOutlineRegion();
    const CRegion bubbles = CRegion::Combine(tailed, plain, CRegion::ECombine::kDifference);
    ASSERT_FALSE(bubbles.IsEmpty()) << shape;
    // Tail 300 points down and to the right; three bubbles, the largest 32 units across.
    const CIntRect bounds = bubbles.GetBounds();
    EXPECT_GT(bounds.bottom, 300) << shape;
    EXPECT_GT(bounds.left, 300) << shape;
    EXPECT_LT(bounds.Width(), 80) << shape;
    EXPECT_TRUE(CRegion::Combine(plain, tailed, CRegion::ECombine::kDifference).IsEmpty()) << shape;
  }
  // "ThinkClay" draws its number even when the box is too small for a lump.
  CTestOutline small = Built("ThinkClay", 64, 64, 300);
  EXPECT_TRUE(small.GetPolygon().empty());
  EXPECT_EQ(small.CountDraws(), 1);
}
