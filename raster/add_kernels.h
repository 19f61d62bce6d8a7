// The kernels of blend mode 2 (Add): d = min(d + s', 255) on B, G, R with the weighted source
// s' = s; (o*s) >> 8; s >> 1 (Half, o = 128); s at a = 255, else (s*a) >> 8 (a = 0 leaves the
// pixel); (s*w) >> 8 with w = ((a+1)*o) >> 8. The destination's alpha byte is kept. Straight and
// scaled members as the other families (raster/blit_kernels.h); every form writes the same bytes.
#pragma once

#include <cstdint>

#include "raster/geometry.h"

class CSurface;

void BlitAdd(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
             const CIntRect* clipRect);
void BlitAddOpacity(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                    uint8_t opacity, const CIntRect* clipRect);
void BlitAddHalf(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                 const CIntRect* clipRect);
void BlitAddAlpha(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                  const CIntRect* clipRect);
void BlitAddAlphaOpacity(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                         uint8_t opacity, const CIntRect* clipRect);
void BlitAddScaled(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                   const CIntRect* srcRect, const CIntRect* clipRect);
void BlitAddScaledOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                          const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect);
void BlitAddScaledAlpha(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                        const CIntRect* srcRect, const CIntRect* clipRect);
void BlitAddScaledAlphaOpacity(CSurface& dst, const CDoubleRect& dstRect, const CSurface& src,
                               const CIntRect* srcRect, uint8_t opacity, const CIntRect* clipRect);
