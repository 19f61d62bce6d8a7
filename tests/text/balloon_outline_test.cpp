// The balloon's outline: the box, scaling of small balloons, the tails, thought bubbles, the
// draw bounds, and how many numbers each builder draws from the generator.

#include <gtest/gtest.h>

#include <string>

#include "tests/fatal_reports.h"
#include "tests/text/balloon_outline_fixture.h"

using velmora_test::Built;
using velmora_test::CTestOutline;
using velmora_test::kNoTail;

TEST(BalloonOutlineTest, BoxKeepsTheTailsMarginInTheDoubledSpace) {
  // A "PolyRect" of 200 x 100 pixels draws in a box of 328 x 128.
  const CIntRect box = CBalloonOutline::GetOutlineBox(200, 100);
  EXPECT_EQ(box, CIntRect(36, 36, 364, 164));
  EXPECT_EQ(box.Width(), 328);
  EXPECT_EQ(box.Height(), 128);
}

// A balloon narrower than 64 pixels is built at a size whose smaller side is 64 and its
// outline scaled back.
TEST(BalloonOutlineTest, SmallBalloonIsBuiltLargerAndScaledBack) {
  const CTestOutline small = Built("Ellipse", 40, 200, kNoTail);
  const CTestOutline large = Built("Ellipse", 64, 320, kNoTail);
  ASSERT_TRUE(small.GetOutlineRegion().has_value());
  EXPECT_EQ(*small.GetOutlineRegion(),
            large.GetOutlineRegion()->Scaled(40.0f / 64.0f, 200.0f / 320.0f));
  EXPECT_EQ(*small.GetHitRegion(), small.GetOutlineRegion()->Scaled(0.5f, 0.5f));
  // The doubled box (36, 36) - (92, 604) of 64 x 320, scaled by 0.625 and halved, each edge
  // rounded half up.
  EXPECT_EQ(small.GetHitRegion()->GetBounds(), CIntRect(12, 12, 29, 189));
}

// Tail 0 on a 200 x 100 "Rectangle": border point (182, 50), anchor (168, 50), triangle
// (160, 58), (200, 50), (160, 42), doubled into the outline.
TEST(BalloonOutlineTest, RectangleTailReachesThePicturesEdge) {
  const CTestOutline outline = Built("Rectangle", 200, 100, 0);
  const CIntPoint triangle[] = {{320, 116}, {400, 100}, {320, 84}};
  CRegion expected = CRegion::Rect(36, 36, 364, 164);
  expected.Unite(CRegion::Polygon(triangle, 3));
  EXPECT_EQ(*outline.GetOutlineRegion(), expected);
  // The tip's last column holds no pixel centre inside the narrow wedge.
  EXPECT_EQ(outline.GetHitRegion()->GetBounds(), CIntRect(18, 18, 199, 82));
}

// A tail angle is taken modulo 360: -90 points down as 270 does, 450 up as 90 does.
TEST(BalloonOutlineTest, TailAnglesRepeatEvery360Degrees) {
  struct CCase {
    int angle;
    int same;
  };
  constexpr CCase kCases[] = {{-90, 270}, {450, 90}, {720, 0}, {-1, 359}};
  for (const char* shape : {"Ellipse", "Rectangle", "PolyRect", "Octagon", "AngleRect"}) {
    for (const CCase& c : kCases) {
      EXPECT_EQ(*Built(shape, 200, 120, c.angle).GetOutlineRegion(),
                *Built(shape, 200, 120, c.same).GetOutlineRegion())
          << shape << " " << c.angle;
    }
  }
  // And a tail changes the outline.
  EXPECT_NE(*Built("Ellipse", 200, 120, 90).GetOutlineRegion(),
            *Built("Ellipse", 200, 120, kNoTail).GetOutlineRegion());
}

// With tail 22 the octagon's first vertex lies at angle 0, the rightmost point of the box's
// ellipse; the same octagon without a tail needs a random turn of 22, and its bounds are then
// the box.
TEST(BalloonOutlineTest, OctagonWithTail22StartsAtTheRightmostPoint) {
  unsigned seed = 0;
  while (CRandomMT(seed).Next() % 360 != 22) ++seed;
  const CTestOutline plain = Built("Octagon", 200, 120, kNoTail, seed);
  const CIntRect box = CBalloonOutline::GetOutlineBox(200, 120);
  EXPECT_EQ(plain.GetOutlineRegion()->GetBounds(), box);
  const CTestOutline tailed = Built("Octagon", 200, 120, 22);
  EXPECT_TRUE(CRegion::Combine(*plain.GetOutlineRegion(), *tailed.GetOutlineRegion(),
                               CRegion::ECombine::kDifference)
                  .IsEmpty());
  EXPECT_NE(*plain.GetOutlineRegion(), *tailed.GetOutlineRegion());
}

