// The quad, edge and span walkers of the scan table.
#include "raster/affine_setup.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace {

constexpr int kOne = 65536;

CIntPoint Px(double x, double y) {
  return {static_cast<int>(x * kOne), static_cast<int>(y * kOne)};
}

// The square (10, 10)-(20, 20) in destination pixels.
void SetUpSquare(CQuadScan& scan, const CIntRect& clip, int& top, int& bottom) {
  scan.SetUpQuadUV(clip, Px(10, 10), Px(20, 10), Px(20, 20), Px(10, 20), Px(0, 0), Px(10, 0),
                   Px(10, 10), Px(0, 10), top, bottom);
}

TEST(AffineSetUpTest, SquareGivesOneSpanPerRowSampledAtPixelCentres) {
  const CIntRect clip{0, 0, 800, 600};
  CQuadScan scan;
  int top, bottom;
  SetUpSquare(scan, clip, top, bottom);
  EXPECT_EQ(top, 10);
  EXPECT_EQ(bottom, 20);
  for (int row = 10; row < 20; ++row) {
    int x0, x1, u, v, du, dv, count;
    ASSERT_TRUE(scan.GetSpanUV(row, clip, x0, x1, u, v, du, dv, count)) << row;
    EXPECT_EQ(x0, 10);
    EXPECT_EQ(x1, 20);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(u, kOne / 2);
    EXPECT_EQ(v, (row - 10) * kOne + kOne / 2);
    EXPECT_EQ(du, kOne);
    EXPECT_EQ(dv, 0);
  }
  // No edge reaches the last row (edges end before their rounded bottom): it keeps the empty mark.
  int x0, x1, count;
  EXPECT_FALSE(scan.GetSpan(20, clip, x0, x1, count));
}

TEST(AffineSetUpTest, ClippedSpanStartsAtTheClippedPixelCentre) {
  const CIntRect clip{15, 0, 18, 600};
  CQuadScan scan;
  int top, bottom;
  SetUpSquare(scan, clip, top, bottom);
  int x0, x1, u, v, du, dv, count;
  ASSERT_TRUE(scan.GetSpanUV(12, clip, x0, x1, u, v, du, dv, count));
  EXPECT_EQ(x0, 15);
  EXPECT_EQ(x1, 18);
  EXPECT_EQ(u, 5 * kOne + kOne / 2);
}

TEST(AffineSetUpTest, QuadOutsideTheClipDrawsNothing) {
  const CIntRect clip{0, 0, 100, 100};
  CQuadScan scan;
  int top, bottom;
  scan.SetUpQuad(clip, Px(10, -20), Px(20, -20), Px(20, -5), Px(10, -5), top, bottom);
  EXPECT_GT(top, bottom);
  scan.SetUpQuad(clip, Px(10, 120), Px(20, 120), Px(20, 140), Px(10, 140), top, bottom);
  EXPECT_GT(top, bottom);
}

TEST(AffineSetUpTest, RotatedQuadSpansWidenToBothEdges) {
  // A diamond centred on (50, 50) with radius 20: row y spans 50 -/+ (20 - |y + 0.5 - 50|).
  const CIntRect clip{0, 0, 100, 100};
  CQuadScan scan;
  int top, bottom;
  scan.SetUpQuad(clip, Px(50, 30), Px(70, 50), Px(50, 70), Px(30, 50), top, bottom);
  EXPECT_EQ(top, 30);
  EXPECT_EQ(bottom, 70);
  for (int row : {30, 40, 49, 50, 60, 69}) {
    const double half = 20 - std::abs(row + 0.5 - 50);
    int x0, x1, count;
    ASSERT_TRUE(scan.GetSpan(row, clip, x0, x1, count)) << row;
    EXPECT_NEAR(x0, 50 - half, 1) << row;
    EXPECT_NEAR(x1, 50 + half, 1) << row;
  }
}

// An edge less than 0.1 pixel tall gets slope 0 and covers only the rows between its rounded ends.
TEST(AffineSetUpTest, ShortEdgeUsesItsStartX) {
  const CIntRect clip{0, 0, 100, 100};
  CQuadScan scan;
  int top, bottom;
  scan.SetUpQuad(clip, Px(5, 10.45), Px(8, 10.5), Px(8, 10.5), Px(5, 10.45), top, bottom);
  ASSERT_EQ(top, 10);
  ASSERT_EQ(bottom, 11);
  int x0, x1, count;
  EXPECT_FALSE(scan.GetSpan(10, clip, x0, x1, count));  // every edge x is 5 px: an empty span
  EXPECT_EQ(x0, 5);
  EXPECT_EQ(x1, 5);
}

// A wide sliver (an edge 8000 pixels across, 0.15 rows tall, as a wide picture turned by a hair
// gives) has steps beyond the 16.16 range; the walk still ends with a span inside the clip.
TEST(AffineSetUpTest, NearlyFlatWideEdgeStaysInsideTheClip) {
  const CIntRect clip{0, 0, 8000, 100};
  CQuadScan scan;
  int top, bottom;
  scan.SetUpQuadUVColor(clip, Px(0, 10.4), Px(8000, 10.55), Px(8000, 10.6), Px(0, 10.45), Px(0, 0),
                        Px(30000, 0), Px(30000, 1), Px(0, 1), 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF,
                        0xFF000000, top, bottom);
  ASSERT_EQ(top, 10);
  ASSERT_EQ(bottom, 11);
  int x0, x1, u, v, du, dv, r, g, b, a, dr, dg, db, da, count;
  ASSERT_TRUE(
      scan.GetSpanUVColor(10, clip, x0, x1, u, v, du, dv, r, g, b, a, dr, dg, db, da, count));
  EXPECT_GE(x0, clip.left);
  EXPECT_LE(x1, clip.right);
  EXPECT_EQ(count, x1 - x0);
}

