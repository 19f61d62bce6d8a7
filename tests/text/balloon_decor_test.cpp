// The balloon decor: its size from its text and shape, the padding, fixed sizes, seeds, the
// text child it lays out once, its hit tests, and CreateBalloon's keywords, refusals and the
// text's origin; balloons built by packed scripts run on a stage.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "decor/core/decor_kind.h"
#include "foundation/file_path.h"
#include "foundation/math2d.h"
#include "foundation/system_probe.h"
#include "platform/headless/headless_platform.h"
#include "raster/surface.h"
#include "tests/fatal_reports.h"
#include "tests/text/text_fixture.h"
#include "text/balloon/balloon.h"

using text_fixture::WriteSystemPack;

namespace {

CBalloon MakeBalloon(const std::string& shape, int width = 0, int height = 0, bool hasSeed = true,
                     int seed = 7, const std::string& text = "A") {
  return CBalloon(0, 0, 0, width, height, CCommandValue(shape), false, 0, text,
                  CBalloonOutline::kRimFade, 0xF5FFFFFF, 0xFF000000, 1, 0, kBalloonTextAfter,
                  hasSeed, seed);
}

class BalloonDecorTest : public text_fixture::CTextTest {
 protected:
  void TearDown() override {
    CBalloonPaddingTable::Clear();
    SetTimeStampSource(nullptr);
    CTextTest::TearDown();
  }
};

}  // namespace

// Auto-sized around a 100 x 20 text: "Rectangle" adds 32 and the tail's room (2 x 26) on each
// axis, "Ellipse" takes the text's diagonal share (x 1.41421356) first.
TEST_F(BalloonDecorTest, SizeFollowsTheTextAndTheShape) {
  struct CCase {
    const char* shape;
    bool autoWidth, autoHeight;
    int width, height;  // requested
    CBalloonPadding padding;
    int expectedWidth, expectedHeight, textX, textY;
  };
  const CCase cases[] = {
      {"Rectangle", true, true, 0, 0, {}, 184, 104, 42, 42},
      {"Ellipse", true, true, 0, 0, {}, 192, 80, 46, 30},
      {"None", true, true, 0, 0, {}, 100, 20, 0, 0},
      {"Star", true, true, 0, 0, {}, 282, 170, 91, 75},
      {"Punch", true, true, 0, 0, {}, 226, 114, 63, 47},
      // A fixed width centres the text at 150 - tw / 2; the height still follows the text.
      {"Rectangle", false, true, 300, 0, {}, 300, 104, 100, 42},
      {"Rectangle", false, false, 301, 51, {}, 301, 51, 100, 15},
      {"Rectangle", true, true, 0, 0, {10, 20, 10, 20}, 204, 144, 52, 62},
      {"Rectangle", true, true, 0, 0, {1, 3, 2, 4}, 187, 111, 43, 45},
  };
  for (const CCase& c : cases) {
    CBalloon balloon = MakeBalloon(c.shape, c.width, c.height);
    balloon.SetAutoSize(c.autoWidth, c.autoHeight);
    balloon.SetPadding(c.padding.left, c.padding.top, c.padding.right, c.padding.bottom);
    balloon.SetShapeId(CBalloonShapeTable::FindId(c.shape));
    int x = -1;
    int y = -1;
    balloon.FitSizeToText(100, 20, x, y);
    int width = 0;
    int height = 0;
    balloon.GetSize(width, height);
    EXPECT_EQ(width, c.expectedWidth) << c.shape;
    EXPECT_EQ(height, c.expectedHeight) << c.shape;
    EXPECT_EQ(x, c.textX) << c.shape;
    EXPECT_EQ(y, c.textY) << c.shape;
  }
}

// The padding file's entry of a shape adds to its margins.
TEST_F(BalloonDecorTest, PaddingFileWidensTheMargins) {
  WriteSystemPack({{"BalloonPadding.def", "\"Rect*\", 4, 4, 2, 2"}});
  CBalloonPaddingTable::Load(CFilePath("System\\BalloonPadding.def"));
  CBalloon balloon = MakeBalloon("Rectangle");
  balloon.SetAutoSize(true, true);
  balloon.SetShapeId(CBalloonShapeTable::FindId("Rectangle"));
  int x = 0;
  int y = 0;
  balloon.FitSizeToText(100, 20, x, y);
  int width = 0;
  int height = 0;
  balloon.GetSize(width, height);
  EXPECT_EQ(width, 192);
  EXPECT_EQ(height, 108);
  EXPECT_EQ(x, 46);
  EXPECT_EQ(y, 44);
}

