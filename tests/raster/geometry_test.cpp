// Rectangle intersection and the straight and scaled blit clippers.
#include "raster/geometry.h"

#include "foundation/sjis_string.h"
#include "raster/surface.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

namespace {

// The walkers' rounding of 16.16 positions gives what the double rounding gives, halves and the
// ends of the int range included.
TEST(RoundFixedToIntTest, MatchesRoundingTheQuotient) {
  // In 16.16 the value 32768 is exactly one half and 65536 + 32768 is one and a half; their
  // neighbours lie just to either side of the rounding limit, with both signs.
  std::vector<int> values = {INT_MIN, INT_MIN + 1, INT_MAX,       INT_MAX - 1,    0,
                             32767,   32768,       32769,         -32767,         -32768,
                             -32769,  65536,       65536 + 32768, -65536 - 32768, -65536 - 32767};
  std::mt19937 random(68);
  // The casts cover the whole int range, negative values included. Dividing by 65536.0 is exact in
  // a double, so the right-hand side of the comparison rounds the true quotient.
  for (int i = 0; i < 100000; ++i) values.push_back(static_cast<int>(random()));
  for (int v : values) ASSERT_EQ(RoundFixedToInt(v), RoundToInt(v / 65536.0)) << v;
}

TEST(ClipRectTest, IntersectsOnlyOverlapsWithPositiveArea) {
  struct Case {
    CIntRect a;
    CIntRect b;
    bool overlaps;
    CIntRect out;
  };
  constexpr Case kCases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, true, {5, 5, 10, 10}},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {0, 0, 0, 0}},  // touching edges
      {{0, 0, 10, 10}, {5, 5, 5, 20}, false, {0, 0, 0, 0}},    // empty b
      {{3, 3, 1, 8}, {0, 0, 10, 10}, false, {0, 0, 0, 0}},     // empty a
      {{-5, -5, 3, 4}, {0, 0, 10, 10}, true, {0, 0, 3, 4}},
      {{2, 2, 4, 4}, {0, 0, 10, 10}, true, {2, 2, 4, 4}},
  };
  for (const Case& c : kCases) {
    // Filled with sevens to show that the result is written even when there is no overlap: the
    // cases without one expect zeros.
    CIntRect out{7, 7, 7, 7};
    EXPECT_EQ(ClipRect(out, c.a, c.b), c.overlaps);
    EXPECT_EQ(out, c.out);
  }
  // With one object as input and output, an edge written too early would spoil the comparison of
  // the remaining ones.
  CIntRect same{0, 0, 10, 10};
  EXPECT_TRUE(ClipRect(same, same, CIntRect{4, -2, 12, 6}));  // out may alias an input
  EXPECT_EQ(same, (CIntRect{4, 0, 10, 6}));
}

TEST(DoubleRectTest, IntersectKeepsAnEmptyResultAsComputed) {
  CDoubleRect r(0, 0, 10, 10);
  EXPECT_TRUE(r.Intersect(CDoubleRect(2.5, -1, 20, 5)));
  EXPECT_EQ(r, CDoubleRect(2.5, 0, 10, 5));
  // Works on the result of the first call. The left edge becomes max(2.5, 12) = 12 and the right
  // stays min(10, 20) = 10; this inverted rectangle is kept and not reset to zeros.
  EXPECT_FALSE(r.Intersect(CDoubleRect(12, 0, 20, 5)));
  EXPECT_EQ(r, CDoubleRect(12, 0, 10, 5));
  EXPECT_EQ(CDoubleRect(), CDoubleRect(0, 0, 0, 0));
}

