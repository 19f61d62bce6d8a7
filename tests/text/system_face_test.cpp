// System faces through the font layer: the measures of a character, how a style prepares its
// font, and the four-times drawing with its filters, rim and shadow.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "foundation/text_encoding.h"
#include "raster/kernel_switches.h"
#include "raster/surface.h"
#include "tests/text/text_fixture.h"
#include "text/fonts/gdi_font.h"
#include "text/fonts/glyph_drawing.h"
#include "text/fonts/text_style.h"

namespace {

struct CMeasures {
  int originX = 0, originY = 0, advance = 0, height = 0, cellWidth = 0, cellHeight = 0, ascent = 0,
      descent = 0;
};

CMeasures Measure(const CTextStyle& style, const std::string& utf8, bool horizontal = true) {
  CMeasures m;
  MeasureGlyph(style, ShiftJisFromUtf8(utf8), horizontal, m.originX, m.originY, m.advance, m.height,
               m.cellWidth, m.cellHeight, m.ascent, m.descent);
  return m;
}

CTextStyle StyleOf(const char* face, int size) {
  CTextStyle style;
  style.face = face;
  style.size = size;
  return style;
}

using SystemFaceTest = text_fixture::CTextTest;

}  // namespace

// Both faces are fixed-pitch: a double-byte character is as wide as the size, a single-byte one
// half of it; ascent and descent split the size by the face's typographic ascender.
TEST_F(SystemFaceTest, MeasuresOfBothFaces) {
  for (const char* face : {"G", "M"}) {
    const CMeasures kana = Measure(StyleOf(face, 16), "あ");
    EXPECT_EQ(kana.advance, 16) << face;
    EXPECT_EQ(kana.height, 16) << face;
    EXPECT_EQ(kana.ascent, 14) << face;
    EXPECT_EQ(kana.descent, 2) << face;
    EXPECT_EQ(Measure(StyleOf(face, 16), "A").advance, 8) << face;
  }
}

// Italic widens by a quarter of the height; a rim and a shadow grow the cell by 3 and put the
// body at (1, 1); vertical text exchanges advance and height.
TEST_F(SystemFaceTest, ItalicRimShadowAndVerticalMeasures) {
  CTextStyle italic = StyleOf("G", 20);
  italic.italic = true;
  EXPECT_EQ(Measure(italic, "A").advance - Measure(StyleOf("G", 20), "A").advance, 5);

  CTextStyle framed = StyleOf("G", 16);
  framed.rim = 0xFF0000FFu;
  framed.shadow = 0x80000000u;
  const CMeasures plain = Measure(StyleOf("G", 16), "あ");
  const CMeasures withBoth = Measure(framed, "あ");
  EXPECT_EQ(withBoth.cellWidth, plain.cellWidth + 3);
  EXPECT_EQ(withBoth.cellHeight, plain.cellHeight + 3);
  EXPECT_EQ(withBoth.originX, 1);
  EXPECT_EQ(withBoth.originY, 1);
  EXPECT_EQ(plain.originX, 0);

  const CMeasures vertical = Measure(StyleOf("G", 16), "A", false);
  EXPECT_EQ(vertical.advance, 16);
  EXPECT_EQ(vertical.height, 8);
}

