// The update region on the stage's grid of 8 x 8 cells over 800 x 600.

#include "decor/core/update_region.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/decor/core/decor_test_support.h"

namespace {

// One call on the region: `kAdd` goes to AddRect and `kCover` to CoverRect.
struct SOperation {
  enum EKind { kAdd, kCover } kind;
  CIntRect rect;
};

// The operations run in the order listed. Covers stand before the adds they are meant to hide,
// since a cover cuts what is added after it.
struct SCase {
  const char* name;
  std::vector<SOperation> operations;
  // The non-empty cell rectangles after Merge, with their cell index.
  std::vector<std::pair<int, CIntRect>> cells;
  // The expected IsClean after Merge. It is a separate check from `cells`: a cover of the whole
  // screen leaves no rectangle, yet the region is not clean.
  bool clean;
};

// Each case: the rectangles of one frame, then what Merge leaves in which cell.
TEST(UpdateRegion, CollectsAndMergesPerCell) {
  // A cell is 800 / 8 = 100 wide and 600 / 8 = 75 high, and its index is row * 8 + column. The
  // rectangle from (300, 200) to (340, 240) starts in column 3, row 2, cell 19, and crosses y =
  // 225 into cell 27, where the merged whole is expected. With the left band covered, cell 0 is
  // open only from x = 70, so its piece starts at 70 while the piece in cell 8 starts at 50, and
  // the two stay apart.
  const SCase kCases[] = {
      {"a clean frame presents nothing", {}, {}, true},
      {"the whole screen ends in the bottom-right cell",
       {{SOperation::kAdd, {0, 0, 800, 600}}},
       {{63, {0, 0, 800, 600}}},
       false},
      {"a rectangle over two cells merges into the right one",
       {{SOperation::kAdd, {50, 30, 150, 60}}},
       {{1, {50, 30, 150, 60}}},
       false},
      {"a cover of a cell's top band leaves its lower part open",
       {{SOperation::kCover, {0, 0, 100, 40}}, {SOperation::kAdd, {0, 0, 100, 75}}},
       {{0, {0, 40, 100, 75}}},
       false},
      {"a cover of the whole screen hides everything behind it",
       {{SOperation::kCover, {0, 0, 800, 600}}, {SOperation::kAdd, {0, 0, 800, 600}}},
       {},
       false},
      {"a cover of a cell's left band",
       {{SOperation::kCover, {0, 0, 70, 75}}, {SOperation::kAdd, {50, 50, 90, 90}}},
       {{8, {50, 75, 90, 90}}, {0, {70, 50, 90, 75}}},
       false},
      {"a rectangle over two rows merges downwards",
       {{SOperation::kAdd, {300, 200, 340, 240}}},
       {{27, {300, 200, 340, 240}}},
       false},
      {"rectangles far off screen touch no cell",
       {{SOperation::kAdd, {INT_MAX - 10, 0, INT_MAX, 10}},
        {SOperation::kAdd, {INT_MIN, INT_MIN, INT_MIN + 5, 0}},
        {SOperation::kCover, {-2000000000, -2000000000, 2000000000, 2000000000}}},
       {},
       false},
      {"an empty rectangle changes nothing", {{SOperation::kAdd, {10, 10, 10, 20}}}, {}, true},
  };
  for (const SCase& c : kCases) {
    CUpdateRegion region;
    region.Init(8, 8, 800, 600);
    // The cell indices in the table hold only for this grid, so a wrong count ends the test here.
    ASSERT_EQ(region.GetCellCount(), 64);
    for (const SOperation& op : c.operations) {
      if (op.kind == SOperation::kAdd) {
        region.AddRect(op.rect);
      } else {
        region.CoverRect(op.rect);
      }
    }
    region.Merge();
    std::vector<std::pair<int, CIntRect>> cells;
    for (int i = 0; i < region.GetCellCount(); ++i) {
      CIntRect r;
      region.GetCellRect(i, r);
      if (!r.IsEmpty()) cells.emplace_back(i, r);
    }
    // Vectors compare in order and the table may list cell 8 before cell 0, so both sides are
    // sorted by index.
    std::sort(cells.begin(), cells.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    auto expected = c.cells;
    std::sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_EQ(cells, expected) << c.name;
    EXPECT_EQ(region.IsClean(), c.clean) << c.name;
  }
}

// The whole screen makes every cell full, so nothing more is needed; a cover of everything
// does the same through covered cells; BeginFrame starts over, and a clean region stays as it
// is.
TEST(UpdateRegion, KnowsWhenNothingMoreIsNeeded) {
  CUpdateRegion region;
  region.Init(8, 8, 800, 600);
  EXPECT_FALSE(region.NeedsNothingMore());
  region.AddRect({0, 0, 800, 600});
  EXPECT_EQ(region.GetFullCells(), 64);
  EXPECT_TRUE(region.NeedsNothingMore());
  region.BeginFrame();
  EXPECT_TRUE(region.IsClean());
  EXPECT_FALSE(region.NeedsNothingMore());
  // The edge x = 400 falls between columns 3 and 4, so each half holds 4 * 8 = 32 whole cells, and
  // only covered and full cells together reach 64.
  region.CoverRect({0, 0, 400, 600});
  region.AddRect({400, 0, 800, 600});
  EXPECT_EQ(region.GetCoveredCells(), 32);
  EXPECT_EQ(region.GetFullCells(), 32);
  EXPECT_TRUE(region.NeedsNothingMore());

  region.SetAllDirty();
  std::vector<CIntRect> rects;
  region.GetDirtyRects(rects);
  EXPECT_EQ(rects.size(), 64u);
  // The second call meets a region that is already clean.
  region.BeginFrame();
  region.BeginFrame();
  // Emptied here so that the 64 earlier rectangles cannot be taken for new ones.
  rects.clear();
  region.GetDirtyRects(rects);
  EXPECT_TRUE(rects.empty());
  // Cell 9 is column 1, row 1, inside the half covered earlier; its open area is the whole cell
  // again.
  EXPECT_EQ(region.GetCellOpenArea(9), CIntRect(100, 75, 200, 150));
}

}  // namespace