TEST(ClipStraightBlitTest, PlacesTheVisiblePartOfTheSource) {
  const CIntRect dst{0, 0, 100, 100};
  const CIntRect src{0, 0, 20, 20};
  struct Case {
    int x;
    int y;
    bool hasSrcRect;
    CIntRect srcRect;
    bool hasClip;
    CIntRect clip;
    bool visible;
    CIntRect outDst;
    CIntRect outSrc;
  };
  // In the first case five columns hang over the left edge, so the source starts at column 5. In
  // the second the source rectangle's first ten columns do not exist, so drawing starts ten pixels
  // further right. In the fourth the picture covers 10 to 20; the clip takes 2 columns from the
  // left and 6 rows from the bottom, which turns the source 5, 5, 15, 15 into 7, 5, 15, 9.
  constexpr Case kCases[] = {
      {-5, 0, false, {}, false, {}, true, {0, 0, 15, 20}, {5, 0, 20, 20}},
      {0, 0, true, {-10, 0, 10, 10}, false, {}, true, {10, 0, 20, 10}, {0, 0, 10, 10}},
      {90, 95, false, {}, false, {}, true, {90, 95, 100, 100}, {0, 0, 10, 5}},
      {10, 10, true, {5, 5, 15, 15}, true, {12, 0, 100, 14}, true, {12, 10, 20, 14}, {7, 5, 15, 9}},
      {100, 0, false, {}, false, {}, false, {}, {}},
      {0, 0, true, {20, 0, 30, 10}, false, {}, false, {}, {}},  // srcRect outside the source
      {0, 0, false, {}, true, {30, 30, 40, 40}, false, {}, {}},
      // Placements at the ends of the int range (a saturated far-away position) stay invisible.
      {INT_MAX - 5, 0, false, {}, false, {}, false, {}, {}},
      {0, INT_MAX, false, {}, false, {}, false, {}, {}},
      {INT_MIN + 5, 0, true, {10, 0, 20, 10}, false, {}, false, {}, {}},
      {INT_MAX - 5, INT_MIN, true, {-10, 5, 10, 10}, false, {}, false, {}, {}},
  };
  for (const Case& c : kCases) {
    CIntRect outDst;
    CIntRect outSrc;
    const bool visible =
        ClipStraightBlitRects(dst, c.x, c.y, src, c.hasSrcRect ? &c.srcRect : nullptr,
                              c.hasClip ? &c.clip : nullptr, outDst, outSrc);
    ASSERT_EQ(visible, c.visible) << c.x << "," << c.y;
    // The output rectangles have a meaning only for a visible blit, so the invisible cases leave
    // theirs blank.
    if (visible) {
      EXPECT_EQ(outDst, c.outDst);
      EXPECT_EQ(outSrc, c.outSrc);
    }
  }
}

// The surface form hands out the first pixels of the clipped rectangles and the per-row skips.
TEST(ClipStraightBlitTest, SurfaceFormGivesAddressesAndSkips) {
  CSurface dst;
  CSurface src;
  ASSERT_EQ(dst.Create(100, 50), 0);
  ASSERT_EQ(src.Create(20, 10), 0);
  const CIntRect clip{0, 0, 95, 50};
  CIntRect outDst;
  CIntRect outSrc;
  const uint32_t* srcPixels = nullptr;
  uint32_t* dstPixels = nullptr;
  int srcSkip = 0;
  int dstSkip = 0;
  // The picture spans columns 80 to 100 and rows -3 to 7. The clip ends at 95 and the surface
  // starts at row 0, which leaves 15 columns and 7 rows and moves the source down by 3 rows.
  ASSERT_TRUE(ClipStraightBlit(dst, 80, -3, src, nullptr, &clip, outDst, outSrc, srcPixels,
                               dstPixels, srcSkip, dstSkip));
  EXPECT_EQ(outDst, (CIntRect{80, 0, 95, 7}));
  EXPECT_EQ(outSrc, (CIntRect{0, 3, 15, 10}));
  EXPECT_EQ(srcPixels, src.GetPixels() + 3 * 20);
  EXPECT_EQ(dstPixels, dst.GetPixels() + 80);
  // A skip leads from the end of one visible row to the start of the next: the row length of the
  // surface minus the 15 pixels just walked.
  EXPECT_EQ(srcSkip, 20 - 15);
  EXPECT_EQ(dstSkip, 100 - 15);

  CIntRect scaledDst;
  CIntRect scaledSrc;
  int xStep = 0;
  int yStep = 0;
  int xFrac = 0;
  int yStart = 0;
  const CDoubleRect half(0, 0, 10, 5);
  ASSERT_TRUE(ClipScaledBlit(dst, src, nullptr, &half, nullptr, scaledDst, scaledSrc, xStep, yStep,
                             xFrac, yStart));
  EXPECT_EQ(scaledDst, (CIntRect{0, 0, 10, 5}));
  EXPECT_EQ(xStep, 131071);  // (20 x 65536 - 1) / 10: just under two source pixels per pixel
  EXPECT_EQ(yStep, 131071);  // (10 x 65536 - 1) / 5
  // Half a step in, so that the first row samples the middle of the source span it covers.
  EXPECT_EQ(yStart, yStep / 2);
  // Starts at column 200 of a destination 100 wide, so there is nothing to draw.
  const CDoubleRect away(200, 0, 210, 5);
  EXPECT_FALSE(ClipScaledBlitSmooth(dst, src, nullptr, &away, nullptr, scaledDst, scaledSrc, xStep,
                                    yStep, xFrac, yStart));
}