// The number of draws each builder takes from the generator decides what later draws see; the
// painters draw on from there.
TEST(BalloonOutlineTest, BuildersDrawTheirCountOfNumbers) {
  struct CCase {
    const char* shape;
    int withoutTail;
    int withTail;
  };
  constexpr CCase kCases[] = {
      {"PolyRect", 24, 24}, {"Emerald", 8, 8},     {"StrainRect", 8, 8},   {"Ice", 15, 14},
      {"Polygon", 1, 0},    {"Pentagon", 1, 0},    {"Octagon", 1, 0},      {"None", 0, 0},
      {"Ellipse", 0, 0},    {"Rectangle", 0, 0},   {"RoundRect", 0, 0},    {"AngleRect", 0, 0},
      {"PopUrchin", 0, 0},  {"HuskyUrchin", 0, 0}, {"PeakedUrchin", 0, 0}, {"Gas", 0, 0},
      {"Urchin", 0, 0},     {"Burst", 0, 0},       {"Mist", 0, 0},
  };
  for (const CCase& c : kCases) {
    for (const bool tail : {false, true}) {
      CTestOutline outline = Built(c.shape, 200, 100, tail ? 300 : kNoTail);
      CRandomMT reference(7);
      for (int i = 0; i < (tail ? c.withTail : c.withoutTail); ++i) reference.Next();
      EXPECT_EQ(outline.GetRandom().Next(), reference.Next()) << c.shape << " tail " << tail;
    }
  }
}

// "slip" of 0 or below shakes by nothing and still draws the outline and all its numbers;
// "vertex" below 1 builds no outline, so nothing (no tail either) is drawn.
TEST(BalloonOutlineTest, DegenerateParametersStaySound) {
  for (const char* shape : {"PolyRect", "Emerald", "StrainRect"}) {
    for (const int slip : {0, -3}) {
      CCommandValue value(shape);
      value.AddIntParam("slip", slip);
      CTestOutline outline(value, 200, 100);
      outline.SetTail(true, 300);
      outline.Build();
      ASSERT_TRUE(outline.GetOutlineRegion().has_value()) << shape;
      EXPECT_FALSE(outline.GetOutlineRegion()->IsEmpty()) << shape;
      CTestOutline repeat(value, 200, 100);
      repeat.SetTail(true, 300);
      repeat.Build(8);
      EXPECT_EQ(*repeat.GetOutlineRegion(), *outline.GetOutlineRegion()) << shape << " " << slip;
    }
  }
  for (const char* shape : {"Polygon", "Ice"}) {
    for (const int vertex : {0, -4}) {
      CCommandValue value(shape);
      value.AddIntParam("vertex", vertex);
      CTestOutline outline(value, 200, 100);
      outline.SetTail(true, 90);
      outline.Build();
      EXPECT_FALSE(outline.GetOutlineRegion().has_value()) << shape;
      EXPECT_FALSE(outline.GetHitRegion().has_value()) << shape;
      EXPECT_EQ(outline.GetOutlineDrawBounds(), CIntRect(0, 0, 200, 100));
    }
  }
}

// Neither a tail nor bubbles are combined into a missing outline; bubbles need a tail.
TEST(BalloonOutlineTest, TailsNeedAnOutline) {
  CTestOutline outline("Rectangle", 200, 100);
  outline.SetTail(true, 0);
  outline.SetOutlineFromPoints(nullptr, 0);
  outline.AddTail(2);
  outline.AddThoughtBubbles(100, 50);
  EXPECT_FALSE(outline.m_outlineRegion.has_value());
  outline.m_outlineRegion = CRegion();
  outline.SetTail(false, 0);
  outline.AddThoughtBubbles(100, 50);
  outline.AddTail(1);
  EXPECT_TRUE(outline.m_outlineRegion->IsEmpty());
}