TEST(AffineSetUpTest, ColourGradientAcrossTheSpan) {
  const CIntRect clip{0, 0, 100, 100};
  CQuadScan scan;
  int top, bottom;
  scan.SetUpQuadColor(clip, Px(10, 10), Px(20, 10), Px(20, 20), Px(10, 20), 0xFF000000, 0xFFFFFFFF,
                      0xFFFFFFFF, 0xFF000000, top, bottom);
  int x0, x1, r, g, b, a, dr, dg, db, da, count;
  ASSERT_TRUE(scan.GetSpanColor(15, clip, x0, x1, r, g, b, a, dr, dg, db, da, count));
  EXPECT_EQ(dr, (255 << 16) / 10);
  EXPECT_EQ(dr, dg);
  EXPECT_EQ(dr, db);
  EXPECT_EQ(da, 0);
  EXPECT_EQ(r, dr / 2);
  EXPECT_EQ(a, 255 << 16);
  EXPECT_EQ(JoinColor(SplitColor(0x80402010)), 0x80402010u);
}

// Destinations taller than 600 rows and wider than 800 pixels get a table of their own size.
TEST(AffineSetUpTest, TableFollowsTheDestinationSize) {
  const CIntRect clip{0, 0, 1200, 1000};
  CQuadScan scan;
  int top, bottom;
  scan.SetUpQuadUVColor(clip, Px(100, 0), Px(1100, 0), Px(1100, 1000), Px(100, 1000), Px(0, 0),
                        Px(1, 0), Px(1, 1), Px(0, 1), 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                        0xFFFFFFFF, top, bottom);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(bottom, 999);
  int x0, x1, u, v, du, dv, r, g, b, a, dr, dg, db, da, count;
  ASSERT_TRUE(
      scan.GetSpanUVColor(900, clip, x0, x1, u, v, du, dv, r, g, b, a, dr, dg, db, da, count));
  EXPECT_EQ(x0, 100);
  EXPECT_EQ(x1, 1100);
  EXPECT_EQ(r, 255 << 16);
  EXPECT_FALSE(scan.GetSpan(5000, clip, x0, x1, count));  // a row beyond any table
}

// Each caller's table holds its own quad: setting up a second table (as a nested or concurrent
// draw would) leaves the first one's spans as they were, and rows outside a quad have no span.
TEST(AffineSetUpTest, TablesBelongToTheirCallers) {
  const CIntRect clip{0, 0, 100, 100};
  CQuadScan first;
  CQuadScan second;
  int top, bottom;
  first.SetUpQuad(clip, Px(10, 10), Px(20, 10), Px(20, 20), Px(10, 20), top, bottom);
  second.SetUpQuad(clip, Px(40, 5), Px(90, 5), Px(90, 60), Px(40, 60), top, bottom);
  int x0, x1, count;
  ASSERT_TRUE(first.GetSpan(15, clip, x0, x1, count));
  EXPECT_EQ(x0, 10);
  EXPECT_EQ(x1, 20);
  ASSERT_TRUE(second.GetSpan(15, clip, x0, x1, count));
  EXPECT_EQ(x0, 40);
  EXPECT_EQ(x1, 90);
  EXPECT_FALSE(first.GetSpan(40, clip, x0, x1, count));
}

// The walkers' span arithmetic (two attributes at a time) against the plain one-at-a-time form on
// random rows: ordinary spans, spans under a tenth of a pixel or reversed, and attributes and
// widths whose steps and starts leave the int range and saturate.
TEST(AffineSetUpTest, SpanAttributesMatchThePlainForm) {
  std::mt19937 random(68);
  const auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const auto attribute = [&](int kind) {
    switch (kind) {
      case 0: return pick(-255 << 16, 255 << 16);
      case 1: return pick(INT_MIN, INT_MAX);
      default: return pick(0, 3) == 0 ? INT_MIN : INT_MAX;
    }
  };
  for (int trial = 0; trial < 20000; ++trial) {
    const int kind = pick(0, 2);
    CQuadScan::Attributes left;
    CQuadScan::Attributes right;
    for (int i = 0; i < CQuadScan::kAttributeCount; ++i) {
      left[i] = attribute(kind);
      right[i] = attribute(kind);
    }
    const int leftX = pick(-50 * kOne, 900 * kOne);
    int rightX = leftX;
    switch (pick(0, 3)) {
      case 0: rightX = leftX + pick(0, kOne / 5); break;   // around a tenth of a pixel
      case 1: rightX = leftX - pick(0, 20 * kOne); break;  // reversed
      default: rightX = leftX + pick(0, 800 * kOne); break;
    }
    const int x0 = (leftX >> 16) + pick(-2, 3);
    CQuadScan::Attributes start, steps, plainStart, plainSteps;
    SpanAttributes(left, right, leftX, rightX, x0, start, steps);
    SpanAttributesPlain(left, right, leftX, rightX, x0, plainStart, plainSteps);
    ASSERT_EQ(steps, plainSteps) << "trial " << trial;
    ASSERT_EQ(start, plainStart) << "trial " << trial;
  }
}

}  // namespace