// One scaled blit and its expected horizontal stepping. The first sample lies at srcLeft + xFrac /
// 65536, and each further pixel adds xStep / 65536.
struct ScaledCase {
  const char* what;
  CIntRect srcBounds;
  bool hasSrcRect;
  CIntRect srcRect;
  CDoubleRect dstRect;
  CIntRect outDst;
  int srcLeft;
  int xStep;
  int xFrac;
};

TEST(ClipScaledBlitTest, ComputesTheNearestStepping) {
  const CIntRect dstBounds{0, 0, 300, 100};
  // The step is (width x 65536 - 1) / destination width and the start is half of it: 6553599 / 200
  // = 32767 and 16383. With the source rectangle 10 columns outside, 20 destination pixels are
  // skipped, so the position is 16383 + 20 x 32767 = 671723; less the 10 missing columns, 655360,
  // that leaves 16363. A destination narrower than a pixel still gets one whole column, with step
  // 0.
  const ScaledCase kCases[] = {
      {"double width",
       {0, 0, 100, 50},
       false,
       {},
       {0, 0, 200, 100},
       {0, 0, 200, 100},
       0,
       32767,
       16383},
      {"same width", {0, 0, 100, 50}, false, {}, {0, 0, 100, 50}, {0, 0, 100, 50}, 0, 65535, 32767},
      {"source rect 10 px left of the image",
       {0, 0, 100, 50},
       true,
       {-10, 0, 90, 50},
       {0, 0, 200, 100},
       {20, 0, 200, 100},
       0,
       32767,
       16363},
      {"narrower than a pixel",
       {0, 0, 100, 50},
       false,
       {},
       {10.2, 0, 10.9, 50},
       {10, 0, 11, 50},
       0,
       0,
       0},
  };
  for (const ScaledCase& c : kCases) {
    CScaledStepping s;
    ASSERT_TRUE(ClipScaledBlit(dstBounds, c.srcBounds, c.hasSrcRect ? &c.srcRect : nullptr,
                               &c.dstRect, nullptr, s))
        << c.what;
    EXPECT_EQ(s.dst, c.outDst) << c.what;
    EXPECT_EQ(s.src.left, c.srcLeft) << c.what;
    EXPECT_EQ(s.xStep, c.xStep) << c.what;
    EXPECT_EQ(s.xFrac, c.xFrac) << c.what;
  }
}

