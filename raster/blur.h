#pragma once
// Separable blurs with an integer radius r, each as a horizontal and a vertical pass:
//   box        weight 1 for offsets -r..r                 total 2r + 1
//   tent       weight r + 1 - |k|                          total (r + 1)^2
//   quadratic  weight (r + 1 - |k|)^2                      total (r + 1)^2 + 2 (1^2 + ... + r^2)
//
// A pass reads the source rectangle (the whole source when null) placed with its top-left at
// (x, y) of dst and writes each output word without blending. Positions beyond the rectangle's
// ends read its first or last pixel. When the source has the has-alpha flag, pixels with alpha 0
// leave the colour average (they still lower the averaged alpha). With grow set, the output
// reaches r pixels beyond both ends with a soft alpha edge: edge reads have their alpha cleared,
// and a source without the has-alpha flag is read as opaque.
//
// A negative radius counts as 0; a radius beyond the largest picture side (kMaxSurfaceSide)
// counts as that side. A source rectangle is cut to the source image. dst and src must be
// different images.

#include "raster/geometry.h"

class CSurface;

void BlurBoxH(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect, int radius,
              bool grow);
void BlurBoxV(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect, int radius,
              bool grow);
void BlurTentH(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
               int radius, bool grow);
void BlurTentV(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
               int radius, bool grow);
void BlurQuadraticH(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                    int radius, bool grow);
void BlurQuadraticV(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                    int radius, bool grow);
