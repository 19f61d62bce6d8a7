// Tests of the warp grid, the three warp effects' grids, recolouring and mask compositing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "effects_test_support.h"
#include "raster/surface.h"
#include "raster/warp_effects.h"
#include "raster/warp_grid.h"
#include "raster/warp_grid_paint.h"

using effect_tests::MakeFilled;
using effect_tests::MakePositionPicture;
using effect_tests::PositionCode;

namespace {

using effect_tests::kUntouched;

// A grid mapping grid point (i, j) to source position (scale x 8i, scale x 8j).
void FillLinearGrid(CWarpGrid& grid, float scale) {
  for (int j = 0; j < CWarpGrid::kRows; ++j)
    for (int i = 0; i < CWarpGrid::kColumns; ++i)
      SetWarpPoint(grid, i, j, scale * 8 * i, scale * 8 * j, 1.0f);
}

int CountTouched(const CSurface& s) {
  int n = 0;
  for (int y = 0; y < s.GetHeight(); ++y)
    for (int x = 0; x < s.GetWidth(); ++x) n += s.GetRow(y)[x] != kUntouched ? 1 : 0;
  return n;
}

std::size_t Index(int i, int j) { return static_cast<std::size_t>(i + CWarpGrid::kColumns * j); }

}  // namespace

// SetWarpPoint ignores points off the grid, wraps positions every 256 pixels and clamps levels.
TEST(WarpGrid, SetWarpPoint) {
  CWarpGrid grid{};
  SetWarpPoint(grid, 101, 0, 1, 1, 1);
  SetWarpPoint(grid, 0, -1, 1, 1, 1);
  SetWarpPoint(grid, 0, 76, 1, 1, 1);
  for (std::size_t k = 0; k < CWarpGrid::kPoints; ++k) ASSERT_EQ(grid.column[k], 0);
  SetWarpPoint(grid, 3, 2, 300.5f, -1.0f, 0.1f);
  EXPECT_EQ(grid.column[Index(3, 2)], static_cast<std::int32_t>(44.5 * 16777216));
  EXPECT_EQ(static_cast<std::uint32_t>(grid.row[Index(3, 2)]), 0xFF000000u);  // -1 wraps to 255
  EXPECT_EQ(grid.level[Index(3, 2)], 80);
  SetWarpPoint(grid, 3, 2, 0, 0, 1e6f);
  EXPECT_EQ(grid.level[Index(3, 2)], 58000);
  SetWarpPoint(grid, 3, 2, 1e30f, std::nanf(""), std::nanf(""));
  EXPECT_EQ(grid.column[Index(3, 2)], 0);
  EXPECT_EQ(grid.row[Index(3, 2)], 0);
  EXPECT_EQ(grid.level[Index(3, 2)], 58000);
}

// A linear grid copies (or scales) the source; the area is counted in whole 8-pixel cells.
TEST(WarpGrid, RendersWholeCellsThroughTheGrid) {
  CSurface src;
  MakePositionPicture(src, 256, 256);
  CWarpGrid grid{};
  FillLinearGrid(grid, 1.0f);
  CSurface dst;
  MakeFilled(dst, 40, 40, kUntouched);
  grid.RenderWarpGrid(dst, 0, 0, 7, 40, src, nullptr);
  EXPECT_EQ(CountTouched(dst), 0);
  grid.RenderWarpGrid(dst, 0, 0, 15, 17, src, nullptr);
  EXPECT_EQ(CountTouched(dst), 8 * 16);
  MakeFilled(dst, 40, 40, kUntouched);
  grid.RenderWarpGrid(dst, 4, 2, 32, 32, src, nullptr);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(dst.GetRow(y + 2)[x + 4] & 0xFFFFFF, PositionCode(x, y));
  // Half scale: every source position is half the offset inside the area.
  FillLinearGrid(grid, 0.5f);
  grid.RenderWarpGrid(dst, 0, 0, 32, 32, src, nullptr);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(dst.GetRow(y)[x] & 0xFFFFFF, PositionCode(x / 2, y / 2));
}

