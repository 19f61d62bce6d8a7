#pragma once
// Solid-colour loops through a blend mode's pixel operator: a pixel, a rectangle, a quad, a
// quad with a colour per corner, and lines with and without antialiasing.
//
// The colour (ARGB) reaches the operator as a source pixel holding only R, G and B; its alpha
// (or the computed weight) is applied by the weight rule (255 full, 1..254 weighted, 0 nothing).
// The clip area of every loop is the destination's bounds intersected with clipRect (null:
// none).

#include <cstdint>

#include "raster/affine_kernels.h"
#include "raster/geometry.h"

class CPixelOperator;
class CSurface;

void ComposeColorPixel(const CPixelOperator& op, CSurface& dst, int x, int y,
                       const CIntRect* clipRect, std::uint32_t colour);
void ComposeColorRect(const CPixelOperator& op, CSurface& dst, const CIntRect& rect,
                      const CIntRect* clipRect, std::uint32_t colour);
// A quad by its four 16.16 corners (a triangle repeats one).
void ComposeColorQuad(const CPixelOperator& op, const CColorQuad& quad, std::uint32_t colour);
// Colours per corner interpolated in 8.16; each pixel takes the integer parts of R, G, B and the
// weight (interpolated alpha in 8.16 x opacity) >> 24.
void ComposeColorQuadGouraud(const CPixelOperator& op, const CColorQuad& quad,
                             const std::uint32_t colours[4], int opacity);
// A line between the two points, each end rounded to whole pixels.
void ComposeLine(const CPixelOperator& op, CSurface& dst, float x1, float y1, float x2, float y2,
                 const CIntRect* clipRect, std::uint32_t colour);
// A two-pixel-wide line whose pixel pair shares the colour's alpha by the line's exact position.
void ComposeLineAntialiased(const CPixelOperator& op, CSurface& dst, float x1, float y1, float x2,
                            float y2, const CIntRect* clipRect, std::uint32_t colour);
