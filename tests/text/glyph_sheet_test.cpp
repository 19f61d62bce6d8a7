// The golden sheet of the system faces: "G" and "M" in every style (plain, bold, italic,
// underline, strike-out, rim, shadow, rim and shadow), across and down, drawn single-size and
// four-times, each cell laid over white as a text decor would show it.

#include <gtest/gtest.h>

#include "foundation/text_encoding.h"
#include "raster/blit_kernels.h"
#include "raster/surface.h"
#include "tests/support/golden_pictures.h"
#include "tests/text/text_fixture.h"
#include "text/fonts/glyph_drawing.h"
#include "text/fonts/text_style.h"

namespace {

constexpr int kSize = 16;
constexpr int kSlot = 20;  // the room of one character, larger than any cell at kSize
constexpr int kGap = 6;
constexpr const char* kText[] = {"A", "あ", "ー", "、"};
constexpr int kCharacters = 4;
constexpr int kRowHeight = kSlot * kCharacters + kGap;
constexpr int kGroupWidth = kSlot * kCharacters + kGap;

struct CStyleRow {
  const char* name;
  void (*apply)(CTextStyle&);
};
constexpr CStyleRow kStyles[] = {
    {"plain", [](CTextStyle&) {}},
    {"bold", [](CTextStyle& s) { s.bold = true; }},
    {"italic", [](CTextStyle& s) { s.italic = true; }},
    {"underline", [](CTextStyle& s) { s.under = true; }},
    {"strike-out", [](CTextStyle& s) { s.strike = true; }},
    {"rim", [](CTextStyle& s) { s.rim = 0xFFFFB000u; }},
    {"shadow", [](CTextStyle& s) { s.shadow = 0xFF909090u; }},
    {"rim and shadow",
     [](CTextStyle& s) {
       s.rim = 0xFFFFB000u;
       s.shadow = 0xFF909090u;
     }},
};
constexpr int kStyleCount = sizeof kStyles / sizeof kStyles[0];

// Draws one character at (x, y) of the sheet through a clear cell; returns the cell's extent
// along the text.
int DrawCell(CSurface& sheet, int x, int y, const CTextStyle& style, const std::string& character,
             bool horizontal, bool fourTimes) {
  int originX, originY, advance, height, cellWidth, cellHeight, ascent, descent;
  MeasureGlyph(style, character, horizontal, originX, originY, advance, height, cellWidth,
               cellHeight, ascent, descent);
  CSurface cell;
  cell.CreateFilled(cellWidth, cellHeight, 0);
  cell.SetHasAlpha(true);
  const CIntRect rect(0, 0, cellWidth, cellHeight);
  if (fourTimes) {
    DrawGlyphX4(cell, character, rect, style, horizontal);
  } else {
    DrawGlyphX1(cell, character, rect, style, horizontal);
  }
  BlitNormalAlpha(sheet, x, y, cell, nullptr, nullptr);
  return horizontal ? cellWidth : cellHeight;
}

using GlyphSheetTest = text_fixture::CTextTest;

}  // namespace

TEST_F(GlyphSheetTest, SystemFacesInEveryStyle) {
  const int groups[4][2] = {{true, false}, {true, true}, {false, false}, {false, true}};
  const int width = 2 * kGroupWidth + 2 * (kSlot + kGap);
  const int height = 2 * kStyleCount * kRowHeight;
  CSurface sheet;
  sheet.CreateFilled(width, height, 0xFFFFFFFFu);
  int row = 0;
  for (const char* face : {"G", "M"}) {
    for (const CStyleRow& styleRow : kStyles) {
      CTextStyle style;
      style.face = face;
      style.size = kSize;
      style.color = 0xFF202080u;
      styleRow.apply(style);
      int left = 0;
      for (const auto& group : groups) {
        const bool horizontal = group[0] != 0;
        int pen = 0;
        for (const char* utf8 : kText) {
          const int x = left + (horizontal ? pen : 0);
          const int y = row * kRowHeight + (horizontal ? 0 : pen);
          DrawCell(sheet, x, y, style, ShiftJisFromUtf8(utf8), horizontal, group[1] != 0);
          pen += kSlot;
        }
        left += horizontal ? kGroupWidth : kSlot + kGap;
      }
      ++row;
    }
  }
  const auto cellOf = [](int x, int y) {
    const int row = y / kRowHeight;
    return std::string(row < kStyleCount ? "G " : "M ") + kStyles[row % kStyleCount].name +
           (x < 2 * kGroupWidth ? " across" : " down");
  };
  EXPECT_EQ(velmora_test::CompareWithGolden(sheet, "text/goldens/glyph_sheet.png", cellOf), "");
}
