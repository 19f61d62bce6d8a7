// The balloon outlines with a disturbed or repeating edge: jittered and shaken, noise and shock
// bursts, and periodic profiles. What a seed draws, how parameters are read and held, and the
// shapes' own rules (no tail, tail-turned profiles, empty small boxes).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/values/variant.h"
#include "tests/fatal_reports.h"
#include "tests/text/balloon_outline_fixture.h"

// A named namespace: the test sources are compiled in batches, and their helpers must not meet.
namespace balloon_edge_shapes_test {

using velmora_test::kNoTail;

class CEdgeOutline : public velmora_test::CTestOutline {
 public:
  CEdgeOutline(const CCommandValue& shape, int width, int height, int tail)
      : CTestOutline(shape, width, height) {
    SetTail(tail != kNoTail, tail == kNoTail ? 0 : tail);
    SetRim(kRimNone, 0xFFFFFFFF, 0xFF000000);
  }
  // Builds from seed 7 and returns how many numbers the builder drew.
  int BuildAndCountDraws() {
    Build(7);
    return CountDraws(7);
  }
  using CBalloonOutline::BurstThreshold;
};

CCommandValue Shape(const std::string& name) { return CCommandValue(name); }

CCommandValue WithPercent(const std::string& name, const char* param, double percent) {
  CCommandValue value(name);
  value.AddParam(param, MakePercentVariant(percent));
  return value;
}

CCommandValue WithInt(const std::string& name, const char* param, int number) {
  CCommandValue value(name);
  value.AddIntParam(param, number);
  return value;
}

int Draws(const CCommandValue& shape, int tail, int width = 300, int height = 200) {
  CEdgeOutline outline(shape, width, height, tail);
  return outline.BuildAndCountDraws();
}

CRegion Outline(const CCommandValue& shape, int tail, int width = 300, int height = 200,
                bool hasTail = true) {
  CEdgeOutline outline(shape, width, height, tail);
  if (!hasTail) outline.SetTail(false, tail);
  outline.BuildAndCountDraws();
  return outline.GetOutlineRegion().value_or(CRegion());
}

// At 300 x 200 the box is 528 x 328, its diagonal d = 621.59 (D = 621). The counts follow the
// point counts: every shaken point draws two numbers, every jittered point two at rate 100%.
TEST(BalloonEdgeShapesTest, BuildersDrawTheirCountAt300x200) {
  struct CCase {
    const char* shape;
    int draws;
  };
  constexpr CCase kCases[] = {
      {"NumbEllipse", 2 * 621},                // trunc(d) points
      {"NumbRect", 2 * (2 * 266 + 2 * 164)},   // k = 264, j = 164
      {"FlickerEllipse", 64},                  // 32 points
      {"FlickerRect", 2 * (2 * 18 + 2 * 10)},  // k = 16, j = 11
      {"TearEllipse", 2 * 155},                // trunc(d / 4) points
      {"TearRect", 2 * (2 * 68 + 2 * 41)},     // k = 66, j = 42
      {"RippleEllipse", 1},
      {"RippleRect", 0},
      {"PrickleEllipse", 0},
      {"PlosiveEllipse", 0},
      {"PlosiveRect", 0},
      {"SpineEllipse", 0},
      {"SpineRect", 0},
      {"SawEllipse", 0},
      {"SawRect", 0},
      {"FlowerEllipse", 0},
      {"FlowerRect", 0},
      {"HollyEllipse", 0},
      {"HollyRect", 0},
  };
  for (const CCase& c : kCases) {
    for (const int tail : {kNoTail, 300}) {
      EXPECT_EQ(Draws(Shape(c.shape), tail), c.draws) << c.shape << " tail " << tail;
    }
  }
  // The worm shapes test every point and jitter about one in ten.
  for (const char* shape : {"WormEllipse", "WormRect"}) {
    const int points = std::string(shape) == "WormEllipse" ? 155 : 2 * 68 + 2 * 41;
    const int draws = Draws(Shape(shape), 300);
    EXPECT_GT(draws, points) << shape;
    EXPECT_LT(draws, points + points / 4) << shape;
  }
}

// With "rate=0%" no burst starts: one start test per position for the noise shapes, and the
// base zigzag's draw besides for the shock shapes. With "rate=100%" every position lies in a
// burst: a start test every eight positions and one envelope draw at each.
TEST(BalloonEdgeShapesTest, BurstShapesDrawPerPosition) {
  struct CCase {
    const char* shape;
    int positions;
    int drawsPerPosition;
  };
  constexpr CCase kCases[] = {
      {"NoiseEllipse", 310, 1},       {"HNoiseEllipse", 310, 1},      {"VNoiseEllipse", 310, 1},
      {"ExactNoiseEllipse", 621, 1},  {"HNoiseRect", 2 * 84, 1},      {"VNoiseRect", 2 * 134, 1},
      {"ExactNoiseRect", 2 * 166, 1}, {"ShockEllipse", 310, 2},       {"HShockEllipse", 310, 2},
      {"VShockEllipse", 310, 2},      {"ExactShockEllipse", 621, 2},  {"HShockRect", 2 * 84, 2},
      {"VShockRect", 2 * 134, 2},     {"ExactShockRect", 2 * 166, 2},
  };
  for (const CCase& c : kCases) {
    EXPECT_EQ(Draws(WithPercent(c.shape, "rate", 0), 300), c.positions * c.drawsPerPosition)
        << c.shape;
  }
  EXPECT_EQ(Draws(WithPercent("NoiseEllipse", "rate", 100), kNoTail), 310 + 39);
  EXPECT_EQ(Draws(WithPercent("ShockEllipse", "rate", 100), kNoTail), 2 * 310 + 39);
}

TEST(BalloonEdgeShapesTest, BurstThresholdKeepsRateAndGuardsItsDivisor) {
  struct CCase {
    int positions;
    float rate;
    int threshold;
  };
  constexpr CCase kCases[] = {
      {500, 25, 399},     // l = 1562, 1562 * 10000 / (1562 + 37500)
      {500, 100, 10000},  // every position in a burst
      {500, 0, 0},        // none
      {500, 250, 10000},  // held to 100
      {500, -5, 0},       // held to 0
      {0, 25, 0},         // no positions: the divisor is 0
      {1, 5, 0},          // l = 0
  };
  for (const CCase& c : kCases) {
    EXPECT_EQ(CEdgeOutline::BurstThreshold(c.positions, c.rate), c.threshold)
        << c.positions << " " << c.rate;
  }
}

// Out-of-range parameters are held: a negative "amplitude" acts as 0, a rate beyond 100% as
// 100%; "depth=0" jitters by nothing yet draws as any depth does; lengths far beyond any picture
// build without overflow.
TEST(BalloonEdgeShapesTest, OutOfRangeParametersAreHeld) {
  for (const char* shape : {"NoiseEllipse", "HNoiseRect", "VShockRect", "ExactShockEllipse"}) {
    EXPECT_EQ(Outline(WithInt(shape, "amplitude", -7), 300),
              Outline(WithInt(shape, "amplitude", 0), 300))
        << shape;
    EXPECT_EQ(Outline(WithPercent(shape, "rate", 400), 300),
              Outline(WithPercent(shape, "rate", 100), 300))
        << shape;
    EXPECT_EQ(Outline(WithPercent(shape, "rate", -3), 300),
              Outline(WithPercent(shape, "rate", 0), 300))
        << shape;
  }
  // "depth=0": every offset is 0, so the outline is the clean one of "rate=0%".
  for (const char* shape : {"NumbEllipse", "NumbRect", "WormEllipse", "WormRect"}) {
    EXPECT_EQ(Outline(WithInt(shape, "depth", 0), 300), Outline(WithPercent(shape, "rate", 0), 300))
        << shape;
    EXPECT_NE(Draws(WithInt(shape, "depth", 0), 300), Draws(WithPercent(shape, "rate", 0), 300))
        << shape;
  }
  // "Amplitude=0" shakes by nothing and still draws twice per point.
  EXPECT_EQ(Draws(WithInt("FlickerEllipse", "Amplitude", 0), kNoTail), 64);
  struct CLength {
    const char* shape;
    const char* param;
  };
  constexpr CLength kLengths[] = {{"NumbRect", "depth"},
                                  {"TearEllipse", "Amplitude"},
                                  {"HShockRect", "amplitude"},
                                  {"RippleEllipse", "Amplitude"}};
  for (const CLength& c : kLengths) {
    for (const int value : {INT_MAX, INT_MIN}) {
      CEdgeOutline outline(WithInt(c.shape, c.param, value), 100, 80, 300);
      outline.BuildAndCountDraws();
      EXPECT_TRUE(outline.GetOutlineRegion().has_value()) << c.shape << " " << value;
    }
  }
}

// Parameter names are case-sensitive: the shaking and ripple shapes read "Amplitude", the burst
// shapes "amplitude"; a name of the other case is ignored. A value of the wrong type is fatal.
TEST(BalloonEdgeShapesTest, ParameterNamesAreCaseSensitive) {
  for (const char* shape : {"FlickerEllipse", "TearRect", "RippleEllipse", "RippleRect"}) {
    EXPECT_EQ(Outline(WithInt(shape, "amplitude", 6), 300), Outline(Shape(shape), 300)) << shape;
    EXPECT_NE(Outline(WithInt(shape, "Amplitude", 6), 300), Outline(Shape(shape), 300)) << shape;
  }
  for (const char* shape : {"NoiseEllipse", "ShockEllipse", "VNoiseRect"}) {
    EXPECT_EQ(Outline(WithInt(shape, "Amplitude", 30), 300), Outline(Shape(shape), 300)) << shape;
    EXPECT_NE(Outline(WithInt(shape, "amplitude", 30), 300), Outline(Shape(shape), 300)) << shape;
  }
  for (const char* shape : {"NumbEllipse", "HNoiseEllipse"}) {
    CEdgeOutline outline(WithInt(shape, "rate", 50), 300, 200, 300);
    const std::vector<std::string> reports =
        velmora_test::FatalReports([&] { outline.BuildAndCountDraws(); });
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().rfind("Sintax Error", 0), 0u) << shape << " " << reports.front();
  }
}

