// The curve moves: where the plain and the uniform classes put a decor, and the point lists
// their commands refuse.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "actions/curve_actions.h"
#include "decor/library/color.h"
#include "tests/actions/action_test_support.h"

namespace {

using CPoints = std::vector<CListPoint>;

// Runs a 1000 ms curve move of the class on a fresh decor at (0, 0) for ms and answers where
// the decor stands.
template <class Move>
CListPoint After(const CPoints& points, unsigned ms, EaseFunction ease = nullptr,
                 double* direction = nullptr) {
  CColor decor(0, 0, 0, 10, 10, 0xFF000000u, 1);
  decor.Start();
  Move move(1000, points, false, ease);
  decor.RunAction(move);
  decor.StepActions(ms);
  double x = 0.0, y = 0.0;
  decor.GetPosition(x, y);
  if (direction != nullptr) *direction = decor.GetMoveDirection();
  return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
}

}  // namespace

TEST(CurveMoveTest, PlainCurves) {
  const CPoints arch = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  double direction = -1.0;
  EXPECT_EQ(After<CMoveBezierAction>(arch, 500, nullptr, &direction), (CListPoint{50, 75}));
  EXPECT_NEAR(direction, 0.0, 1e-9);
  EXPECT_EQ(After<CMoveBezierAction>(arch, 1000), (CListPoint{100, 0}));
  // Seven points: two segments of equal time, the joint at half time.
  const CPoints two = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {10, -10}, {20, -10}, {20, 0}};
  EXPECT_EQ(After<CMoveBezierAction>(two, 500), (CListPoint{10, 0}));
  const CPoints hermite = {{0, 0}, {100, 0}, {100, 100}, {100, 0}};
  EXPECT_EQ(After<CMoveHermiteAction>(hermite, 0), (CListPoint{0, 0}));
  EXPECT_EQ(After<CMoveHermiteAction>(hermite, 1000), (CListPoint{100, 100}));
  const CPoints line = {{10, 20}, {110, 220}};
  EXPECT_EQ(After<CMoveBSplineAction>(line, 0), (CListPoint{10, 20}));
  EXPECT_EQ(After<CMoveBSplineAction>(line, 1000), (CListPoint{110, 220}));
}

// Two straight Bezier segments of lengths 100 and 900: the plain move is at the joint at half
// time, the uniform one half way along the arc (give or take a sample); with an easing the
// uniform move still ends on its last sample.
TEST(CurveMoveTest, UniformWalksTheArc) {
  const CPoints bent = {{0, 0}, {0, 0}, {100, 0}, {100, 0}, {100, 0}, {1000, 0}, {1000, 0}};
  EXPECT_EQ(After<CMoveBezierAction>(bent, 500), (CListPoint{100, 0}));
  EXPECT_NEAR(After<CMoveBezierUniformAction>(bent, 500).x, 500, 3);
  EXPECT_EQ(After<CMoveBezierUniformAction>(bent, 1000, easing::Linear), (CListPoint{1000, 0}));
}

TEST(CurveMoveTest, PointListRefusals) {
  EXPECT_EQ(
      velmora_test::FirstCompileReport("MoveBezier(points = \"(0,0){0,1}{1,1}(1,0)\", time = 10);"),
      "no fatal error");
  EXPECT_EQ(velmora_test::FirstCompileReport("MoveBezier(points = \"(0,0){0,1}{1,1}(1,0){2,2}\");")
                .substr(0, 18),
            "Sintax Error 20512");
  EXPECT_EQ(velmora_test::FirstCompileReport("MoveBSpline(points = \"(0,0)\");").substr(0, 18),
            "Sintax Error 20512");
}

// Each command builds the plain class of its curve, or with "uniform" the uniform one, both of
// the curve's kind.
TEST(CurveMoveTest, CommandsBuildTheClassOfTheirCurve) {
  struct CCase {
    const char* body;
    int kind;
    bool uniform;
  };
  const CCase kCases[] = {
      {"MoveHermite(points = \"(0,0){1,0}(1,1){1,0}\");", kKindMoveHermiteAction, false},
      {"MoveHermite(points = \"(0,0){1,0}(1,1){1,0}\", uniform = true);", kKindMoveHermiteAction,
       true},
      {"MoveBezier(points = \"(0,0){0,1}{1,1}(1,0)\");", kKindMoveBezierAction, false},
      {"MoveBezier(points = \"(0,0){0,1}{1,1}(1,0)\", uniform = true);", kKindMoveBezierAction,
       true},
      {"MoveBSpline(points = \"(0,0)(1,1)\");", kKindMoveBSplineAction, false},
      {"MoveBSpline(points = \"(0,0)(1,1)\", uniform = true);", kKindMoveBSplineAction, true},
  };
  for (const CCase& c : kCases) {
    const std::unique_ptr<CInstructionRoot> built =
        velmora_test::FirstCompiledOfCategory(c.body, kCategoryPosition);
    ASSERT_NE(built, nullptr) << c.body;
    EXPECT_EQ(built->GetKind(), c.kind) << c.body;
    EXPECT_EQ(dynamic_cast<CUniformCurveMove*>(built.get()) != nullptr, c.uniform) << c.body;
    EXPECT_EQ(dynamic_cast<CPlainCurveMove*>(built.get()) != nullptr, !c.uniform) << c.body;
  }
}
