#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "foundation/curves.h"
#include "foundation/random.h"
#include "platform/headless/headless_platform.h"

namespace {

// The 1998 seeding (two 69069 steps per word, split at 0xFFFF0000) fixes the engine's streams.
TEST(RandomMT, FollowsTheReferenceSeedingWithTopBitCleared) {
  constexpr int kExpected[] = {719735491, 1585203162, 965640481};
  CRandomMT unseeded;
  CRandomMT seeded(4357);
  for (int expected : kExpected) {
    EXPECT_EQ(unseeded.Next(), expected);
    EXPECT_EQ(seeded.Next(), expected);
  }
  // Both keep agreeing across state regenerations.
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(unseeded.Next(), seeded.Next()) << i;
}

// The later reference seeding gives another stream for the same seed.
TEST(RandomMT, DiffersFromTheLaterReferenceSeeding) {
  CRandomMT ours(5489);
  std::mt19937 later;  // default seed 5489, the later initialisation
  int same = 0;
  for (int i = 0; i < 10; ++i) same += ours.Next() == static_cast<int>(later() & 0x7FFFFFFF);
  EXPECT_EQ(same, 0);
}

TEST(RandomMT, SkipAdvancesAndReseedingRepeats) {
  CRandomMT a(77), b(77);
  a.Next();
  b.Skip();
  EXPECT_EQ(a.Next(), b.Next());
  for (int i = 0; i < 1000; ++i) {
    int value = a.Next();
    ASSERT_GE(value, 0);
    ASSERT_EQ(a.NextBelow(1), 0);
    ASSERT_LT(a.NextBelow(6), 6);
  }
  EXPECT_EQ(a.NextBelow(0), 0);  // no range: 0, never a division by zero

  CRandomMT c(123);
  int first = c.Next();
  c.Seed(123);
  EXPECT_EQ(c.Next(), first);
}

// Drawing many values at once gives the values of as many Next() calls, across the regeneration
// of the state every 624 words, from an unseeded and a seeded generator, after a Skip.
TEST(RandomMT, NextManyEqualsRepeatedNext) {
  for (int seeded : {0, 1}) {
    CRandomMT one;
    CRandomMT many;
    if (seeded != 0) {
      one.Seed(2024);
      many.Seed(2024);
      one.Skip();
      many.Skip();
    }
    for (int chunk : {1, 622, 3, 1500, 624, 0, 37}) {
      std::vector<int> drawn(static_cast<std::size_t>(chunk) + 1, -1);
      many.NextMany(drawn.data(), chunk);
      for (int i = 0; i < chunk; ++i) ASSERT_EQ(drawn[i], one.Next()) << chunk << " " << i;
      EXPECT_EQ(drawn[chunk], -1);
    }
    EXPECT_EQ(many.Next(), one.Next());
  }
}

// Seeding from the clock takes the engine's millisecond time, so the virtual clock fixes it.
TEST(RandomMT, SeedFromClockUsesTheEngineClock) {
  auto& headless = platform::headless::InstallHeadless();
  headless.clock.AdvanceMilliseconds(987654);
  CRandomMT fromClock;
  fromClock.SeedFromClock();
  CRandomMT direct(987654);
  EXPECT_EQ(fromClock.Next(), direct.Next());
}

// The C-runtime-style generator gives the classic sequence for seed 1, its initial seed.
TEST(CrtRand, ClassicSequenceForSeedOne) {
  constexpr int kExpected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  CrtSrand(1);
  for (int expected : kExpected) EXPECT_EQ(CrtRand(), expected);
  CrtSrand(1);
  EXPECT_EQ(CrtRand(), 41);
  CrtSrand(0xFFFFFFFFu);
  for (int i = 0; i < 100; ++i) {
    int value = CrtRand();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, kCrtRandMax);
  }
}

// A block of low bytes is the low bytes of the draws one by one, and the stream goes on after it.
TEST(CrtRand, LowBytesAreTheDrawsLowBytesInOrder) {
  for (const unsigned seed : {1u, 0xFFFFFFFFu, 123456789u}) {
    CrtSrand(seed);
    std::vector<int> draws(1001);
    for (int& draw : draws) draw = CrtRand();
    CrtSrand(seed);
    std::vector<uint8_t> bytes(1000);
    CrtRandLowBytes(bytes.data(), bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], draws[i] & 0xFF) << i;
    EXPECT_EQ(CrtRand(), draws[1000]);
  }
}

struct Point {
  int x, y;
};
struct Rect {
  double left, top, right, bottom;
};

// Each curve meets its defining points, and each tangent is the derivative of its curve.
TEST(Curves, EndPointsAndTangentsMatchTheirCurves) {
  const Point a{0, 0}, b{30, 90}, c{120, 60}, d{150, -30};
  double out[2];
  InterpolateBezier(a, b, c, d, 0.0, out);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
  InterpolateBezier(a, b, c, d, 1.0, out);
  EXPECT_EQ(out[0], 150);
  EXPECT_EQ(out[1], -30);
  InterpolateBSpline(a, b, c, d, 0.0, out);
  EXPECT_DOUBLE_EQ(out[0], (0 + 4 * 30 + 120) / 6.0);
  EXPECT_DOUBLE_EQ(out[1], (0 + 4 * 90 + 60) / 6.0);
  InterpolateHermite(a, b, c, d, 1.0, out);
  EXPECT_EQ(out[0], 120);
  InterpolateHermiteTangent(a, b, c, d, 0.0, out);
  EXPECT_EQ(out[0], 30);  // the start tangent is m0
  EXPECT_EQ(out[1], 90);

  constexpr CurveKind kKinds[] = {CurveKind::Hermite, CurveKind::Bezier, CurveKind::BSpline};
  constexpr double kH = 1e-6;
  for (CurveKind kind : kKinds) {
    for (double t : {0.1, 0.5, 0.8}) {
      double before[2], after[2], slope[2];
      InterpolateCurve(kind, false, a, b, c, d, t - kH, before);
      InterpolateCurve(kind, false, a, b, c, d, t + kH, after);
      InterpolateCurve(kind, true, a, b, c, d, t, slope);
      EXPECT_NEAR(slope[0], (after[0] - before[0]) / (2 * kH), 1e-4) << int(kind) << " " << t;
      EXPECT_NEAR(slope[1], (after[1] - before[1]) / (2 * kH), 1e-4) << int(kind) << " " << t;
    }
  }
}

// Rectangles include their left and top edges only; the ellipse's own edge counts as inside.
TEST(HitTests, RectangleEdgesAndEllipse) {
  const Rect r{10, 20, 50, 40};
  EXPECT_TRUE(PointInRectF(r, 10, 20));
  EXPECT_FALSE(PointInRectF(r, 50, 30));
  EXPECT_FALSE(PointInRectF(r, 30, 40));
  EXPECT_TRUE(PointInRectF(r, 49.999, 39.999));

  EXPECT_TRUE(PointInEllipseF(r, 30, 30));
  EXPECT_TRUE(PointInEllipseF(r, 10, 30));   // on the edge
  EXPECT_FALSE(PointInEllipseF(r, 11, 21));  // a corner of the box, outside the ellipse
  EXPECT_TRUE(PointInEllipseF(r, 30, 20.5));
  EXPECT_FALSE(PointInEllipseF(Rect{0, 0, 1e-16, 10}, 0, 5));
  EXPECT_FALSE(PointInEllipseF(Rect{0, 0, 10, 10}, 10, 5));  // right edge: outside the box
}

}  // namespace