// One seed gives one edge at every layout; another seed another edge.
TEST(BalloonEdgeShapesTest, SeedDecidesTheEdge) {
  for (const char* shape :
       {"NumbEllipse", "TearRect", "NoiseEllipse", "HShockRect", "RippleEllipse"}) {
    CEdgeOutline outline(Shape(shape), 300, 200, 300);
    outline.BuildAndCountDraws();
    const CRegion first = *outline.GetOutlineRegion();
    outline.BuildAndCountDraws();
    EXPECT_EQ(*outline.GetOutlineRegion(), first) << shape;
    outline.GetRandom().Seed(8);
    outline.BuildOutline();
    EXPECT_NE(*outline.GetOutlineRegion(), first) << shape;
  }
}

// The shaken rectangles shrink by 2 x Amplitude before shaking, so they stay inside the box; so
// do the jittered shapes, whose offsets point inward.
TEST(BalloonEdgeShapesTest, ShakenAndJitteredOutlinesStayInTheBox) {
  const CIntRect box = CBalloonOutline::GetOutlineBox(300, 200);
  for (const char* shape :
       {"FlickerRect", "TearRect", "NumbRect", "WormRect", "NumbEllipse", "WormEllipse"}) {
    for (const int amplitude : {1, 5}) {
      CCommandValue value(shape);
      value.AddIntParam("Amplitude", amplitude);
      value.AddIntParam("depth", amplitude);
      const CIntRect bounds = Outline(value, kNoTail, 300, 200, false).GetBounds();
      EXPECT_TRUE(bounds.left >= box.left && bounds.top >= box.top && bounds.right <= box.right &&
                  bounds.bottom <= box.bottom)
          << shape << " " << amplitude;
    }
  }
}

