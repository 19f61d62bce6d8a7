// The line decor: the pieces each shape draws through its points, what hidden children count
// for, the drawing colour's alpha, the curves' end points, its bounds and its colour action.

#include <gtest/gtest.h>

#include <vector>

#include "decor/library/line.h"
#include "raster/curve_drawing.h"
#include "raster/surface.h"
#include "tests/decor/library/group_test_support.h"

using decor_test::AddShown;
using group_test::kBlack;
using group_test::kWhite;

namespace {

CLine* MakeLine(CDecor& parent, int shape, int connect, std::uint32_t colour = kBlack) {
  return AddShown(parent, "line", new CLine(0, 0, 0, shape, connect, colour, false, 1));
}

// A shown point node at (x, y), ordered by the key.
CNode* AddPoint(CDecor& line, int key, double x, double y) {
  CNode* point = AddShown(line, "p" + std::to_string(key), new CNode(0, 0, key));
  point->SetPosition(x, y);
  return point;
}

}  // namespace

// Which points each shape joins: the counts the shapes promise and their closing pieces.
TEST(LineTest, PiecesOfEachShape) {
  using Pieces = std::vector<SLinePiece>;
  struct SCase {
    int shape, connect, points;
    Pieces pieces;
  };
  const SCase kCases[] = {
      {kLineShapePoint, kLineConnectNormal, 3, {{1, {0}}, {1, {1}}, {1, {2}}}},
      {kLineShapeLinear, kLineConnectNormal, 3, {{2, {0, 1}}, {2, {1, 2}}}},
      {kLineShapeLinear, kLineConnectBreak, 5, {{2, {0, 1}}, {2, {2, 3}}}},
      {kLineShapeLinear, kLineConnectLoop, 3, {{2, {0, 1}}, {2, {1, 2}}, {2, {2, 0}}}},
      {kLineShapeLinear, kLineConnectLoop, 1, {}},
      {kLineShapeHermite, kLineConnectNormal, 3, {}},
      {kLineShapeHermite, kLineConnectNormal, 6, {{4, {0, 1, 2, 3}}, {4, {2, 3, 4, 5}}}},
      {kLineShapeHermite, kLineConnectLoop, 2, {{4, {0, 1, 0, 1}}}},
      {kLineShapeHermite, kLineConnectLoop, 1, {}},
      {kLineShapeHermite, kLineConnectLoop, 5, {{4, {0, 1, 2, 3}}, {4, {2, 3, 0, 1}}}},
      {kLineShapeHermite, kLineConnectBreak, 9, {{4, {0, 1, 2, 3}}, {4, {4, 5, 6, 7}}}},
      {kLineShapeBezier, kLineConnectNormal, 7, {{4, {0, 1, 2, 3}}, {4, {3, 4, 5, 6}}}},
      {kLineShapeBezier, kLineConnectNormal, 3, {}},
      {kLineShapeBezier, kLineConnectLoop, 3, {{4, {0, 1, 2, 0}}}},
      {kLineShapeBezier, kLineConnectLoop, 6, {{4, {0, 1, 2, 3}}, {4, {3, 4, 5, 0}}}},
      {kLineShapeBezier, kLineConnectBreak, 7, {{4, {0, 1, 2, 3}}}},
      {kLineShapeBSpline,
       kLineConnectNormal,
       4,
       {{4, {0, 0, 0, 1}},
        {4, {0, 0, 1, 2}},
        {4, {0, 1, 2, 3}},
        {4, {1, 2, 3, 3}},
        {4, {2, 3, 3, 3}}}},
      {kLineShapeBSpline,
       kLineConnectLoop,
       3,
       {{4, {0, 1, 2, 0}}, {4, {1, 2, 0, 1}}, {4, {2, 0, 1, 2}}}},
      {kLineShapeBSpline,
       kLineConnectBreak,
       5,
       {{4, {0, 0, 0, 1}},
        {4, {0, 0, 1, 2}},
        {4, {0, 1, 2, 3}},
        {4, {1, 2, 3, 3}},
        {4, {2, 3, 3, 3}},
        {4, {4, 4, 4, 4}},
        {4, {4, 4, 4, 4}}}},
  };
  for (const SCase& c : kCases) {
    EXPECT_EQ(BuildLinePieces(c.shape, c.connect, c.points), c.pieces)
        << "shape " << c.shape << " connect " << c.connect << " points " << c.points;
  }
}

