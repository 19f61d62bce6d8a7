#pragma once
// The raster font writer: a raster font ("RASTFONT" 101, layout in raster/raster_font_format.h)
// written from glyph coverage, and a system face drawn through the font layer into such a font,
// in the full or the compact layout, at depth 1 or 4.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CRasterClassRecord {
  uint16_t singleByteAdvance = 0;  // full layout only
  uint16_t doubleByteAdvance = 0;  // full layout only
  uint16_t ascent = 0;
  uint16_t descent = 0;
  float advancePerPixel = 0;  // full layout only
  float ascentPerPixel = 0;
  float descentPerPixel = 0;
};

struct CRasterGlyphBitmap {
  uint16_t width = 0;
  float widthPerPixel = 0;  // compact layout only
  // width x the size's height samples, rows top-down, coverage 0..255.
  std::vector<uint8_t> coverage;
};

struct CRasterSizeSource {
  uint32_t size = 0;
  CRasterClassRecord classes[4];
  // By character code (a byte, or lead x 256 + trail). In the full layout a glyph's width must
  // be its class's advance (double-byte for a lead byte).
  std::map<unsigned, CRasterGlyphBitmap> glyphs;
};

struct CRasterFontSource {
  bool compact = false;
  int depth = 1;  // 1 or 4
  uint16_t info[2] = {};
  std::string infoStrings[4];
  std::vector<CRasterSizeSource> sizes;
};

// The bytes of the font file. Coverage becomes ink from 128 up at depth 1, coverage / 17
// (rounded) at depth 4.
std::string WriteRasterFont(const CRasterFontSource& font);

struct CRasterFaceOptions {
  std::string face;  // Shift-JIS Windows face name ("ＭＳ ゴシック")
  std::vector<int> sizes;
  bool compact = false;
  int depth = 1;
  std::vector<unsigned> codes;  // the characters to include
};

// Draws each character of the face at each size through the font layer, as the engine draws a
// system face: depth 1 at the size, depth 4 at four times the size reduced by 4 x 4 blocks.
// Empty sizes when the face cannot be made.
CRasterFontSource RenderRasterFace(const CRasterFaceOptions& options);

// Every printable Shift-JIS code that has a Unicode character: ASCII, half-width kana and the
// double-byte rows.
std::vector<unsigned> PrintableSjisCodes();
