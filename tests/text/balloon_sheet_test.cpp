// The golden contact sheets of the balloon shapes: every shape this engine draws, in the order
// of their ids, one row each, in every rim style (None, Vivide, Fade, Shadow), 160 x 120 pixels
// with tail 300 and seed 7, over a grey ground so that soft rims and translucent bodies show.
// Each sheet holds a quarter of the ids, so that each test stays short.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster/blit_kernels.h"
#include "raster/surface.h"
#include "tests/support/golden_pictures.h"
#include "text/balloon/balloon_outline.h"
#include "text/balloon/balloon_tables.h"

namespace balloon_sheet_test {

constexpr int kCellWidth = 160;
constexpr int kCellHeight = 120;
constexpr int kRims[] = {CBalloonOutline::kRimNone, CBalloonOutline::kRimVivide,
                         CBalloonOutline::kRimFade, CBalloonOutline::kRimShadow};
constexpr const char* kRimNames[] = {"None", "Vivide", "Fade", "Shadow"};
constexpr int kIdsPerSheet = 23;

class CSheetBalloon : public CBalloonOutline {
 public:
  CSheetBalloon(const std::string& shape, int rim) {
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

// The names of the ids first .. last that this build draws, in the order of the ids.
std::vector<std::string> DrawnShapes(int first, int last) {
  std::vector<std::string> names;
  for (int id = first; id <= last; ++id) {
    if (CBalloonOutline::HasBuilder(id)) names.push_back(CBalloonShapeTable::FindName(id));
  }
  return names;
}

// The sheet of the ids in sheet number `sheet` (1 to 4) against its golden.
std::string CompareSheet(int sheet) {
  const std::vector<std::string> shapes =
      DrawnShapes((sheet - 1) * kIdsPerSheet + 1, sheet * kIdsPerSheet);
  if (shapes.empty()) return "";
  CSurface picture;
  const int rows = static_cast<int>(shapes.size());
  if (picture.CreateFilled(4 * kCellWidth, rows * kCellHeight, 0xFF7890A8u) != 0) {
    return "cannot create the sheet";
  }
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < 4; ++column) {
      CSheetBalloon balloon(shapes[static_cast<size_t>(row)], kRims[column]);
      BlitNormalAlpha(picture, column * kCellWidth, row * kCellHeight, balloon.GetPicture(),
                      nullptr, nullptr);
    }
  }
  const auto cellOf = [&shapes](int x, int y) {
    return shapes[static_cast<size_t>(y / kCellHeight)] + ", rim " + kRimNames[x / kCellWidth];
  };
  return velmora_test::CompareWithGolden(
      picture, "text/goldens/balloon_sheet_" + std::to_string(sheet) + ".png", cellOf);
}

TEST(BalloonSheetTest, Ids1To23) { EXPECT_EQ(CompareSheet(1), ""); }
TEST(BalloonSheetTest, Ids24To46) { EXPECT_EQ(CompareSheet(2), ""); }
TEST(BalloonSheetTest, Ids47To69) { EXPECT_EQ(CompareSheet(3), ""); }
TEST(BalloonSheetTest, Ids70To92) { EXPECT_EQ(CompareSheet(4), ""); }

}  // namespace balloon_sheet_test