// The face "C" draws kanji in the gothic face with the style's weight, everything else bold in
// the mincho face; vertical text takes the "@" face, escapement -900 and its origin at the
// right of the scaled column.
TEST_F(SystemFaceTest, ConfigureChoosesFaceWeightAndDirection) {
  const std::string gothic = ShiftJisFromUtf8("ＭＳ ゴシック");
  const std::string mincho = ShiftJisFromUtf8("ＭＳ 明朝");
  CGdiFont font;
  bool bold = true;
  int x = -1, y = -1;
  const std::string kanji = ShiftJisFromUtf8("漢");
  ASSERT_EQ(static_cast<unsigned char>(kanji[0]), 0x8A);
  ConfigureGdiFont(font, StyleOf("C", 16), kanji, 1, bold, x, y, true);
  EXPECT_EQ(font.GetFace(), gothic);
  EXPECT_FALSE(bold);
  EXPECT_EQ(font.GetWeight(), kNormalWeight);
  ConfigureGdiFont(font, StyleOf("C", 16), "a", 1, bold, x, y, true);
  EXPECT_EQ(font.GetFace(), mincho);
  EXPECT_TRUE(bold);
  EXPECT_EQ(font.GetWeight(), kBoldFontWeight);

  ConfigureGdiFont(font, StyleOf("M", 20), ShiftJisFromUtf8("あ"), 4, bold, x, y, false);
  EXPECT_EQ(font.GetFace(), "@" + mincho);
  EXPECT_EQ(font.GetHeight(), 80);
  EXPECT_EQ(font.GetEscapement(), -900);
  EXPECT_EQ(x, 80);
  EXPECT_EQ(y, 0);
}

// The bold filter reads six columns inside a row and four at its end.
TEST_F(SystemFaceTest, Reduce4xBoldAtHalfCoverage) {
  CSurface work;
  work.CreateFilled(16, 8, 0x00000080u);
  CSurface target;
  target.CreateFilled(4, 2, 0);
  Reduce4xBold(target, CIntRect(0, 0, 4, 2), work, 0xFF102030u);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(target.GetPixel(x, y), 0xC0102030u) << x << "," << y;
    EXPECT_EQ(target.GetPixel(3, y), 0xFF102030u) << y;
  }
  work.FillRect(0x000000FFu, nullptr);
  Reduce4xBold(target, CIntRect(0, 0, 4, 2), work, 0xFF102030u);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(target.GetPixel(x, 0), 0xFF102030u);
}

// Reducing a coverage mask, in the form the switches choose and in the plain form, gives what
// reducing a 32-bit work picture of the same coverage gives: random masks (clear, full and
// partial samples mixed, so the bright filter's clamp is reached), cells of every width (the
// rows' ends beside four-pixel steps), cells cut by the target's edge or by a short mask.
TEST_F(SystemFaceTest, Reduce4xMaskMatchesThePictureOnRandomCoverage) {
  std::mt19937 random(4417);
  const auto sample = [&random]() {
    const unsigned kind = random() % 3;
    return static_cast<uint8_t>(kind == 0 ? 0u : kind == 1 ? 255u : random() % 256);
  };
  const bool mmx = IsUseMMX();
  const bool sse = IsUseSSE();
  for (int round = 0; round < 400; ++round) {
    const int cellWidth = 1 + static_cast<int>(random() % 23);
    const int cellHeight = 1 + static_cast<int>(random() % 9);
    // Mostly the mask of the cell's size; sometimes a few samples short either way.
    const bool shortMask = random() % 4 == 0;
    const int maskWidth =
        std::max(1, 4 * cellWidth - (shortMask ? static_cast<int>(random() % 6) : 0));
    const int maskHeight =
        std::max(1, 4 * cellHeight - (shortMask ? static_cast<int>(random() % 6) : 0));
    std::vector<uint8_t> mask(static_cast<size_t>(maskWidth) * static_cast<size_t>(maskHeight));
    for (uint8_t& value : mask) value = sample();
    CSurface picture;
    picture.CreateFilled(maskWidth, maskHeight, 0);
    for (int y = 0; y < maskHeight; ++y) {
      for (int x = 0; x < maskWidth; ++x)
        picture.GetRow(y)[x] =
            (random() & 0xFFFFFF00u) | mask[static_cast<size_t>(y * maskWidth + x)];
    }
    // The target sometimes ends inside the cell.
    const int left = static_cast<int>(random() % 5);
    const int top = static_cast<int>(random() % 3);
    const int targetWidth =
        std::max(1, left + cellWidth - (random() % 4 == 0 ? static_cast<int>(random() % 4) : 0));
    const int targetHeight = top + cellHeight;
    const CIntRect cell(left, top, left + cellWidth, top + cellHeight);
    const uint32_t color = random();
    const bool bright = round % 2 == 1;
    CSurface expected;
    expected.CreateFilled(targetWidth, targetHeight, 0x12345678u);
    (bright ? Reduce4xBright : Reduce4x)(expected, cell, picture, color);
    for (const bool vectors : {true, false}) {
      SetUseMMX(vectors);
      SetUseSSE(vectors);
      CSurface target;
      target.CreateFilled(targetWidth, targetHeight, 0x12345678u);
      Reduce4xMask(target, cell, mask.data(), maskWidth, maskHeight, color, bright);
      for (int y = 0; y < targetHeight; ++y) {
        for (int x = 0; x < targetWidth; ++x) {
          ASSERT_EQ(target.GetPixel(x, y), expected.GetPixel(x, y))
              << round << (vectors ? " fast" : " plain") << ": " << x << "," << y;
        }
      }
    }
  }
  SetUseMMX(mmx);
  SetUseSSE(sse);
}

