// The golden contact sheet of the balloon shapes: every shape this engine draws, one row each,
// in every rim style (None, Vivide, Fade, Shadow), 160 x 120 pixels with tail 300 and seed 7,
// over a grey ground so that soft rims and translucent bodies show.

#include <gtest/gtest.h>

#include <string>

#include "raster/blit_kernels.h"
#include "raster/surface.h"
#include "tests/support/golden_pictures.h"
#include "text/balloon/balloon_outline.h"
#include "text/balloon/balloon_tables.h"

namespace {

constexpr int kCellWidth = 160;
constexpr int kCellHeight = 120;
constexpr const char* kShapes[] = {
    "None",         "Ellipse",  "Rectangle", "RoundRect", "Polygon",    "Pentagon",  "Octagon",
    "Ice",          "PolyRect", "Emerald",   "AngleRect", "StrainRect", "PopUrchin", "HuskyUrchin",
    "PeakedUrchin", "Gas",      "Urchin",    "Burst",     "Mist"};
constexpr int kShapeCount = static_cast<int>(std::size(kShapes));
constexpr int kRims[] = {CBalloonOutline::kRimNone, CBalloonOutline::kRimVivide,
                         CBalloonOutline::kRimFade, CBalloonOutline::kRimShadow};
constexpr const char* kRimNames[] = {"None", "Vivide", "Fade", "Shadow"};

class CSheetBalloon : public CBalloonOutline {
 public:
  CSheetBalloon(const char* shape, int rim) {
    SetShape(CCommandValue(shape));
    SetShapeId(CBalloonShapeTable::FindId(shape));
    SetOutlineSize(kCellWidth, kCellHeight);
    SetTail(true, 300);
    SetRim(rim, 0xF5FFFFFF, 0xFF000000);
    GetRandom().Seed(7);
    BuildOutline();
    GetPicture().Create(kCellWidth, kCellHeight);
    GetPicture().SetHasAlpha(true);
    Paint();
  }
};

}  // namespace

TEST(BalloonSheetTest, EveryShapeInEveryRimStyle) {
  CSurface sheet;
  ASSERT_EQ(sheet.CreateFilled(4 * kCellWidth, kShapeCount * kCellHeight, 0xFF7890A8u), 0);
  for (int row = 0; row < kShapeCount; ++row) {
    for (int column = 0; column < 4; ++column) {
      CSheetBalloon balloon(kShapes[row], kRims[column]);
      BlitNormalAlpha(sheet, column * kCellWidth, row * kCellHeight, balloon.GetPicture(), nullptr,
                      nullptr);
    }
  }
  const auto cellOf = [](int x, int y) {
    return std::string(kShapes[y / kCellHeight]) + ", rim " + kRimNames[x / kCellWidth];
  };
  EXPECT_EQ(velmora_test::CompareWithGolden(sheet, "text/goldens/balloon_sheet.png", cellOf), "");
}