// "PlosiveEllipse" and "SawEllipse" draw no tail. "SpineEllipse", "SawEllipse" and
// "FlowerEllipse" turn their profile with the tail angle even without a tail; "PrickleEllipse"
// does not.
TEST(BalloonEdgeShapesTest, PeriodicShapesAndTheTail) {
  for (const char* shape : {"PlosiveEllipse", "SawEllipse"}) {
    EXPECT_EQ(Outline(Shape(shape), 300), Outline(Shape(shape), 300, 300, 200, false)) << shape;
  }
  for (const char* shape : {"PrickleEllipse", "HollyEllipse", "SpineRect"}) {
    EXPECT_NE(Outline(Shape(shape), 300), Outline(Shape(shape), 300, 300, 200, false)) << shape;
    EXPECT_EQ(Outline(Shape(shape), 0, 300, 200, false), Outline(Shape(shape), 90, 300, 200, false))
        << shape;
  }
  for (const char* shape : {"SpineEllipse", "SawEllipse", "FlowerEllipse"}) {
    EXPECT_NE(Outline(Shape(shape), 0, 300, 200, false), Outline(Shape(shape), 7, 300, 200, false))
        << shape;
    // A negative angle's phase is brought into 0 .. pi: -90 and 270 lay the same profile.
    EXPECT_EQ(Outline(Shape(shape), -90, 300, 200, false),
              Outline(Shape(shape), 270, 300, 200, false))
        << shape;
  }
}