// Painting behind keeps an opaque pixel and gives a clear one the paint at the coverage.
TEST_F(SystemFaceTest, CompositeBehind2xKeepsOpaqueAndFillsClear) {
  CSurface work;
  work.CreateFilled(4, 2, 0x00000064u);
  CSurface target;
  target.CreateFilled(2, 1, 0);
  target.GetRow(0)[0] = 0xFF123456u;
  CompositeBehind2x(target, CIntRect(0, 0, 2, 1), work, 0xFFABCDEFu);
  EXPECT_EQ(target.GetPixel(0, 0), 0xFF123456u);
  EXPECT_EQ(target.GetPixel(1, 0), 0x64ABCDEFu);
}

// Painting behind, on random coverage and random pixels (clear, opaque and partly covered ones
// mixed), against the weighted mix worked out for every pixel.
TEST_F(SystemFaceTest, CompositeBehind2xMatchesTheMixOnRandomPixels) {
  std::mt19937 random(682);
  const auto byte = [&random]() {
    const unsigned kind = random() % 3;
    return kind == 0 ? 0u : kind == 1 ? 255u : static_cast<uint32_t>(random() % 256);
  };
  for (int round = 0; round < 50; ++round) {
    const uint32_t color = (byte() << 24) | (random() & 0x00FFFFFFu);
    CSurface work;
    work.CreateFilled(24, 16, 0);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 24; ++x) work.GetRow(y)[x] = (random() & 0xFFFFFF00u) | byte();
    }
    CSurface target;
    target.CreateFilled(12, 8, 0);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 12; ++x) target.GetRow(y)[x] = (byte() << 24) | (random() & 0xFFFFFFu);
    }
    CSurface expected;
    expected.CreateFilled(12, 8, 0);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 12; ++x) {
        const uint32_t* upper = work.GetRow(2 * y) + 2 * x;
        const uint32_t* lower = work.GetRow(2 * y + 1) + 2 * x;
        const uint32_t coverage =
            ((upper[0] & 0xFF) + (upper[1] & 0xFF) + (lower[0] & 0xFF) + (lower[1] & 0xFF)) >> 2;
        const uint32_t pixel = target.GetPixel(x, y);
        const uint32_t d = pixel >> 24;
        const uint32_t e = coverage * (255 - d) / 255;
        const uint32_t f = d + e;
        uint32_t result = pixel;
        if (f != 0) {
          result = f << 24;
          for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t paint = (color >> shift) & 0xFF;
            const uint32_t below = (pixel >> shift) & 0xFF;
            result |= ((paint * e + below * d) / f) << shift;
          }
        }
        expected.GetRow(y)[x] = result;
      }
    }
    CompositeBehind2x(target, CIntRect(0, 0, 12, 8), work, color);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 12; ++x)
        ASSERT_EQ(target.GetPixel(x, y), expected.GetPixel(x, y)) << round << ": " << x << "," << y;
    }
  }
}

