// Operations that change the pixels of an axis-aligned rectangle in place with one colour.
//
// Every operation clips rect to the surface and to clipRect (null: none) and does nothing when the
// result is empty. A colour is 0xAARRGGBB; where an operation is weighted, its alpha byte a is the
// weight and a = 0 does nothing. Only FillRectColor writes the alpha byte; the others keep it.
// Each call picks its form by ChooseKernelForm (raster/kernel_switches.h); all forms write the same
// bytes.
#pragma once

#include <cstdint>

#include "raster/geometry.h"

class CSurface;

// Every pixel of the surface becomes colour; nothing when it has no pixels.
void FillImage(CSurface& dst, uint32_t colour);

// Whole pixel := colour.
void FillRectColor(CSurface& dst, const CIntRect& rect, uint32_t colour, const CIntRect* clipRect);
// d := ((d * (256 - a)) >> 8) + ((c * a) >> 8).
void BlendRectColor(CSurface& dst, const CIntRect& rect, uint32_t colour, const CIntRect* clipRect);
// d := (d >> 1) + (c >> 1).
void AverageRectColor(CSurface& dst, const CIntRect& rect, uint32_t colour,
                      const CIntRect* clipRect);
// d := (d * level) >> 8, level 0..255.
void ScaleRect(CSurface& dst, const CIntRect& rect, int level, const CIntRect* clipRect);
// d := d >> 1.
void HalveRect(CSurface& dst, const CIntRect& rect, const CIntRect* clipRect);
// d := d >> n; n is taken within 0..8 (8 and beyond give black).
void ShiftRect(CSurface& dst, const CIntRect& rect, int n, const CIntRect* clipRect);
// d := min(255, d + ((c * a) >> 8)); without Opacity a = 255 (the colour's alpha is ignored).
void AddRectColor(CSurface& dst, const CIntRect& rect, uint32_t colour, const CIntRect* clipRect);
void AddRectColorOpacity(CSurface& dst, const CIntRect& rect, uint32_t colour,
                         const CIntRect* clipRect);
// d := max(0, d - ((c * a) >> 8)); without Opacity a = 255.
void SubRectColor(CSurface& dst, const CIntRect& rect, uint32_t colour, const CIntRect* clipRect);
void SubRectColorOpacity(CSurface& dst, const CIntRect& rect, uint32_t colour,
                         const CIntRect* clipRect);
// d := (d * c') >> 8 with c' = c, or with Opacity c' = 255 - (((256 - c) * a) >> 8).
void MultiplyRectColor(CSurface& dst, const CIntRect& rect, uint32_t colour,
                       const CIntRect* clipRect);
void MultiplyRectColorOpacity(CSurface& dst, const CIntRect& rect, uint32_t colour,
                              const CIntRect* clipRect);
// d := 255 - (((255 - d) * (255 - c')) >> 8) with c' = c, or with Opacity c' = (c * a) >> 8.
void ScreenRectColor(CSurface& dst, const CIntRect& rect, uint32_t colour,
                     const CIntRect* clipRect);
void ScreenRectColorOpacity(CSurface& dst, const CIntRect& rect, uint32_t colour,
                            const CIntRect* clipRect);
// t := trunc(a * (c - 128) / 256); d <= 128: d := (d * (128 + t)) >> 7, else
// d := 255 - trunc((255 - d) * (128 - t) / 128); without Opacity a = 255.
void OverlayRectColor(CSurface& dst, const CIntRect& rect, uint32_t colour,
                      const CIntRect* clipRect);
void OverlayRectColorOpacity(CSurface& dst, const CIntRect& rect, uint32_t colour,
                             const CIntRect* clipRect);