// Three circles leave the anchor along the tail, the largest nearest, bending to one side.
TEST(BalloonOutlineTest, ThoughtBubblesFollowTheTail) {
  CTestOutline outline("Rectangle", 200, 100);
  outline.SetTail(true, 0);
  outline.m_outlineRegion = CRegion();
  outline.AddThoughtBubbles(100, 50);
  // Tail 0 bends toward the bottom (side -1): centres (242, 110), (228, 104), (204, 100).
  CRegion expected = CRegion::Ellipse(236, 104, 248, 116);
  expected.Unite(CRegion::Ellipse(220, 96, 236, 112));
  expected.Unite(CRegion::Ellipse(188, 84, 220, 116));
  EXPECT_EQ(*outline.m_outlineRegion, expected);

  // Only the ellipse mode adds them.
  outline.m_outlineRegion = CRegion();
  outline.AddThoughtTail(2);
  EXPECT_TRUE(outline.m_outlineRegion->IsEmpty());
  outline.AddThoughtTail(1);
  EXPECT_FALSE(outline.m_outlineRegion->IsEmpty());
}

TEST(BalloonOutlineTest, DrawBoundsFollowTheRimStyle) {
  struct CCase {
    const char* shape;
    int rim;
    CIntRect bounds;
    int kind;
  };
  // The rectangle's pixels are (18, 18) .. (182, 82) of 200 x 100.
  const CCase cases[] = {
      {"Rectangle", CBalloonOutline::kRimNone, {18, 18, 182, 82}, 1},
      {"Rectangle", CBalloonOutline::kRimVivide, {18, 18, 182, 82}, 1},
      {"Rectangle", CBalloonOutline::kRimFade, {10, 10, 190, 90}, 1},
      {"Rectangle", CBalloonOutline::kRimShadow, {18, 18, 190, 90}, 1},
      {"None", CBalloonOutline::kRimFade, {0, 0, 0, 0}, 1},
      {"PopUrchin", CBalloonOutline::kRimFade, {10, 10, 190, 90}, 2},
      {"Mist", CBalloonOutline::kRimNone, {18, 18, 182, 82}, 2},
  };
  for (const CCase& c : cases) {
    CTestOutline outline(c.shape, 200, 100);
    outline.SetRim(c.rim, 0xFFFFFFFF, 0xFF000000);
    outline.Build();
    EXPECT_EQ(outline.GetOutlineDrawBounds(), c.bounds) << c.shape << " " << c.rim;
    EXPECT_EQ(outline.GetOutlineBoundsKind(), c.kind) << c.shape;
  }
  for (int id = 1; id <= 92; ++id) {
    EXPECT_EQ(CBalloonOutline::GetBoundsKind(id), id >= 86 ? 2 : 1) << id;
  }
  // A fade rim near the picture's edge is clipped to the picture.
  CTestOutline edge("Rectangle", 200, 100);
  edge.SetTail(true, 0);
  edge.SetRim(CBalloonOutline::kRimFade, 0xFFFFFFFF, 0xFF000000);
  edge.Build();
  EXPECT_EQ(edge.GetOutlineDrawBounds(), CIntRect(10, 10, 200, 90));
}

// "None" builds an empty outline, so nothing is inside its hit region.
TEST(BalloonOutlineTest, NoneHasAnEmptyOutline) {
  const CTestOutline outline = Built("None", 200, 100, 90);
  ASSERT_TRUE(outline.GetHitRegion().has_value());
  EXPECT_TRUE(outline.GetHitRegion()->IsEmpty());
}

// A balloon without a size has no regions; a shape id out of range is a broken rule.
TEST(BalloonOutlineTest, NoSizeNoRegionsAndBadIdsAreFatal) {
  CTestOutline empty("Rectangle", 0, 100);
  empty.Build();
  EXPECT_FALSE(empty.GetOutlineRegion().has_value());
  CTestOutline unknown("Nothing", 200, 100);
  EXPECT_EQ(velmora_test::FatalReports([&] { unknown.Build(); }),
            std::vector<std::string>{"Internal Error 20817-60"});
  // Every shape of the table has its builder.
  for (int id = 1; id <= 92; ++id) EXPECT_TRUE(CBalloonOutline::HasBuilder(id)) << id;
  EXPECT_FALSE(CBalloonOutline::HasBuilder(0));
  EXPECT_FALSE(CBalloonOutline::HasBuilder(93));
}