// At 64 x 64 the box is 56 x 56: the spine, saw and ripple rectangles get no position on any
// side and leave no outline, and no error.
TEST(BalloonEdgeShapesTest, SmallBoxesMayHaveNoPoints) {
  for (const char* shape : {"SpineRect", "SawRect", "RippleRect"}) {
    CEdgeOutline outline(Shape(shape), 64, 64, 300);
    outline.BuildAndCountDraws();
    EXPECT_FALSE(outline.GetOutlineRegion().has_value()) << shape;
    EXPECT_EQ(outline.GetOutlineDrawBounds(), CIntRect(0, 0, 64, 64)) << shape;
  }
}

// "HollyRect" has no inset: even a box narrower than 32 units a side keeps 17 positions per
// side, so 16 points on each of the four.
TEST(BalloonEdgeShapesTest, HollyRectKeepsSixteenPointsASide) {
  CEdgeOutline outline(Shape("HollyRect"), 64, 64, kNoTail);
  outline.BuildAndCountDraws();
  const std::vector<CIntPoint>& points = outline.GetPolygon();
  ASSERT_EQ(points.size(), 64u);
  // The top run: x from L + 56 / 17 onward, y bitten into the box (36 .. 48).
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(points[i].x, 36 + static_cast<int>(i + 1) * 56 / 17) << i;
    EXPECT_GE(points[i].y, 36) << i;
    EXPECT_LE(points[i].y, 48) << i;
  }
}

// The jittered rectangles never cut a corner: the corners belong to the top and bottom runs.
TEST(BalloonEdgeShapesTest, JitteredRectanglesKeepTheirCorners) {
  const CIntRect box = CBalloonOutline::GetOutlineBox(300, 200);
  const CRegion numb = Outline(WithPercent("NumbRect", "rate", 0), kNoTail, 300, 200, false);
  EXPECT_EQ(numb, CRegion::Rect(box.left, box.top, box.right, box.bottom));
}

}  // namespace balloon_edge_shapes_test