// A system face's X4 cell built from the picture pieces: the body drawn into a 32-bit work
// picture at four times the size and reduced, then the rim (eight copies) and the shadow at
// twice the size painted behind it, each in the quarter of the work picture cleared first.
void PictureX4(CSurface& target, const std::string& character, const CIntRect& cell,
               const CTextStyle& style, bool horizontal) {
  const bool rim = (style.rim >> 24) != 0;
  const bool shadow = (style.shadow >> 24) != 0;
  const int width = cell.right - cell.left;
  const int height = cell.bottom - cell.top;
  target.CreateFilled(width, height, 0);
  CSurface work;
  work.CreateFilled(4 * width, 4 * height, 0);
  const platform::PixelTarget pixels{work.GetPixels(), work.GetWidth(), work.GetHeight(),
                                     work.GetWidth()};
  CGdiFont font;
  bool bold = false;
  int x = 0, y = 0;
  ConfigureGdiFont(font, style, character, 4, bold, x, y, horizontal);
  font.SetColor((style.color >> 24) * 0x10000u);
  font.Draw(pixels, x + (rim ? 4 : 0), y + (rim ? 4 : 0));
  if (bold) {
    Reduce4xBold(target, cell, work, style.color);
  } else if (style.size <= 16 && style.face == "M") {
    Reduce4xBright(target, cell, work, style.color);
  } else {
    Reduce4x(target, cell, work, style.color);
  }
  ConfigureGdiFont(font, style, character, 2, bold, x, y, horizontal);
  const auto pass = [&](const std::vector<std::pair<int, int>>& offsets, uint32_t color) {
    work.FillRect(0, nullptr);
    font.SetColor((color >> 24) * 0x10000u);
    for (const auto& [dx, dy] : offsets) font.Draw(pixels, x + dx, y + dy);
    CompositeBehind2x(target, cell, work, color);
  };
  if (rim) pass({{0, 2}, {4, 2}, {2, 0}, {2, 4}, {1, 1}, {3, 1}, {3, 3}, {1, 3}}, style.rim);
  if (shadow) pass({{rim ? 4 : 2, rim ? 4 : 2}}, style.shadow);
}

// DrawGlyphX4 of a system face, drawn through its coverage mask, gives the cell the picture
// pieces give, in every emphasis and filter, with and without rim and shadow, across and down.
TEST_F(SystemFaceTest, X4CellsMatchThePicturePieces) {
  struct CCase {
    const char* face;
    int size;
    bool bold, italic, under;
    uint32_t rim, shadow;
    bool horizontal;
  };
  const CCase cases[] = {
      {"G", 24, false, false, false, 0, 0, true},
      {"G", 24, false, false, false, 0xFFFFFFFFu, 0x80000000u, true},
      {"M", 16, false, false, false, 0xFF2040FFu, 0, true},
      {"M", 22, true, false, false, 0, 0xC0000000u, true},
      {"G", 20, false, true, true, 0xFFFFFFFFu, 0xFF000000u, true},
      {"G", 18, false, false, false, 0xFFFFFFFFu, 0x80000000u, false},
  };
  for (const CCase& c : cases) {
    CTextStyle style = StyleOf(c.face, c.size);
    style.color = 0xFF202020u;
    style.bold = c.bold;
    style.italic = c.italic;
    style.under = c.under;
    style.rim = c.rim;
    style.shadow = c.shadow;
    for (const char* utf8 : {"永", "あ", "g", "W"}) {
      const std::string character = ShiftJisFromUtf8(utf8);
      const CMeasures m = Measure(style, utf8, c.horizontal);
      const CIntRect cell(0, 0, c.horizontal ? m.cellWidth : m.cellHeight,
                          c.horizontal ? m.cellHeight : m.cellWidth);
      CSurface drawn;
      drawn.CreateFilled(cell.right, cell.bottom, 0);
      DrawGlyphX4(drawn, character, cell, style, c.horizontal);
      CSurface expected;
      PictureX4(expected, character, cell, style, c.horizontal);
      for (int j = 0; j < cell.bottom; ++j) {
        for (int i = 0; i < cell.right; ++i) {
          ASSERT_EQ(drawn.GetPixel(i, j), expected.GetPixel(i, j))
              << c.face << c.size << " " << utf8 << " at " << i << "," << j;
        }
      }
    }
  }
}