// With no scaling each source column is met exactly once, across a wide destination.
TEST(ClipScaledBlitTest, SameWidthSamplesEveryColumnOnce) {
  // The width is a limit case. The step is 65535, one short of a full column, so the fraction
  // falls by 1 per pixel from 32767 and reaches 0 exactly at the last column, 32767. One more
  // pixel would repeat a column.
  const CIntRect bounds{0, 0, 32768, 1};
  const CDoubleRect dstRect(0, 0, 32768, 1);
  CScaledStepping s;
  ASSERT_TRUE(ClipScaledBlit(bounds, bounds, nullptr, &dstRect, nullptr, s));
  int column = s.src.left;
  int fraction = s.xFrac;
  for (int x = 0; x < 32768; ++x) {
    ASSERT_EQ(column, x);
    // The same walk a blit loop makes: the whole part of the sum moves the column, and the low 16
    // bits are carried over.
    fraction += s.xStep;
    column += fraction >> 16;
    fraction &= 0xFFFF;
  }
}

TEST(ClipScaledBlitTest, RejectsEmptyRectangles) {
  // Each rectangle below fails for its own reason: flat has no width, emptySrc has none in the
  // source, outside starts beyond column 50, and clipAway starts at 45 while the destination ends
  // at 40.
  const CIntRect bounds{0, 0, 50, 50};
  const CDoubleRect flat(10, 10, 10, 40);
  const CDoubleRect fine(0, 0, 40, 40);
  const CIntRect emptySrc{20, 0, 20, 10};
  const CIntRect outside{60, 0, 70, 10};
  const CIntRect clipAway{45, 45, 50, 50};
  CScaledStepping s;
  EXPECT_FALSE(ClipScaledBlit(bounds, bounds, nullptr, &flat, nullptr, s));
  EXPECT_FALSE(ClipScaledBlit(bounds, bounds, &emptySrc, &fine, nullptr, s));
  EXPECT_FALSE(ClipScaledBlit(bounds, bounds, &outside, &fine, nullptr, s));
  EXPECT_FALSE(ClipScaledBlit(bounds, bounds, nullptr, &fine, &clipAway, s));
  // The smooth clipper has its own stepping, so the two rectangles without width are tried on it
  // again.
  EXPECT_FALSE(ClipScaledBlitSmooth(bounds, bounds, nullptr, &flat, nullptr, s));
  EXPECT_FALSE(ClipScaledBlitSmooth(bounds, bounds, &emptySrc, &fine, nullptr, s));
}

TEST(ClipScaledBlitSmoothTest, WholePixelPlacementAtSourceSizeHasNoFraction) {
  const CIntRect dstBounds{0, 0, 64, 64};
  const CIntRect srcBounds{0, 0, 20, 10};
  const CDoubleRect dstRect(7, 3, 27, 13);
  CScaledStepping s;
  ASSERT_TRUE(ClipScaledBlitSmooth(dstBounds, srcBounds, nullptr, &dstRect, nullptr, s));
  EXPECT_EQ(s.dst, (CIntRect{7, 3, 27, 13}));
  // Exactly one source pixel per pixel, unlike the 65535 of the nearest stepping; with both
  // fractions at 0 no neighbour is mixed in.
  EXPECT_EQ(s.xStep, 65536);
  EXPECT_EQ(s.yStep, 65536);
  EXPECT_EQ(s.xFrac, 0);
  EXPECT_EQ(s.yStart, 0);

  // Half a destination pixel to the right at double size: start 0.25 source pixels back.
  const CDoubleRect doubled(0.5, 0, 40.5, 20);
  ASSERT_TRUE(ClipScaledBlitSmooth(dstBounds, srcBounds, nullptr, &doubled, nullptr, s));
  EXPECT_EQ(s.xStep, 32768);
  EXPECT_EQ(s.dst.left, 1);
  EXPECT_EQ(s.xFrac, 0);  // (1 - 0.5 + 0.5) * 0.5 - 0.5 source pixels
  // The same formula for the top row, whose edge is at 0: (0 + 0.5) x 0.5 - 0.5 = -0.25 source
  // pixels, times 65536. The start may thus be negative, above the first source row.
  EXPECT_EQ(s.yStart, -16384);
}

}  // namespace