// Only pixels whose interpolated level is below the limit are written.
TEST(WarpGrid, DepthLimit) {
  CSurface src;
  MakePositionPicture(src, 256, 256);
  CWarpGrid grid{};
  FillLinearGrid(grid, 1.0f);
  for (int j = 0; j < CWarpGrid::kRows; ++j)
    for (int i = 0; i < CWarpGrid::kColumns; ++i) grid.level[Index(i, j)] = i < 2 ? 1000 : 30000;
  CSurface dst;
  MakeFilled(dst, 32, 8, kUntouched);
  grid.RenderWarpGridWithDepth(dst, 0, 0, 32, 8, 20000, src, nullptr);
  // Cell 0 is at 1000 throughout; cell 1 rises from 1000 to 30000 across its 8 columns.
  for (int x = 0; x < 32; ++x) {
    const int level = x < 8 ? 1000 : (x < 16 ? 1000 + (x - 8) * ((30000 - 1000) >> 3) : 30000);
    EXPECT_EQ(dst.GetRow(3)[x] != kUntouched, level < 20000) << x;
  }
}

// The renderer stays inside the destination and the source whatever the area, the clip or the
// grid hold.
TEST(WarpGrid, NeverLeavesItsPictures) {
  CSurface src;
  MakePositionPicture(src, 20, 20);  // narrower than the 256 pixels a position can reach
  CWarpGrid grid{};
  FillLinearGrid(grid, 1.0f);
  CSurface dst;
  MakeFilled(dst, 30, 25, kUntouched);
  const CIntRect wideClip(-50, -50, 500, 500);
  grid.RenderWarpGrid(dst, -12, -9, 2000, 2000, src, nullptr);
  grid.RenderWarpGrid(dst, -12, -9, 2000, 2000, src, &wideClip);
  grid.RenderWarpGridWithDepth(dst, 5, 5, 800, 600, 20000, src, &wideClip);
  // Source pixels exist only for positions below 20: the pixels beyond stay untouched.
  EXPECT_EQ(dst.GetRow(0)[0] & 0xFFFFFF, PositionCode(12, 9));
  EXPECT_EQ(dst.GetRow(24)[29], kUntouched);
  const CIntRect clip(10, 10, 14, 12);
  MakeFilled(dst, 30, 25, kUntouched);
  grid.RenderWarpGrid(dst, 0, 0, 800, 600, src, &clip);
  EXPECT_EQ(CountTouched(dst), 8);
}

// The numbers of the three grids.
TEST(WarpEffects, GridGeometry) {
  CWarpGrid grid{};
  // Plane at angles 0: every point with Y <= 0 lies behind the eye.
  FillPlaneGrid(grid, 800, 600, 0, 0, 0, 0);
  for (int j = 0; j <= 37; ++j) {
    ASSERT_EQ(grid.level[Index(10, j)], 58000) << j;
    ASSERT_EQ(grid.column[Index(10, j)], 0);
  }
  EXPECT_LT(grid.level[Index(50, 60)], 20000);
  // Cylinder at angles 0, X = 0 (i = 50 of an 800-wide area): T = 64 below the middle, -64 at
  // and above it; u = 4T wrapped.
  FillCylinderGrid(grid, 800, 600, 0, 0, 0, 0);
  EXPECT_EQ(static_cast<std::uint32_t>(grid.column[Index(50, 40)]), 0u);  // 4 x 64 = 256 wraps to 0
  EXPECT_EQ(static_cast<std::uint32_t>(grid.column[Index(50, 37)]), 0u);  // 4 x -64 = -256
  // Offsets scroll the picture.
  CWarpGrid scrolled{};
  FillCylinderGrid(scrolled, 800, 600, 0, 0, 3, 5);
  EXPECT_EQ(static_cast<std::uint32_t>(scrolled.column[Index(50, 40)]), 3u << 24);
  EXPECT_EQ(static_cast<std::uint32_t>(scrolled.row[Index(20, 10)] - grid.row[Index(20, 10)]),
            5u << 24);
  // Sphere: the centre point looks straight ahead (Mu = 0, Ov = 10000 at angles 0).
  FillSphereGrid(grid, 800, 600, 0, 0, 0, 0);
  EXPECT_EQ(grid.column[Index(50, 37)], 0);
  EXPECT_EQ(static_cast<std::uint32_t>(grid.row[Index(50, 37)]),
            static_cast<std::uint32_t>(200u << 24));
  EXPECT_EQ(grid.level[Index(50, 37)], 5120);  // 0.0000002 x 10000^2 x 256
}

