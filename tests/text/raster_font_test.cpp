// Raster fonts made in the test: size selection, classes, the bitmap decoder, whole-glyph
// placement, the malformed files the loader refuses, and the glyph cache.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/text_encoding.h"
#include "raster/raster_font_format.h"
#include "raster/surface.h"
#include "tests/text/text_fixture.h"
#include "text/fonts/font_registry.h"
#include "text/fonts/glyph_cache.h"
#include "text/fonts/glyph_drawing.h"
#include "text/fonts/raster_font.h"
#include "text/fonts/text_style.h"
#include "tools/raster_font_writer/raster_font_writer.h"

using text_fixture::FatalCaptions;

namespace {

const std::vector<std::string> kInternal = {"Internal Error"};

// A size whose class c advances by 8 + c (single byte) and twice that, ascent 3/4 of the size.
CRasterSizeSource SizeOf(uint32_t size) {
  CRasterSizeSource source;
  source.size = size;
  for (int c = 0; c < 4; ++c) {
    CRasterClassRecord& record = source.classes[c];
    record.singleByteAdvance = static_cast<uint16_t>(8 + c);
    record.doubleByteAdvance = static_cast<uint16_t>(16 + 2 * c);
    record.ascent = static_cast<uint16_t>(size * 3 / 4);
    record.descent = static_cast<uint16_t>(size - size * 3 / 4);
    record.advancePerPixel = static_cast<float>(8 + c) / size;
    record.ascentPerPixel = 0.75f;
    record.descentPerPixel = 0.25f;
  }
  return source;
}

// A glyph of one coverage all over.
CRasterGlyphBitmap Solid(int width, int height, uint8_t coverage) {
  CRasterGlyphBitmap glyph;
  glyph.width = static_cast<uint16_t>(width);
  glyph.widthPerPixel = static_cast<float>(width) / height;
  glyph.coverage.assign(static_cast<size_t>(width) * height, coverage);
  return glyph;
}

// The font "R" in "System\r.fnt": sizes 16 with a solid "A" (class 0) and a solid "あ".
CRasterFontSource SmallFont(int depth) {
  CRasterFontSource font;
  font.depth = depth;
  CRasterSizeSource size = SizeOf(16);
  size.glyphs['A'] = Solid(8, 16, 255);
  size.glyphs[0x82A0] = Solid(20, 16, 255);
  font.sizes.push_back(size);
  return font;
}

void RegisterFont(const std::string& bytes) {
  text_fixture::WriteSystemPack(
      {{"Font.def", "\"R\", \"Custom\", \"System\\\\r.fnt\"\r\n\"G\", \"System\", \"G\"\r\n"},
       {"r.fnt", bytes}});
  LoadFontDefinitions(CFilePath("System\\Font.def"));
}

CTextStyle RasterStyle(int size, uint32_t color) {
  CTextStyle style;
  style.face = "R";
  style.size = size;
  style.color = color;
  return style;
}

bool AllPixels(const CSurface& surface, uint32_t value) {
  for (int y = 0; y < surface.GetHeight(); ++y) {
    for (int x = 0; x < surface.GetWidth(); ++x) {
      if (surface.GetPixel(x, y) != value) return false;
    }
  }
  return true;
}

using RasterFontTest = text_fixture::CTextTest;

}  // namespace

// The equal size, else the nearest to twice the request, the smaller of two as near; nothing
// at 10000 or more from twice the request.
TEST_F(RasterFontTest, NearestSize) {
  struct Case {
    std::vector<uint32_t> sizes;
    int request;
    int chosen;  // 0: none
  };
  const Case kCases[] = {
      {{16, 32}, 20, 32}, {{24, 28}, 13, 24}, {{16, 32}, 16, 16},  {{32, 16}, 16, 16},
      {{}, 16, 0},        {{10002}, 1, 0},    {{10001}, 1, 10001},
  };
  for (const Case& c : kCases) {
    CRasterFont font;
    for (uint32_t size : c.sizes) {
      font.sizes.emplace_back();
      font.sizes.back().size = size;
    }
    int chosen = -1;
    const CRasterSize* record = FindNearestSize(font, c.request, chosen);
    EXPECT_EQ(record != nullptr ? static_cast<int>(record->size) : 0, c.chosen) << c.request;
    EXPECT_EQ(chosen, c.chosen) << c.request;
  }
}

