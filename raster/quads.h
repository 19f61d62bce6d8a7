#pragma once
// The quad drawers of the software 3D renderer and of the free-form picture distortions: a
// quad filled with one colour or with colours interpolated from its corners, and a texture
// mapped affinely onto a quad (nearest, bilinear, shaded by corner colours, or tinted), each
// through a blend mode 1..28 and an opacity 0..255.
//
// Corners are 16.16 fixed-point points, destination and source in the same order (top-left,
// top-right, bottom-right, bottom-left of the source rectangle); a triangle repeats one corner.
// Texture coordinates outside the texture read its nearest edge texel.

#include <cstdint>

#include "raster/geometry.h"

class CSurface;

void FillQuad(CSurface& dst, CIntPoint p1, CIntPoint p2, CIntPoint p3, CIntPoint p4,
              const CIntRect* clipRect, std::uint32_t colour, int mode);
void FillQuadGouraud(CSurface& dst, CIntPoint p1, CIntPoint p2, CIntPoint p3, CIntPoint p4,
                     const CIntRect* clipRect, std::uint32_t c1, std::uint32_t c2, std::uint32_t c3,
                     std::uint32_t c4, int opacity, int mode);
void DrawTexturedQuad(CSurface& dst, CIntPoint d1, CIntPoint d2, CIntPoint d3, CIntPoint d4,
                      const CIntRect* clipRect, const CSurface& src, CIntPoint s1, CIntPoint s2,
                      CIntPoint s3, CIntPoint s4, int opacity, int mode);
void DrawTexturedQuadSmooth(CSurface& dst, CIntPoint d1, CIntPoint d2, CIntPoint d3, CIntPoint d4,
                            const CIntRect* clipRect, const CSurface& src, CIntPoint s1,
                            CIntPoint s2, CIntPoint s3, CIntPoint s4, int opacity, int mode);
void DrawTexturedQuadGouraud(CSurface& dst, CIntPoint d1, CIntPoint d2, CIntPoint d3, CIntPoint d4,
                             const CIntRect* clipRect, const CSurface& src, CIntPoint s1,
                             CIntPoint s2, CIntPoint s3, CIntPoint s4, std::uint32_t c1,
                             std::uint32_t c2, std::uint32_t c3, std::uint32_t c4, int opacity,
                             int mode);
// The tint's alpha is the opacity.
void DrawTexturedQuadTinted(CSurface& dst, CIntPoint d1, CIntPoint d2, CIntPoint d3, CIntPoint d4,
                            const CIntRect* clipRect, const CSurface& src, CIntPoint s1,
                            CIntPoint s2, CIntPoint s3, CIntPoint s4, std::uint32_t tint, int mode);
