#pragma once
// Compositing loops: walk the destination pixels of one drawing call and combine each with a
// source through a pixel operator and a weight source (or a two-source operator), for pictures
// placed straight, scaled or by an affine map, with nearest or bilinear sampling; plus the
// set-ups that turn a transform and a source rectangle into the loops' inputs, and the
// mask-wipe loops.
//
// Every loop reads its sources only inside their pixels, whatever placement the caller passes:
// positions that rounding carries past an edge take the nearest edge pixel, and a source
// without pixels draws nothing.

#include <cstdint>

#include "raster/affine_kernels.h"
#include "raster/geometry.h"

class CSurface;
class CTransform2D;
class CPixelOperator;
class CPairOperator;
class COpacitySource;

// ---- Set-ups: each returns false when nothing is to be drawn -------------------------------

// The draw's opacity: trunc(transform alpha x 255), capped at 255; 0 or below draws nothing.
int OpacityFromTransform(const CTransform2D& transform);

// The rounded destination rectangle of the source rectangle (or the whole source).
bool SetUpStraightBlit(const CSurface& src, const CTransform2D& transform, const CIntRect* srcRect,
                       CIntRect& outRect, int& opacity);
// The unrounded destination rectangle.
bool SetUpScaledBlit(const CSurface& src, const CTransform2D& transform, const CIntRect* srcRect,
                     CDoubleRect& outRect, int& opacity);
// Corners for nearest sampling: the source edges end at right x 65536 - 1 and bottom x 65536 - 1.
bool SetUpAffineBlit(const CSurface& src, const CTransform2D& transform, const CIntRect* srcRect,
                     bool flipH, bool flipV, CIntPoint srcCorners[4], CIntPoint dstCorners[4],
                     int& opacity);
// Corners for bilinear sampling: the source edges end at right x 65536 and bottom x 65536.
bool SetUpAffineBlitSmooth(const CSurface& src, const CTransform2D& transform,
                           const CIntRect* srcRect, bool flipH, bool flipV, CIntPoint srcCorners[4],
                           CIntPoint dstCorners[4], int& opacity);

// ---- Image loops ---------------------------------------------------------------------------

// Source rectangle's top-left at destination pixel (x, y), 1:1.
void ComposeStraight(const COpacitySource& weights, const CPixelOperator& op, CSurface& dst, int x,
                     int y, const CSurface& src, const CIntRect* srcRect, const CIntRect* clipRect);
// Source rectangle stretched onto dstRect, nearest sampling.
void ComposeScaled(const COpacitySource& weights, const CPixelOperator& op, CSurface& dst,
                   const CDoubleRect& dstRect, const CSurface& src, const CIntRect* srcRect,
                   const CIntRect* clipRect);
// The same with bilinear sampling.
void ComposeScaledSmooth(const COpacitySource& weights, const CPixelOperator& op, CSurface& dst,
                         const CDoubleRect& dstRect, const CSurface& src, const CIntRect* srcRect,
                         const CIntRect* clipRect);
// A quad, nearest sampling at (u >> 16, v >> 16).
void ComposeAffine(const COpacitySource& weights, const CPixelOperator& op,
                   const CTexturedQuad& quad);
// A quad, bilinear sampling at (u - 32767, v - 32767) within srcRect (null: the whole source).
void ComposeAffineSmooth(const COpacitySource& weights, const CPixelOperator& op,
                         const CTexturedQuad& quad, const CIntRect* srcRect);
// A quad whose texels are multiplied by a tint; the weight is (tint alpha x (weight + 1)) >> 8.
void ComposeAffineTinted(const COpacitySource& weights, const CPixelOperator& op,
                         const CTexturedQuad& quad, std::uint32_t tint);
// A quad with a colour per corner (ARGB) interpolated across it: the texel's channels are
// multiplied by the colour's and the weight by its alpha.
void ComposeAffineGouraud(const COpacitySource& weights, const CPixelOperator& op,
                          const CTexturedQuad& quad, const std::uint32_t colours[4]);

// ---- Two-source loops ----------------------------------------------------------------------

// A at (x, y), B at (xB, yB); only pixels covered by both are drawn.
void ComposePairStraight(const CPairOperator& op, CSurface& dst, int x, int y, const CSurface& a,
                         const CIntRect* srcRectA, const CSurface& b, int xB, int yB,
                         const CIntRect* clipRect);
// A's source rectangle stretched onto dstRect; B read at the same source coordinates. Only the
// part of A's rectangle that B covers is drawn, on the matching part of dstRect.
void ComposePairScaled(const CPairOperator& op, CSurface& dst, const CDoubleRect& dstRect,
                       const CSurface& a, const CIntRect* srcRectA, const CSurface& b,
                       const CIntRect* clipRect);
void ComposePairScaledSmooth(const CPairOperator& op, CSurface& dst, const CDoubleRect& dstRect,
                             const CSurface& a, const CIntRect* srcRectA, const CSurface& b,
                             const CIntRect* clipRect);
// A on the quad (quad.src is A); B at the same source positions; pixels outside B are skipped.
void ComposePairAffine(const CPairOperator& op, const CTexturedQuad& quad, const CSurface& b);
// Bilinear: A repeats its edge pixels; B fades out at its edges (replaced neighbours lose their
// alpha) and is 0 where no neighbour lies inside it.
void ComposePairAffineSmooth(const CPairOperator& op, const CTexturedQuad& quad, const CSurface& b);

// ---- Mask wipes ----------------------------------------------------------------------------

// The step and offset of one wipe draw, and the level of a mask word: a pixel shows fully at
// level 65536 and above and not at all at 0 and below. Softness below 1 counts as 1; a progress
// that is not a number gives offset 0.
struct CMaskWipeLevels {
  std::int64_t step;
  std::int64_t offset;

  CMaskWipeLevels(int softness, double progress);
  std::int64_t Level(std::uint32_t maskWord) const {
    return step * static_cast<std::int64_t>(maskWord & 0xFFu) - offset;
  }
};

// A colour wiped in by a mask placed at (x, y): pixels with low mask values (the mask word's
// low byte) drop out first as progress grows, each fading over softness (>= 1) levels.
void ComposeColorMaskWipe(const CPixelOperator& op, CSurface& dst, int x, int y,
                          const CIntRect* clipRect, std::uint32_t colour, const CSurface& mask,
                          const CIntRect* maskRect, int softness, double progress);

// Normal-mode picture wipes through a mask at (maskX, maskY): without alpha at full opacity,
// without alpha at opacity 1..254, and with alpha at any opacity.
void MaskWipeNormal(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                    const CIntRect* clipRect, const CSurface& mask, int softness, int maskX,
                    int maskY, double progress);
void MaskWipeNormalOpacity(CSurface& dst, int x, int y, const CSurface& src,
                           const CIntRect* srcRect, const CIntRect* clipRect, const CSurface& mask,
                           int softness, int maskX, int maskY, double progress, int opacity);
void MaskWipeNormalAlphaOpacity(CSurface& dst, int x, int y, const CSurface& src,
                                const CIntRect* srcRect, const CIntRect* clipRect,
                                const CSurface& mask, int softness, int maskX, int maskY,
                                double progress, int opacity);