TEST_F(RasterFontTest, CharacterClasses) {
  struct Case {
    unsigned code;
    int charClass;
  };
  constexpr Case kCases[] = {{'a', 1},    {'b', 1},    {'c', 1},    {'d', 0},    {'z', 0},
                             {'0', 0},    {'A', 0},    {' ', 1},    {0x8341, 2}, {0xB1, 2},
                             {0x8ABF, 3}, {0x889F, 3}, {0x8260, 0}, {0x8140, 1}};
  CRasterSize size;
  for (int c = 0; c < 4; ++c) size.classes[c].ascent = static_cast<uint16_t>(c);
  for (const Case& c : kCases)
    EXPECT_EQ(GetCharClassMetrics(size, c.code).ascent, c.charClass) << std::hex << c.code;
}

// Depth 1 rows start on a byte; depth 4 coverage is the nibble x 17, weighed by a colour's
// alpha below 255.
TEST_F(RasterFontTest, DecodeRows) {
  const uint8_t bits[4] = {0x80, 0x80, 0x7F, 0x00};  // width 9: 2 bytes a row
  uint32_t pixels[18] = {};
  DecodeGlyphRows(0xFF112233u, 1, bits, pixels, 9, 2, 9);
  EXPECT_EQ(pixels[0], 0xFF112233u);
  EXPECT_EQ(pixels[1], 0x00112233u);
  EXPECT_EQ(pixels[8], 0xFF112233u);
  EXPECT_EQ(pixels[9], 0x00112233u);
  EXPECT_EQ(pixels[10], 0xFF112233u);
  EXPECT_EQ(pixels[17], 0x00112233u);

  const uint8_t nibbles[2] = {0xF0, 0x1F};  // width 3: the last low nibble unused
  uint32_t half[3] = {};
  DecodeGlyphRows(0x80FFFFFFu, 4, nibbles, half, 3, 1, 3);
  EXPECT_EQ(half[0], 0x80FFFFFFu);
  EXPECT_EQ(half[1], 0x00FFFFFFu);
  EXPECT_EQ(half[2], 0x09FFFFFFu);  // nibble 1: (128 x 18) >> 8
  uint32_t opaque[3] = {};
  DecodeGlyphRows(0xFFFFFFFFu, 4, nibbles, opaque, 3, 1, 3);
  EXPECT_EQ(opaque[0], 0xFFFFFFFFu);
  EXPECT_EQ(opaque[2], 0x11FFFFFFu);
}

// A glyph is drawn whole or not at all: 1 pixel past the right edge or at x -1 it touches
// nothing, and a code past the character table has no glyph.
TEST_F(RasterFontTest, WholeGlyphsOnly) {
  RegisterFont(WriteRasterFont(SmallFont(1)));
  struct Case {
    int x;
    unsigned code;
    bool drawn;
  };
  constexpr Case kCases[] = {{8, 'A', true}, {9, 'A', false}, {-1, 'A', false}, {0, 0xFD40, false}};
  for (const Case& c : kCases) {
    CSurface target;
    target.CreateFilled(16, 16, 0x11111111u);
    DrawRasterGlyph(target, c.x, 0, 0xFF0000FFu, "R", 16, c.code);
    EXPECT_EQ(!AllPixels(target, 0x11111111u), c.drawn) << c.x << " " << std::hex << c.code;
  }
  EXPECT_EQ(RasterCharIndex(0xFCFF), kCharTableEntries - 1);
  EXPECT_EQ(RasterCharIndex(0xFD00), -1);
}