// Paddings near the int limit, from the script or the padding file, make a balloon too large
// for any picture: the "Graphic Error" of a too large size, never a sum that wraps.
TEST_F(BalloonDecorTest, PaddingNearTheIntLimitIsTooLarge) {
  for (const bool fromFile : {false, true}) {
    CBalloonPaddingTable::Clear();
    if (fromFile) {
      WriteSystemPack(
          {{"BalloonPadding.def", "\"Rect*\", 2147483647, 2147483647, 2147483647, 2147483647"}});
      CBalloonPaddingTable::Load(CFilePath("System\\BalloonPadding.def"));
    }
    CBalloon balloon = MakeBalloon("Rectangle");
    balloon.SetAutoSize(true, true);
    if (!fromFile) balloon.SetPadding(INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    EXPECT_EQ(velmora_test::FatalReports([&] { balloon.Prepare(); }),
              std::vector<std::string>{"Graphic Error 20815-312"})
        << fromFile;
    int width = 0;
    int height = 0;
    balloon.GetSize(width, height);
    EXPECT_GT(width, kMaxSurfaceSide) << fromFile;
    EXPECT_GT(height, kMaxSurfaceSide) << fromFile;
  }
}

TEST_F(BalloonDecorTest, PaddingClassesAndBrokenIds) {
  struct CCase {
    int id;
    int paddingClass;
  };
  constexpr CCase kCases[] = {{1, 1},  {2, 3},  {7, 2},  {9, 2},  {16, 2}, {15, 3}, {51, 4},
                              {53, 5}, {54, 3}, {85, 2}, {86, 3}, {87, 4}, {91, 4}, {92, 3}};
  for (const CCase& c : kCases) EXPECT_EQ(CBalloon::GetPaddingClass(c.id), c.paddingClass) << c.id;
  for (const int id : {0, 93}) {
    EXPECT_EQ(velmora_test::FatalReports([&] { CBalloon::GetPaddingClass(id); }),
              std::vector<std::string>{"Internal Error 20815-230"})
        << id;
  }
  EXPECT_EQ(velmora_test::FatalReports([] { MakeBalloon("Rectangle", -1, 10); }),
            std::vector<std::string>{"Internal Error 20815-118"});
}

// Without a seed each layout takes one from the time-stamp counter (mod 1000), so clones draw
// their own outlines; a fixed seed repeats. A second layout keeps the one text child.
TEST_F(BalloonDecorTest, SeedsAndRepeatedLayout) {
  unsigned reading = 1234;
  SetTimeStampSource([&reading] { return reading += 1001; });
  CBalloon prototype = MakeBalloon("PolyRect", 0, 0, false);
  prototype.SetAutoSize(true, true);
  std::unique_ptr<CDecor> first(prototype.Clone());
  std::unique_ptr<CDecor> second(prototype.Clone());
  auto& a = static_cast<CBalloon&>(*first);
  auto& b = static_cast<CBalloon&>(*second);
  a.Prepare();
  b.Prepare();
  EXPECT_EQ(a.GetSeed(), 235);
  EXPECT_EQ(b.GetSeed(), 236);
  EXPECT_NE(*a.GetOutlineRegion(), *b.GetOutlineRegion());

  CBalloon fixed = MakeBalloon("PolyRect", 0, 0, true, 7);
  fixed.SetAutoSize(true, true);
  std::unique_ptr<CDecor> c(fixed.Clone());
  std::unique_ptr<CDecor> d(fixed.Clone());
  c->Prepare();
  d->Prepare();
  EXPECT_EQ(*static_cast<CBalloon&>(*c).GetOutlineRegion(),
            *static_cast<CBalloon&>(*d).GetOutlineRegion());
  // Laid out again, the balloon keeps its single text child.
  static_cast<CBalloon&>(*c).Layout();
  EXPECT_EQ(c->GetChildren().size(), 1u);
  EXPECT_NE(static_cast<CBalloon&>(*c).FindTextChild(), nullptr);
}

// Hits follow the outline in "Detail"; "None" never hits there, and by its rectangle in "Rect".
TEST_F(BalloonDecorTest, HitsFollowTheRegion) {
  for (const char* shape : {"Ellipse", "None"}) {
    CBalloon balloon = MakeBalloon(shape, 200, 100);
    balloon.Prepare();
    balloon.SetVisible(true, false);
    balloon.UpdateEffectiveVisibility(true);
    const CTransform2D identity;
    const bool isNone = std::string(shape) == "None";
    balloon.SetHitMode(kHitDetail);
    EXPECT_EQ(balloon.HitTestSelf(100, 50, identity, false), !isNone) << shape;
    EXPECT_FALSE(balloon.HitTestSelf(2, 2, identity, false)) << shape;
    balloon.SetHitMode(kHitRect);
    EXPECT_TRUE(balloon.HitTestSelf(2, 2, identity, false)) << shape;
    EXPECT_FALSE(balloon.HitTestSelf(200, 2, identity, false)) << shape;
    balloon.SetHitMode(kHitNone);
    EXPECT_FALSE(balloon.HitTestSelf(100, 50, identity, false)) << shape;
    EXPECT_EQ(balloon.HitTestSelf(100, 50, identity, true), !isNone) << shape;
  }
}