// Recolouring.
TEST(WarpPaint, Recolour) {
  struct SCase {
    std::uint32_t pixel;
    std::uint32_t colour;
    std::uint32_t expected;
  };
  constexpr SCase kCases[] = {
      {0xFF123456u, 0x80FF0000u, 0x80FF0000u},
      {0x40123456u, 0x80FF0000u, 0x20FF0000u},  // (64 x 128) / 255 = 32
      {0x40123456u, 0xFF00FF00u, 0x4000FF00u},
      {0x40123456u, 0x00ABCDEFu, 0x00ABCDEFu},
  };
  for (const SCase& c : kCases) {
    CSurface image;
    MakeFilled(image, 2, 1, c.pixel);
    RecolorImage(image, c.colour);
    EXPECT_EQ(image.GetRow(0)[1], c.expected);
  }
  CSurface image;
  MakeFilled(image, 1, 1, 0x7F123456u);
  ExtractAlphaMask(image);
  EXPECT_EQ(image.GetRow(0)[0], 0x7Fu);
  struct SColorize {
    std::uint32_t v;
    unsigned gain;
    std::uint32_t colour;
    std::uint32_t alpha;
  };
  constexpr SColorize kColorize[] = {{191, 1, 0xFF102030u, 191},
                                     {192, 1, 0xFF102030u, 192},
                                     {255, 1, 0xFF102030u, 192},
                                     {100, 3, 0x80102030u, 150},
                                     {20, 3, 0xFF102030u, 60}};
  for (const SColorize& c : kColorize) {
    MakeFilled(image, 1, 1, c.v);
    ColorizeMask(image, c.gain, c.colour);
    EXPECT_EQ(image.GetRow(0)[0], (c.alpha << 24) | 0x102030u) << c.v;
  }
}

// Mask compositing over, behind and from double-size masks.
TEST(WarpPaint, MaskCompositing) {
  struct SCase {
    std::uint32_t pixel;
    std::uint32_t coverage;
    std::uint32_t over;
    std::uint32_t behind;
  };
  constexpr SCase kCases[] = {
      {0x80123456u, 255, 0xFFA0B0C0u, 0xFE58718Au},  // behind: c = 126, g = 254
      {0x80123456u, 0, 0x80123456u, 0x80123456u},
      {0xFF123456u, 200, 0xFF8195A9u, 0xFF123456u},  // opaque: behind changes nothing
      {0x00000000u, 255, 0xFFA0B0C0u, 0xFEA0B0C0u},  // behind: alpha (255 x 255) >> 8
  };
  for (const SCase& c : kCases) {
    CSurface dst, mask;
    MakeFilled(dst, 1, 1, c.pixel);
    MakeFilled(mask, 1, 1, c.coverage);
    PaintMaskOver(dst, mask, 0xFFA0B0C0u);
    EXPECT_EQ(dst.GetRow(0)[0], c.over) << c.pixel << " " << c.coverage;
    MakeFilled(dst, 1, 1, c.pixel);
    PaintMaskBehind(dst, mask, 0xFFA0B0C0u);
    EXPECT_EQ(dst.GetRow(0)[0], c.behind) << c.pixel << " " << c.coverage;
  }
  // A 2 x 2 block of 255, 255, 0, 0 counts as coverage 127.
  CSurface dst, mask, expected, mask1;
  MakeFilled(dst, 1, 1, 0xFF000000u);
  MakeFilled(expected, 1, 1, 0xFF000000u);
  MakeFilled(mask, 2, 2, 0);
  mask.GetRow(0)[0] = 255;
  mask.GetRow(1)[1] = 255;
  MakeFilled(mask1, 1, 1, 127);
  PaintMaskOver2x(dst, mask, 0xFFFFFFFFu);
  PaintMaskOver(expected, mask1, 0xFFFFFFFFu);
  EXPECT_EQ(dst.GetRow(0)[0], expected.GetRow(0)[0]);
  MakeFilled(dst, 1, 1, 0x01123456u);
  AddAlphaFromMask2x(dst, mask);
  EXPECT_EQ(dst.GetRow(0)[0], 0x7F123456u);
  MaskToAlpha2x(dst, mask, 0x00ABCDEFu);
  EXPECT_EQ(dst.GetRow(0)[0], 0x7FABCDEFu);
  // Size conditions that fail change nothing.
  MakeFilled(dst, 2, 2, 0x11111111u);
  PaintMaskOver(dst, mask1, 0xFFFFFFFFu);
  PaintMaskOver2x(dst, mask, 0xFFFFFFFFu);
  EXPECT_EQ(dst.GetRow(1)[1], 0x11111111u);
}