// "M" is brightened at 16 pixels and not at 17; the filters are told apart by drawing the
// character's work picture as the glyph drawing does and reducing it both ways.
TEST_F(SystemFaceTest, SmallMinchoIsBrightened) {
  for (int size : {16, 17}) {
    const CTextStyle style = StyleOf("M", size);
    const std::string character = ShiftJisFromUtf8("永");
    const CIntRect cell(0, 0, size, size);
    CSurface drawn;
    drawn.CreateFilled(size, size, 0);
    DrawGlyphX4(drawn, character, cell, style, true);

    CSurface work;
    work.CreateFilled(4 * size, 4 * size, 0);
    CGdiFont font;
    bool bold = false;
    int x = 0, y = 0;
    ConfigureGdiFont(font, style, character, 4, bold, x, y, true);
    font.SetColor(0xFF0000u);
    font.Draw({work.GetPixels(), work.GetWidth(), work.GetHeight(), work.GetWidth()}, x, y);
    CSurface bright, plain;
    bright.CreateFilled(size, size, 0);
    plain.CreateFilled(size, size, 0);
    Reduce4xBright(bright, cell, work, style.color);
    Reduce4x(plain, cell, work, style.color);
    const CSurface& expected = size == 16 ? bright : plain;
    const CSurface& other = size == 16 ? plain : bright;
    bool differs = false;
    for (int j = 0; j < size; ++j) {
      for (int i = 0; i < size; ++i) {
        ASSERT_EQ(drawn.GetPixel(i, j), expected.GetPixel(i, j)) << size << ": " << i << "," << j;
        differs |= drawn.GetPixel(i, j) != other.GetPixel(i, j);
      }
    }
    EXPECT_TRUE(differs) << size;
  }
}

// A colour of alpha 0 draws no text: an opaque cell stays as it was, a clear one still gets
// its rim and shadow.
TEST_F(SystemFaceTest, ClearColourKeepsTheCellAndAddsRimAndShadow) {
  CTextStyle style = StyleOf("G", 16);
  style.color = 0x00FFFFFFu;
  style.rim = 0xFF0000FFu;
  style.shadow = 0xFF000000u;
  const CIntRect cell(0, 0, 19, 19);
  CSurface opaque;
  opaque.CreateFilled(19, 19, 0xFF445566u);
  DrawGlyphX4(opaque, ShiftJisFromUtf8("あ"), cell, style, true);
  for (int j = 0; j < 19; ++j) {
    for (int i = 0; i < 19; ++i) ASSERT_EQ(opaque.GetPixel(i, j), 0xFF445566u) << i << "," << j;
  }
  CSurface clear;
  clear.CreateFilled(19, 19, 0);
  DrawGlyphX4(clear, ShiftJisFromUtf8("あ"), cell, style, true);
  int rim = 0, shadow = 0;
  for (int j = 0; j < 19; ++j) {
    for (int i = 0; i < 19; ++i) {
      const uint32_t pixel = clear.GetPixel(i, j);
      rim += (pixel >> 24) != 0 && (pixel & 0xFF) != 0;
      shadow += (pixel >> 24) != 0 && (pixel & 0xFFFFFF) == 0;
    }
  }
  EXPECT_GT(rim, 20);
  EXPECT_GT(shadow, 5);
}
