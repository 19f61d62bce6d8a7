#pragma once
// Affine kernels: a picture drawn onto an arbitrary quad (rotated, mirrored, flipped, or a face
// of the 3D renderer) and a quad filled with one colour, for blend modes 1 to 6. Each member is
// one loop over the rows of the quad's scan set-up; the weight kind is fixed per member, so no
// pixel decides it. The wide form (AVX2) is the same arithmetic compiled for wider vectors (for
// the bilinear members, regrouped exactly for 16-bit lanes) and writes the same bytes as the
// plain form; the kernel switches choose it per call.
//
// Notation of the comments: s a source channel, d the destination channel, a the source alpha,
// o the opacity 1..254. Unless stated, only B, G and R change.

#include <cstdint>

#include "raster/geometry.h"

class CSurface;

// A picture drawn onto a quad: destination corner i (16.16 destination pixels) shows source
// position i (16.16 source pixels); corners run top-left, top-right, bottom-right, bottom-left
// of the source rectangle, flips already applied. Source reads stay inside the source's pixels
// whatever corners are passed; a source without pixels draws nothing.
struct CTexturedQuad {
  CSurface* dst = nullptr;
  CIntPoint dstCorners[4];
  const CIntRect* clipRect = nullptr;
  const CSurface* src = nullptr;
  CIntPoint srcCorners[4];
};

// A quad to be filled with a colour.
struct CColorQuad {
  CSurface* dst = nullptr;
  CIntPoint corners[4];
  const CIntRect* clipRect = nullptr;
};

// ---- Textured, nearest sampling at (u >> 16, v >> 16) --------------------------------------

// Normal: the whole source pixel; (s o + d (256 - o)) >> 8 with alpha 0; a = 0 leaves, a = 255
// copies, else (s a + d (256 - a)) >> 8 with alpha 0; w = (a (o + 1)) >> 8 likewise.
void BlitNormalAffine(const CTexturedQuad& quad);
void BlitNormalAffineOpacity(const CTexturedQuad& quad, int opacity);
void BlitNormalAffineAlpha(const CTexturedQuad& quad);
void BlitNormalAffineAlphaOpacity(const CTexturedQuad& quad, int opacity);
// Add: min(d + s', 255) with s' = s, (s o) >> 8, (s a) >> 8, (s w) >> 8; alpha kept.
void BlitAddAffine(const CTexturedQuad& quad);
void BlitAddAffineOpacity(const CTexturedQuad& quad, int opacity);
void BlitAddAffineAlpha(const CTexturedQuad& quad);
void BlitAddAffineAlphaOpacity(const CTexturedQuad& quad, int opacity);
// Sub: max(d - s', 0) with the same s'; alpha kept.
void BlitSubAffine(const CTexturedQuad& quad);
void BlitSubAffineOpacity(const CTexturedQuad& quad, int opacity);
void BlitSubAffineAlpha(const CTexturedQuad& quad);
void BlitSubAffineAlphaOpacity(const CTexturedQuad& quad, int opacity);
// Multiply: (s' d) >> 8 with the source pulled toward white by the weights; alpha kept.
void BlitMultiplyAffine(const CTexturedQuad& quad);
void BlitMultiplyAffineOpacity(const CTexturedQuad& quad, int opacity);
void BlitMultiplyAffineAlpha(const CTexturedQuad& quad);
void BlitMultiplyAffineAlphaOpacity(const CTexturedQuad& quad, int opacity);
// Screen: 255 - ((k (255 - d)) >> 8) with k the inverted weighted source; alpha 0.
void BlitScreenAffine(const CTexturedQuad& quad);
void BlitScreenAffineOpacity(const CTexturedQuad& quad, int opacity);
void BlitScreenAffineAlpha(const CTexturedQuad& quad);
void BlitScreenAffineAlphaOpacity(const CTexturedQuad& quad, int opacity);
// Overlay: decided by d (<= 128 darkens, above lightens), the source pulled toward grey by the
// weights; alpha 0.
void BlitOverlayAffine(const CTexturedQuad& quad);
void BlitOverlayAffineOpacity(const CTexturedQuad& quad, int opacity);
void BlitOverlayAffineAlpha(const CTexturedQuad& quad);
void BlitOverlayAffineAlphaOpacity(const CTexturedQuad& quad, int opacity);

// ---- Textured, bilinear sampling (Normal) ----------------------------------------------------

// The sample c at (u - 0x7FFF, v - 0x7FFF), edges repeating the outermost pixels: d = c; the mix
// (d (256 - o) + c o) >> 8; with the sample's alpha ca: 0 leaves, 255 copies, else the mix by
// ca; by w = (ca (o + 1)) >> 8 likewise. Blended pixels get alpha 0.
void BlitNormalAffineSmooth(const CTexturedQuad& quad);
void BlitNormalAffineSmoothOpacity(const CTexturedQuad& quad, int opacity);
void BlitNormalAffineSmoothAlpha(const CTexturedQuad& quad);
void BlitNormalAffineSmoothAlphaOpacity(const CTexturedQuad& quad, int opacity);

// ---- Textured and tinted (Normal, full opacity) ---------------------------------------------

// d = (s t) >> 8 with t the tint's channel, alpha 0; with alpha:
// d = (d (256 - a) + a ((s t) >> 8)) >> 8, alpha 0.
void BlitNormalAffineTinted(const CTexturedQuad& quad, std::uint32_t tint);
void BlitNormalAffineTintedAlpha(const CTexturedQuad& quad, std::uint32_t tint);

// ---- Colour quads (colour ARGB; its alpha byte is the weight) -------------------------------

void FillQuadColor(const CColorQuad& quad, std::uint32_t colour);
void BlendQuadColor(const CColorQuad& quad, std::uint32_t colour);
void AddQuadColorOpacity(const CColorQuad& quad, std::uint32_t colour);
void SubQuadColorOpacity(const CColorQuad& quad, std::uint32_t colour);
void MultiplyQuadColorOpacity(const CColorQuad& quad, std::uint32_t colour);
void ScreenQuadColorOpacity(const CColorQuad& quad, std::uint32_t colour);
void OverlayQuadColorOpacity(const CColorQuad& quad, std::uint32_t colour);
// The members above with the colour's alpha byte taken as 255.
void AddQuadColor(const CColorQuad& quad, std::uint32_t colour);
void SubQuadColor(const CColorQuad& quad, std::uint32_t colour);
void MultiplyQuadColor(const CColorQuad& quad, std::uint32_t colour);
void ScreenQuadColor(const CColorQuad& quad, std::uint32_t colour);
void OverlayQuadColor(const CColorQuad& quad, std::uint32_t colour);