TEST(WarpPaint, SmoothingKeepsItsBorder) {
  CSurface src, dst;
  MakeFilled(src, 5, 4, 0);
  src.GetRow(1)[1] = 80;
  src.GetRow(2)[2] = 160;
  MakeFilled(dst, 5, 4, kUntouched);
  SmoothMask8(dst, src, nullptr);
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(dst.GetRow(0)[x], kUntouched);
    EXPECT_EQ(dst.GetRow(3)[x], kUntouched);
  }
  EXPECT_EQ(dst.GetRow(1)[0], kUntouched);
  EXPECT_EQ(dst.GetRow(1)[4], kUntouched);
  EXPECT_EQ(dst.GetRow(1)[1], 20u);  // 160 / 8
  EXPECT_EQ(dst.GetRow(2)[2], 10u);  // 80 / 8
  EXPECT_EQ(dst.GetRow(1)[2], 30u);  // (80 + 160) / 8
  MakeFilled(dst, 5, 4, kUntouched);
  const CIntRect rect(2, 0, 9, 9);
  SmoothMask4(dst, src, &rect);
  EXPECT_EQ(dst.GetRow(0)[2], kUntouched);
  EXPECT_EQ(dst.GetRow(1)[1], kUntouched);
  EXPECT_EQ(dst.GetRow(2)[2], 60u);  // (160 + 80) / 4
  EXPECT_EQ(dst.GetRow(3)[4], 0u);
  // Too small to smooth.
  CSurface small, smallDst;
  MakeFilled(small, 2, 5, 9);
  MakeFilled(smallDst, 2, 5, kUntouched);
  SmoothMask8(smallDst, small, nullptr);
  SmoothMask4(smallDst, small, nullptr);
  EXPECT_EQ(CountTouched(smallDst), 0);
}

// PaintAlphaBehind reads coverage from the alpha byte and stays inside dst even when the clip
// rectangle reaches beyond it.
TEST(WarpPaint, PaintAlphaBehindStaysInsideItsPictures) {
  CSurface dst, coverage;
  MakeFilled(dst, 6, 5, 0x00000000u);
  MakeFilled(coverage, 4, 4, 0xFF000000u);
  const CIntRect wide(-100, -100, 100, 100);
  PaintAlphaBehind(dst, 4, -2, wide, coverage, 0xFF204080u);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(dst.GetRow(y)[x], (x >= 4 && y < 2) ? 0xFE204080u : 0u) << x << "," << y;
  const CIntRect narrow(5, 0, 6, 1);
  MakeFilled(dst, 6, 5, 0x00000000u);
  PaintAlphaBehind(dst, 4, -2, narrow, coverage, 0xFF204080u);
  EXPECT_EQ(dst.GetRow(0)[5], 0xFE204080u);
  EXPECT_EQ(dst.GetRow(0)[4], 0u);
}
