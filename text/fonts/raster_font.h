#pragma once
// Raster fonts: the game's own pre-rendered faces (the file layout is in
// raster/raster_font_format.h), loaded once per file into a cache, with size selection, glyph
// metrics and the decoding of one glyph into 32-bit pixels. Glyph bitmaps stay in the file:
// every measurement that needs a glyph's head and every drawing opens the file again.
//
// A malformed or unopenable file is a fatal "Internal Error" when it is loaded; a file that can
// no longer be opened when a glyph is measured or drawn is the fatal load error. A character the
// font lacks, or a size the font cannot give, measures 0 and draws nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/pack_archive.h"

class CSurface;

struct CRasterClassMetrics {
  uint16_t singleByteAdvance = 0;
  uint16_t doubleByteAdvance = 0;
  uint16_t ascent = 0;
  uint16_t descent = 0;
  float advancePerPixel = 0;
  float ascentPerPixel = 0;
  float descentPerPixel = 0;
};

struct CRasterSize {
  uint32_t size = 0;
  uint32_t offset = 0;
  CRasterClassMetrics classes[4];
  uint32_t charTablePosition = 0;  // file position of its "CHARTABL" tag
};

class CRasterFont {
 public:
  CFilePath path;  // as it was loaded, reopened for every glyph
  std::string lowerName;
  uint32_t version = 0;
  uint8_t depth = 0;
  uint8_t flags = 0;
  uint16_t info[2] = {};
  std::string infoStrings[4];
  std::vector<CRasterSize> sizes;
  // The bytes of the file, every table and glyph is checked to lie inside them.
  uint32_t fileSize = 0;
  // The work buffer every reader opened on the file is given.
  CPackKeystream keystream;

  bool IsCompact() const;
};

// The cached font of the file, loaded on first use.
CRasterFont* LoadRasterFont(const CFilePath& file);
// Deletes every cached font.
void ClearRasterFonts();

// The size to draw a request from: the equal size, else the one nearest to twice the request
// (the smaller of two as near); null when the font has none within reach. chosen gets its size.
const CRasterSize* FindNearestSize(const CRasterFont& font, int requested, int& chosen);
// The metrics of the character's class in a size.
const CRasterClassMetrics& GetCharClassMetrics(const CRasterSize& size, unsigned code);

// The advance, ascent and descent of a character of a raster alias at a requested size; all 0
// for a character or size the font cannot give. An alias not registered as a raster font is a
// fatal "Internal Error".
void GetRasterGlyphMetrics(int& advance, int& ascent, int& descent, const std::string& alias,
                           int size, unsigned code);
// Draws a character of a raster alias at a requested size into the target with its top-left
// corner at (x, y), every pixel of its cell written (not blended); nothing when the cell does not
// lie wholly inside the target. True when the glyph was drawn.
bool DrawRasterGlyph(CSurface& target, int x, int y, uint32_t color, const std::string& alias,
                     int size, unsigned code);
// Writes `rows` rows of a bitmap of the depth (1, 4 or 8) as pixels of the colour with the
// bitmap's coverage as alpha.
void DecodeGlyphRows(uint32_t color, int depth, const uint8_t* data, uint32_t* pixels, int width,
                     int rows, int stride);
