#pragma once
// Measuring and drawing single characters for the text decors: the measures of a character
// (advance, height, ascent, descent and the cell that leaves room for rim and shadow), and the
// character drawn into a cell of a 32-bit picture, the text colour's RGB with the glyph's
// coverage as alpha, rim and shadow composited behind it. Raster faces draw from their bitmaps
// (through the glyph cache on a large-memory machine); system faces draw through CGdiFont at
// the final size (X1), or at four times the size reduced by box filters (X4, smoothed), whose
// cells the glyph cell cache keeps.
//
// A cell grows by 1 for a shadow and by 2 more for a rim; with a rim the glyph's body starts at
// (1, 1) in its cell.

#include <cstdint>
#include <string>

#include "raster/geometry.h"

class CSurface;
class CTextStyle;

// The measures of one character (the first of the text).
void MeasureGlyph(const CTextStyle& style, const std::string& character, bool horizontal,
                  int& originX, int& originY, int& advance, int& height, int& cellWidth,
                  int& cellHeight, int& ascent, int& descent);
// The extent of a run of characters: along the text the advances add up, across it the
// largest height counts.
void MeasureText(const CTextStyle& style, bool horizontal, const std::string& text, int& width,
                 int& height);

// Draws the text's first character into the cell of the target; a cell without width or height
// draws nothing. X1 draws no rim or shadow.
void DrawGlyphX1(CSurface& target, const std::string& character, const CIntRect& cell,
                 const CTextStyle& style, bool horizontal);
void DrawGlyphX4(CSurface& target, const std::string& character, const CIntRect& cell,
                 const CTextStyle& style, bool horizontal);

// The filters from a work picture to the cell: work's first sample belongs to the cell's
// top-left pixel and holds its coverage in the low byte. Each cell pixel becomes the colour's
// RGB with the alpha of its block.
// 4 x 4 blocks: sum >> 4.
void Reduce4x(CSurface& target, const CIntRect& cell, const CSurface& work, uint32_t color);
// 4 x 4 blocks, brightened: min(255, (sum + sum / 4) >> 4).
void Reduce4xBright(CSurface& target, const CIntRect& cell, const CSurface& work, uint32_t color);
// Reduce4x or Reduce4xBright from a mask of one coverage byte a sample, width x height samples
// in rows of width bytes.
void Reduce4xMask(CSurface& target, const CIntRect& cell, const uint8_t* mask, int width,
                  int height, uint32_t color, bool bright);
// 4 rows x 6 columns (its own block and 2 columns of the next): min(255, sum >> 4); the last
// pixel of a row its own 4 x 4 block, min(255, sum >> 3).
void Reduce4xBold(CSurface& target, const CIntRect& cell, const CSurface& work, uint32_t color);
// The colour painted behind each cell pixel by the coverage of its 2 x 2 work block.
void CompositeBehind2x(CSurface& target, const CIntRect& cell, const CSurface& work,
                       uint32_t color);