// Hidden children are no points: the line joins the shown ones around them. They still count
// for the bounds, which are every position widened by a pixel.
TEST(LineTest, HiddenChildrenCountForBoundsOnly) {
  CNode root(0, 0, 0);
  root.Start();
  root.Appear();
  CLine* line = MakeLine(root, kLineShapeLinear, kLineConnectNormal);
  AddPoint(*line, 0, 2, 5);
  AddPoint(*line, 1, 10, 50)->SetVisible(false, false);
  AddPoint(*line, 2, 20, 5);
  CSurface target;
  target.CreateFilled(30, 60, kWhite);
  root.Draw(target, CTransform2D(), nullptr);
  EXPECT_EQ(target.GetPixel(10, 5) & 0x00FFFFFFu, 0u);
  EXPECT_EQ(target.GetPixel(10, 40), kWhite);
  CIntRect bounds;
  line->GetDrawBounds(bounds);
  EXPECT_EQ(bounds, CIntRect(1, 4, 21, 51));
  int width = 0, height = 0;
  line->GetSize(width, height);
  EXPECT_EQ(width, 20);
  EXPECT_EQ(height, 47);

  CLine* hermite = AddShown(
      root, "hermite", new CLine(0, 0, 0, kLineShapeHermite, kLineConnectNormal, kBlack, false, 1));
  hermite->GetDrawBounds(bounds);
  EXPECT_TRUE(bounds.IsEmpty());
  AddPoint(*hermite, 0, 1, 1);
  hermite->GetDrawBounds(bounds);
  EXPECT_EQ(bounds, CIntRect(-32768, -32768, 32768, 32768));
}

// The drawing colour's alpha is the colour's times the opacity: 128 at 0.5 draws 64.
TEST(LineTest, AlphaTimesOpacity) {
  CNode root(0, 0, 0);
  root.Start();
  root.Appear();
  CLine* line = MakeLine(root, kLineShapePoint, kLineConnectNormal, 0x80000000u);
  line->SetOpacity(0.5);
  AddPoint(*line, 0, 3, 3);
  CSurface drawn, expected;
  drawn.CreateFilled(8, 8, kWhite);
  expected.CreateFilled(8, 8, kWhite);
  root.Draw(drawn, CTransform2D(), nullptr);
  DrawPixel(expected, 3, 3, 0x40000000u, nullptr, 1);
  EXPECT_EQ(drawn.GetPixel(3, 3), expected.GetPixel(3, 3));
  EXPECT_NE(drawn.GetPixel(3, 3), kWhite);
}

// A clamped B-spline starts at the first point and ends at the last.
TEST(LineTest, BSplineThroughItsEnds) {
  CNode root(0, 0, 0);
  root.Start();
  root.Appear();
  CLine* line = MakeLine(root, kLineShapeBSpline, kLineConnectNormal);
  AddPoint(*line, 0, 5, 5);
  AddPoint(*line, 1, 30, 40);
  AddPoint(*line, 2, 60, 0);
  AddPoint(*line, 3, 90, 35);
  CSurface target;
  target.CreateFilled(100, 50, kWhite);
  root.Draw(target, CTransform2D(), nullptr);
  EXPECT_EQ(target.GetPixel(5, 5) & 0x00FFFFFFu, 0u);
  EXPECT_EQ(target.GetPixel(90, 35) & 0x00FFFFFFu, 0u);
}

// A moved point redraws the whole line; a colour action begins without a first step and counts
// in the Effect channel.
TEST(LineTest, RedrawAndColourAction) {
  CNode root(0, 0, 0);
  root.Start();
  root.Appear();
  CLine* line = MakeLine(root, kLineShapeLinear, kLineConnectNormal);
  CNode* point = AddPoint(*line, 0, 1, 1);
  root.EndFrame();
  root.PropagateTransform(CTransform2D());
  EXPECT_FALSE(line->IsDirty());
  point->SetPosition(4, 4);
  root.PropagateTransform(CTransform2D());
  EXPECT_TRUE(line->IsDirty());

  decor_test::CallLog log;
  decor_test::CFakeAction tween(log, "color", kCategoryColor, 50);
  line->RunAction(tween);
  EXPECT_EQ(log, (decor_test::CallLog{"color begin"}));
  EXPECT_TRUE(line->IsActionRunning(kChannelEffect));
  EXPECT_EQ(line->GetRestActionTime(kChannelAll), 50u);
  line->TickContent(50);
  EXPECT_FALSE(line->IsActionRunning(kChannelAll));
  EXPECT_EQ(log.back(), "color delete");
}
