// Bilinear-filtered Normal kernels: the source rectangle (null: the whole source) stretched onto
// the destination rectangle of doubles, each destination pixel mixed from the two-by-two source
// pixels around its centre with 8-bit weights. A rectangle offset by a fraction of a pixel
// resamples the picture at that offset; whole-pixel positions at the source's size reproduce it
// exactly.
//
// The mixes never read outside the sampling bounds: the source rectangle when it is given and ends
// left of the image's right edge, else the whole image (always within the image).
//   BlitNormalScaledSmooth: the destination pixel becomes the sample S, all four bytes.
//   Opacity: d = (S*o + d*(256-o)) >> 8 on B, G, R; Alpha: the same with w = S's alpha (no
//   shortcut); AlphaOpacity: w = (S's alpha * o) >> 8. These keep the destination's alpha byte.
#pragma once

#include <cstdint>

#include "raster/geometry.h"

class CSurface;

void BlitNormalScaledSmooth(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                            const CIntRect* srcRect, const CIntRect* clipRect);
void BlitNormalScaledSmoothOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                                   const CIntRect* srcRect, uint8_t opacity,
                                   const CIntRect* clipRect);
void BlitNormalScaledSmoothAlpha(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                                 const CIntRect* srcRect, const CIntRect* clipRect);
void BlitNormalScaledSmoothAlphaOpacity(CSurface& dst, const CDoubleRect& dstRect,
                                        const CSurface& src, const CIntRect* srcRect,
                                        uint8_t opacity, const CIntRect* clipRect);