// Metrics at a native size come from the class, at another size from the per-pixel factors; a
// character the font lacks and a size out of reach measure 0.
TEST_F(RasterFontTest, Metrics) {
  RegisterFont(WriteRasterFont(SmallFont(1)));
  struct Case {
    int size;
    unsigned code;
    int advance, ascent, descent;
  };
  constexpr Case kCases[] = {
      {16, 'A', 8, 12, 4},   {16, 0x82A0, 20, 12, 4}, {8, 'A', 4, 6, 2},
      {8, 0x82A0, 10, 6, 2}, {20000, 'A', 0, 0, 0},
  };
  for (const Case& c : kCases) {
    int advance = -1, ascent = -1, descent = -1;
    GetRasterGlyphMetrics(advance, ascent, descent, "R", c.size, c.code);
    EXPECT_EQ(advance, c.advance) << c.size << " " << std::hex << c.code;
    EXPECT_EQ(ascent, c.ascent) << c.size;
    EXPECT_EQ(descent, c.descent) << c.size;
  }
  EXPECT_EQ(FatalCaptions([] {
              int a, b, c;
              GetRasterGlyphMetrics(a, b, c, "G", 16, 'A');
            }),
            kInternal);
}

// Files the loader refuses: each is an "Internal Error" when the font is first used, and the
// font is not kept.
TEST_F(RasterFontTest, MalformedFilesAreRefused) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const auto withFactor = [](float factor) {
    CRasterFontSource font = SmallFont(1);
    font.sizes[0].classes[2].ascentPerPixel = factor;
    return WriteRasterFont(font);
  };
  std::string version = WriteRasterFont(SmallFont(1));
  version[8] = 100;
  std::string depth = WriteRasterFont(SmallFont(1));
  depth[8 + 4 + 8 + 1] = 8;
  std::string count = WriteRasterFont(CRasterFontSource());
  count[count.size() - 4] = 0x10;  // a size count the file cannot hold
  const std::string kCases[] = {withFactor(-0.5f),
                                withFactor(kNaN),
                                withFactor(INFINITY),
                                version,
                                depth,
                                count,
                                WriteRasterFont(SmallFont(1)).substr(0, 60)};
  for (const std::string& bytes : kCases) {
    RegisterFont(bytes);
    EXPECT_EQ(FatalCaptions([] {
                int a, b, c;
                GetRasterGlyphMetrics(a, b, c, "R", 16, 'A');
              }),
              kInternal);
    ClearRasterFonts();
  }
  // An empty size table is a font without glyphs.
  RegisterFont(WriteRasterFont(CRasterFontSource()));
  int advance = -1, ascent = -1, descent = -1;
  GetRasterGlyphMetrics(advance, ascent, descent, "R", 16, 'A');
  EXPECT_EQ(advance + ascent + descent, 0);
  CSurface target;
  target.CreateFilled(16, 16, 0);
  DrawRasterGlyph(target, 0, 0, 0xFFFFFFFFu, "R", 16, 'A');
  EXPECT_TRUE(AllPixels(target, 0));
}

// A glyph whose bitmap would run past the end of the file is refused when it is drawn.
TEST_F(RasterFontTest, GlyphPastTheFileIsRefused) {
  std::string bytes = WriteRasterFont(SmallFont(1));
  bytes.resize(bytes.size() - 10);
  RegisterFont(bytes);
  CSurface target;
  target.CreateFilled(40, 40, 0);
  EXPECT_EQ(FatalCaptions([&] { DrawRasterGlyph(target, 0, 0, 0xFF000000u, "R", 16, 0x82A0); }),
            kInternal);
}

