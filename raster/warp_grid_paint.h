#pragma once
// Whole-image recolouring and mask compositing, the small operations that soft shadows,
// outlines, glyph layers and balloon bodies are built from.
//
// A mask is a surface whose coverage 0..255 lies in the low byte of each word (the other bytes
// 0); only PaintAlphaBehind reads coverage from the alpha byte. Colours are ARGB words. An
// operation whose size condition fails (a mask not of the same or of twice the size, smoothing
// images smaller than 3 x 3) does nothing.

#include <cstdint>

#include "raster/geometry.h"

class CSurface;

// Every pixel takes the colour's R, G, B. Colour alpha 255: the pixel keeps its alpha; 0: the
// pixel becomes the colour word; otherwise alpha = pixel alpha x colour alpha / 255.
void RecolorImage(CSurface& image, std::uint32_t colour);
// Every pixel becomes its own alpha value in the low byte.
void ExtractAlphaMask(CSurface& image);
// Every mask word v becomes the colour's R, G, B with alpha min(gain x v, 192) (colour alpha 255)
// or min((gain x colour alpha x v) >> 8, 192), in unsigned 32-bit arithmetic.
void ColorizeMask(CSurface& image, unsigned gain, std::uint32_t colour);

// The colour painted over each pixel by its coverage (same size, or a mask of twice dst's size
// whose 2 x 2 blocks are averaged).
void PaintMaskOver(CSurface& dst, const CSurface& mask, std::uint32_t colour);
void PaintMaskOver2x(CSurface& dst, const CSurface& mask, std::uint32_t colour);
// The colour painted under each pixel by its coverage.
void PaintMaskBehind(CSurface& dst, const CSurface& mask, std::uint32_t colour);
// Each pixel's alpha OR'ed with the mean coverage of its 2 x 2 mask block.
void AddAlphaFromMask2x(CSurface& dst, const CSurface& mask);
// Each pixel becomes the colour word OR'ed with the mean coverage of its block as alpha.
void MaskToAlpha2x(CSurface& dst, const CSurface& mask, std::uint32_t colour);
// dst = mean of the 8 neighbours of src, inside rect (null: all) less a one-pixel border.
void SmoothMask8(CSurface& dst, const CSurface& src, const CIntRect* rect);
// dst = mean of the 2 x 2 block ending at each pixel, inside rect (null: all) but the first
// row and column.
void SmoothMask4(CSurface& dst, const CSurface& src, const CIntRect* rect);
// The coverage image (its alpha bytes) placed at (x, y) paints the colour under dst's pixels,
// inside the clip rectangle and dst.
void PaintAlphaBehind(CSurface& dst, int x, int y, const CIntRect& clipRect,
                      const CSurface& coverage, std::uint32_t colour);
