// The glyph cell cache: a system face's character drawn at four times its size from the cache
// is the same as drawn afresh, whichever one thing of its style or cell differs from the cells
// kept beside it; and the cache forgets the cells used longest ago once its budget is full.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "foundation/text_encoding.h"
#include "raster/surface.h"
#include "tests/text/text_fixture.h"
#include "text/fonts/glyph_cell_cache.h"
#include "text/fonts/glyph_drawing.h"
#include "text/fonts/text_style.h"

namespace {

using GlyphCellCacheTest = text_fixture::CTextTest;

// One drawing: the character, its style, its direction and its cell in a 40 x 40 target.
struct CDrawing {
  std::string character;
  CTextStyle style;
  bool horizontal = true;
  CIntRect cell;
};

// The target after the drawing, from a target of random pixels (the same for every drawing).
std::vector<uint32_t> Draw(const CDrawing& drawing) {
  CSurface target;
  target.Create(40, 40);
  std::mt19937 random(3);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) target.GetRow(y)[x] = random();
  }
  DrawGlyphX4(target, drawing.character, drawing.cell, drawing.style, drawing.horizontal);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 40; ++y) pixels.insert(pixels.end(), target.GetRow(y), target.GetRow(y) + 40);
  return pixels;
}

// Each base drawing, and beside it one variant per thing that decides the cell's pixels.
std::vector<CDrawing> Drawings() {
  std::vector<CDrawing> bases(3);
  bases[0].character = ShiftJisFromUtf8("永");
  bases[0].style.face = "G";
  bases[0].style.size = 20;
  bases[0].style.color = 0xFF204080u;
  bases[0].cell = CIntRect(2, 3, 22, 23);
  bases[1].character = ShiftJisFromUtf8("あ");
  bases[1].style.face = "M";
  bases[1].style.size = 16;
  bases[1].style.color = 0x80FFFFFFu;
  bases[1].style.rim = 0xFF0000FFu;
  bases[1].style.shadow = 0x80000000u;
  bases[1].cell = CIntRect(0, 0, 19, 19);
  bases[2].character = "A";
  bases[2].style.face = "G";
  bases[2].style.size = 24;
  bases[2].style.color = 0xFF000000u;
  bases[2].style.shadow = 0xFF808080u;
  bases[2].cell = CIntRect(10, 10, 23, 35);
  std::vector<CDrawing> drawings;
  for (const CDrawing& base : bases) {
    drawings.push_back(base);
    const auto vary = [&](auto change) {
      CDrawing variant = base;
      change(variant);
      drawings.push_back(variant);
    };
    vary([](CDrawing& d) { d.character = ShiftJisFromUtf8("字"); });
    vary([](CDrawing& d) { d.style.face = d.style.face == "G" ? "M" : "G"; });
    vary([](CDrawing& d) { d.style.size += 1; });
    vary([](CDrawing& d) { d.style.color ^= 0x00010000u; });
    vary([](CDrawing& d) { d.style.color = 0; });
    vary([](CDrawing& d) { d.style.rim = d.style.rim != 0 ? 0 : 0xFFFF0000u; });
    vary([](CDrawing& d) { d.style.shadow = d.style.shadow != 0 ? 0 : 0xFF00FF00u; });
    vary([](CDrawing& d) { d.style.bold = true; });
    vary([](CDrawing& d) { d.style.italic = true; });
    vary([](CDrawing& d) { d.style.strike = true; });
    vary([](CDrawing& d) { d.style.under = true; });
    vary([](CDrawing& d) { d.horizontal = false; });
    vary([](CDrawing& d) { d.cell.right -= 1; });
    vary([](CDrawing& d) { d.cell.bottom -= 1; });
    vary([](CDrawing& d) { d.cell.OffsetIntRect(5, 4); });
    // Clipped by the target's edges.
    vary([](CDrawing& d) { d.cell.OffsetIntRect(-4, 0); });
    vary([](CDrawing& d) { d.cell.OffsetIntRect(30, 30); });
  }
  return drawings;
}

}  // namespace

TEST_F(GlyphCellCacheTest, CachedCellsMatchFreshDrawings) {
  const std::vector<CDrawing> drawings = Drawings();
  std::vector<std::vector<uint32_t>> fresh;
  for (const CDrawing& drawing : drawings) {
    CGlyphCellCache::Clear();
    fresh.push_back(Draw(drawing));
  }
  CGlyphCellCache::Clear();
  for (const CDrawing& drawing : drawings) Draw(drawing);
  EXPECT_GT(CGlyphCellCache::GetCount(), drawings.size() / 2);
  for (size_t i = 0; i < drawings.size(); ++i) {
    const std::vector<uint32_t> cached = Draw(drawings[i]);
    for (size_t p = 0; p < cached.size(); ++p)
      ASSERT_EQ(cached[p], fresh[i][p]) << "drawing " << i << ", pixel " << p % 40 << "," << p / 40;
  }
  CGlyphCellCache::Clear();
}

// A cell found again counts as used: the budget's overflow forgets the others first.
TEST_F(GlyphCellCacheTest, ForgetsTheLeastRecentlyUsedCells) {
  CGlyphCellCache::Clear();
  const size_t quarter = kGlyphCellBudget / 4 / sizeof(uint32_t);
  for (const char* key : {"a", "b", "c", "d"})
    CGlyphCellCache::Store(key, std::vector<uint32_t>(quarter, key[0]));
  ASSERT_NE(CGlyphCellCache::Find("a"), nullptr);
  CGlyphCellCache::Store("e", std::vector<uint32_t>(quarter, 'e'));
  EXPECT_EQ(CGlyphCellCache::Find("b"), nullptr);
  ASSERT_NE(CGlyphCellCache::Find("a"), nullptr);
  EXPECT_EQ((*CGlyphCellCache::Find("a"))[0], uint32_t{'a'});
  EXPECT_NE(CGlyphCellCache::Find("c"), nullptr);
  EXPECT_EQ(CGlyphCellCache::GetCount(), 4u);
  CGlyphCellCache::Clear();
  EXPECT_EQ(CGlyphCellCache::GetCount(), 0u);
}