// With the large-memory flag each colour of a character is one cache entry, and the pixels are
// those drawn from the file without it: a glyph with rim and shadow, a character the font lacks,
// a cell that runs past the picture's edge.
TEST_F(RasterFontTest, CacheKeepsColoursApartAndDrawsTheSame) {
  RegisterFont(WriteRasterFont(SmallFont(4)));
  CTextStyle style = RasterStyle(16, 0xFF204060u);
  style.rim = 0xFF0000FFu;
  style.shadow = 0x80000000u;
  const auto draw = [&](CSurface& picture) {
    picture.CreateFilled(24, 24, 0x00FFFFFFu);
    DrawGlyphX4(picture, "A", CIntRect(1, 1, 12, 20), style, true);
    DrawGlyphX1(picture, "B", CIntRect(12, 0, 24, 16), style, true);
    DrawGlyphX1(picture, "A", CIntRect(18, 4, 26, 20), style, true);
  };
  CSurface without;
  draw(without);

  SetPhysicalMemoryProbe([]() -> uint64_t { return 0x4000000; });
  DetectLargeMemory();
  ASSERT_TRUE(IsLargeMemory());
  CSurface with;
  draw(with);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x)
      ASSERT_EQ(with.GetPixel(x, y), without.GetPixel(x, y)) << x << "," << y;
  }
  EXPECT_EQ(CGlyphCache::GetCount(), 2u);  // "A" and "B" in one colour
  style.color = 0xFF00FF00u;
  DrawGlyphX1(with, "A", CIntRect(1, 1, 12, 20), style, true);
  EXPECT_EQ(CGlyphCache::GetCount(), 3u);

  SetPhysicalMemoryProbe([]() -> uint64_t { return 0x3FFFFFF; });
  DetectLargeMemory();
  EXPECT_FALSE(IsLargeMemory());
}

// The writer's font of the gothic face at 16 pixels draws "あ" as the face itself does.
TEST_F(RasterFontTest, WrittenFaceDrawsAsTheFace) {
  CRasterFaceOptions options;
  options.face = ShiftJisFromUtf8("ＭＳ ゴシック");
  options.sizes = {16};
  options.codes = {0x82A0, 'A'};
  RegisterFont(WriteRasterFont(RenderRasterFace(options)));
  const std::string character = ShiftJisFromUtf8("あ");
  const CIntRect cell(0, 0, 16, 16);
  CSurface raster, system;
  raster.CreateFilled(16, 16, 0);
  system.CreateFilled(16, 16, 0);
  DrawGlyphX1(raster, character, cell, RasterStyle(16, 0xFF000000u), true);
  CTextStyle face = RasterStyle(16, 0xFF000000u);
  face.face = "G";
  DrawGlyphX1(system, character, cell, face, true);
  EXPECT_FALSE(AllPixels(system, 0));
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(raster.GetPixel(x, y), system.GetPixel(x, y)) << x << "," << y;
  }
}

// Compact and depth-4 fonts of the writer load, measure and draw.
TEST_F(RasterFontTest, CompactAndDepthFourFontsWork) {
  for (const bool compact : {false, true}) {
    for (const int depth : {1, 4}) {
      CRasterFaceOptions options;
      options.face = ShiftJisFromUtf8("ＭＳ Ｐゴシック");
      options.sizes = {16, 24};
      options.compact = compact;
      options.depth = depth;
      options.codes = {0x82A0, 'i', 'W'};
      RegisterFont(WriteRasterFont(RenderRasterFace(options)));
      int width = 0, height = 0;
      MeasureText(RasterStyle(24, 0xFF000000u), true, ShiftJisFromUtf8("あ"), width, height);
      EXPECT_GT(width, 12) << compact << depth;
      EXPECT_EQ(height, 24);
      int narrow = 0, wide = 0;
      MeasureText(RasterStyle(20, 0xFF000000u), true, "i", narrow, height);
      MeasureText(RasterStyle(20, 0xFF000000u), true, "W", wide, height);
      if (compact) {
        EXPECT_LT(narrow, wide);
      }
      CSurface target;
      target.CreateFilled(40, 40, 0);
      DrawGlyphX4(target, ShiftJisFromUtf8("あ"), CIntRect(0, 0, 30, 30),
                  RasterStyle(20, 0xFF000000u), true);
      EXPECT_FALSE(AllPixels(target, 0)) << compact << depth;
      ClearRasterFonts();
    }
  }
}
