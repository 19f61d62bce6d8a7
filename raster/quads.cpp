/*
 * Draws quads by packing the arguments into a descriptor and handing it to a loop chosen from the
 * blend mode, the source's alpha and the opacity. Some modes have dedicated loops; the rest
 * combine a pixel operator with a weight source in a generic compositing loop. Only the
 * translucent Normal tint is blended pixel by pixel here. The weight source is shared and keeps a
 * partial opacity until the next request, so each drawer fetches it in the same expression that
 * runs the loop.
 */
#include "raster/quads.h"

#include <algorithm>
#include <array>

#include "raster/affine_kernels.h"
#include "raster/affine_setup.h"
#include "raster/color_fill.h"
#include "raster/layer_composite.h"
#include "raster/pixel_operator.h"
#include "raster/surface.h"

namespace {

using Pixel = std::uint32_t;

// The quad only borrows: it holds the addresses of both surfaces and the clip pointer, so it must
// not outlive the drawing call. Destination corner i is paired with source corner i, which is why
// both sets need the same order.
CTexturedQuad MakeQuad(CSurface& dst, CIntPoint d1, CIntPoint d2, CIntPoint d3, CIntPoint d4,
                       const CIntRect* clipRect, const CSurface& src, CIntPoint s1, CIntPoint s2,
                       CIntPoint s3, CIntPoint s4) {
  CTexturedQuad quad;
  quad.dst = &dst;
  quad.dstCorners[0] = d1, quad.dstCorners[1] = d2, quad.dstCorners[2] = d3,
  quad.dstCorners[3] = d4;
  quad.clipRect = clipRect;
  quad.src = &src;
  quad.srcCorners[0] = s1, quad.srcCorners[1] = s2, quad.srcCorners[2] = s3,
  quad.srcCorners[3] = s4;
  return quad;
}

// The four nearest affine members of one of the modes 1..6.
struct CAffineFamily {
  // The choice has two axes: whether the source has alpha, and whether an opacity below full must
  // be passed along. The two opacity members therefore take an extra int.
  void (*plain)(const CTexturedQuad&);
  void (*alpha)(const CTexturedQuad&);
  void (*opacity)(const CTexturedQuad&, int);
  void (*alphaOpacity)(const CTexturedQuad&, int);
};

// Entry mode - 1 serves a mode, so the row order is fixed by the mode numbers: mode 3 reads entry
// 2, the Sub family. DrawTexturedQuad takes its upper limit from the array's size, so an added row
// also redirects the next mode here.
constexpr std::array<CAffineFamily, 6> kAffineFamilies = {{
    {&BlitNormalAffine, &BlitNormalAffineAlpha, &BlitNormalAffineOpacity,
     &BlitNormalAffineAlphaOpacity},
    {&BlitAddAffine, &BlitAddAffineAlpha, &BlitAddAffineOpacity, &BlitAddAffineAlphaOpacity},
    {&BlitSubAffine, &BlitSubAffineAlpha, &BlitSubAffineOpacity, &BlitSubAffineAlphaOpacity},
    {&BlitMultiplyAffine, &BlitMultiplyAffineAlpha, &BlitMultiplyAffineOpacity,
     &BlitMultiplyAffineAlphaOpacity},
    {&BlitScreenAffine, &BlitScreenAffineAlpha, &BlitScreenAffineOpacity,
     &BlitScreenAffineAlphaOpacity},
    {&BlitOverlayAffine, &BlitOverlayAffineAlpha, &BlitOverlayAffineOpacity,
     &BlitOverlayAffineAlphaOpacity},
}};

// The Normal tinted loop at a tint alpha below 255: texels multiplied by the tint, blended by
// the tint alpha (times the texel alpha when the source has alpha); the alpha byte is kept.
void BlendTintedQuad(const CTexturedQuad& quad, Pixel tint) {
  CSurface& dst = *quad.dst;
  const CSurface& src = *quad.src;
  CIntRect area = dst.GetBounds();
  // Without a clip rectangle the area stays the whole surface.
  if (quad.clipRect != nullptr && !ClipRect(area, area, *quad.clipRect)) return;
  // An empty row range to begin with: the loop below runs no row unless the setup replaces these
  // values.
  int top = 0;
  int bottom = -1;
  CQuadScan scan;
  scan.SetUpQuadUV(area, quad.dstCorners[0], quad.dstCorners[1], quad.dstCorners[2],
                   quad.dstCorners[3], quad.srcCorners[0], quad.srcCorners[1], quad.srcCorners[2],
                   quad.srcCorners[3], top, bottom);
  // At most 254 here, because the caller sends 255 to other loops. The pixel weight w cannot
  // exceed it, so the unsigned 256 - w below never wraps.
  const int tintAlpha = static_cast<int>(tint >> 24);
  const bool hasAlpha = src.HasAlpha();
  // Last valid column and row; the clamps below need a texture of at least one texel, or their
  // bounds would be reversed.
  const int maxX = src.GetWidth() - 1;
  const int maxY = src.GetHeight() - 1;
  for (int row = top; row <= bottom; ++row) {
    int x0, x1, u, v, du, dv, count;
    if (!scan.GetSpanUV(row, area, x0, x1, u, v, du, dv, count)) continue;
    Pixel* out = dst.GetRow(row) + x0;
    for (int i = 0; i < count; ++i, u += du, v += dv) {
      // Coordinates are 16.16, so 0x00028000 (2.5) reads column 2. Clamping follows the shift, and
      // a coordinate just left of the texture becomes -1 and then column 0.
      const Pixel t = src.GetRow(std::clamp(v >> 16, 0, maxY))[std::clamp(u >> 16, 0, maxX)];
      // The + 1 lets an opaque texel keep the whole tint alpha, since 256 x a >> 8 = a. Texel
      // alpha 127 with tint alpha 128 gives 128 x 128 >> 8 = 64.
      const Pixel w = hasAlpha ? (((t >> 24) + 1) * static_cast<Pixel>(tintAlpha)) >> 8
                               : static_cast<Pixel>(tintAlpha);
      Pixel result = out[i] & 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        // Texel 200 under tint 128 gives 100; at w = 64 over a destination of 40 the result is
        // (100 x 64 + 40 x 192) >> 8 = 55. The two weights add up to 256, so a channel stays
        // within its byte and cannot spill into the next.
        const Pixel tinted = (PixelChannel(t, c) * PixelChannel(tint, c)) >> 8;
        result |= ((tinted * w + PixelChannel(out[i], c) * (256 - w)) >> 8) << (8 * c);
      }
      out[i] = result;
    }
  }
}

}  // namespace

// There is no separate opacity; the colour goes on whole, alpha byte included. The operator is
// looked up before any drawing, so a mode outside 1..28 ends the program even for a quad that
// would be clipped away.
void FillQuad(CSurface& dst, CIntPoint p1, CIntPoint p2, CIntPoint p3, CIntPoint p4,
              const CIntRect* clipRect, std::uint32_t colour, int mode) {
  CColorQuad quad;
  quad.dst = &dst;
  quad.corners[0] = p1, quad.corners[1] = p2, quad.corners[2] = p3, quad.corners[3] = p4;
  quad.clipRect = clipRect;
  ComposeColorQuad(GetPixelOperator(mode), quad, colour);
}

void FillQuadGouraud(CSurface& dst, CIntPoint p1, CIntPoint p2, CIntPoint p3, CIntPoint p4,
                     const CIntRect* clipRect, std::uint32_t c1, std::uint32_t c2, std::uint32_t c3,
                     std::uint32_t c4, int opacity, int mode) {
  CColorQuad quad;
  quad.dst = &dst;
  quad.corners[0] = p1, quad.corners[1] = p2, quad.corners[2] = p3, quad.corners[3] = p4;
  quad.clipRect = clipRect;
  // Entry i is the colour of corner i, so this order must follow the corners above.
  const std::uint32_t colours[4] = {c1, c2, c3, c4};
  ComposeColorQuadGouraud(GetPixelOperator(mode), quad, colours, opacity);
}

void DrawTexturedQuad(CSurface& dst, CIntPoint d1, CIntPoint d2, CIntPoint d3, CIntPoint d4,
                      const CIntRect* clipRect, const CSurface& src, CIntPoint s1, CIntPoint s2,
                      CIntPoint s3, CIntPoint s4, int opacity, int mode) {
  const CTexturedQuad quad = MakeQuad(dst, d1, d2, d3, d4, clipRect, src, s1, s2, s3, s4);
  const bool hasAlpha = src.HasAlpha();
  // Mode 0 and negative modes fail this test too and reach GetPixelOperator, which ends the
  // program on them.
  if (mode >= 1 && mode <= static_cast<int>(kAffineFamilies.size())) {
    const CAffineFamily& family = kAffineFamilies[static_cast<std::size_t>(mode - 1)];
    // Anything above 254 counts as full, the same limit GetOpacitySource uses on the generic path.
    if (opacity > 254) {
      (hasAlpha ? family.alpha : family.plain)(quad);
    } else {
      (hasAlpha ? family.alphaOpacity : family.opacity)(quad, opacity);
    }
    return;
  }
  ComposeAffine(GetOpacitySource(hasAlpha, opacity), GetPixelOperator(mode), quad);
}

void DrawTexturedQuadSmooth(CSurface& dst, CIntPoint d1, CIntPoint d2, CIntPoint d3, CIntPoint d4,
                            const CIntRect* clipRect, const CSurface& src, CIntPoint s1,
                            CIntPoint s2, CIntPoint s3, CIntPoint s4, int opacity, int mode) {
  const CTexturedQuad quad = MakeQuad(dst, d1, d2, d3, d4, clipRect, src, s1, s2, s3, s4);
  const bool hasAlpha = src.HasAlpha();
  // Only Normal has dedicated bilinear loops; modes 2 to 6, which have their own nearest loops,
  // take the generic path here.
  if (mode != 1) {
    ComposeAffineSmooth(GetOpacitySource(hasAlpha, opacity), GetPixelOperator(mode), quad, nullptr);
  } else if (opacity == 255) {
    (hasAlpha ? BlitNormalAffineSmoothAlpha : BlitNormalAffineSmooth)(quad);
  } else {
    (hasAlpha ? BlitNormalAffineSmoothAlphaOpacity : BlitNormalAffineSmoothOpacity)(quad, opacity);
  }
}

void DrawTexturedQuadGouraud(CSurface& dst, CIntPoint d1, CIntPoint d2, CIntPoint d3, CIntPoint d4,
                             const CIntRect* clipRect, const CSurface& src, CIntPoint s1,
                             CIntPoint s2, CIntPoint s3, CIntPoint s4, std::uint32_t c1,
                             std::uint32_t c2, std::uint32_t c3, std::uint32_t c4, int opacity,
                             int mode) {
  const CTexturedQuad quad = MakeQuad(dst, d1, d2, d3, d4, clipRect, src, s1, s2, s3, s4);
  const std::uint32_t colours[4] = {c1, c2, c3, c4};
  // Normal has no shortcut when shaded: every mode goes through its operator, with opacity and
  // texel alpha merged in the weight source.
  ComposeAffineGouraud(GetOpacitySource(src.HasAlpha(), opacity), GetPixelOperator(mode), quad,
                       colours);
}

void DrawTexturedQuadTinted(CSurface& dst, CIntPoint d1, CIntPoint d2, CIntPoint d3, CIntPoint d4,
                            const CIntRect* clipRect, const CSurface& src, CIntPoint s1,
                            CIntPoint s2, CIntPoint s3, CIntPoint s4, std::uint32_t tint,
                            int mode) {
  const CTexturedQuad quad = MakeQuad(dst, d1, d2, d3, d4, clipRect, src, s1, s2, s3, s4);
  if (mode != 1) {
    // The weight source is requested at full opacity, so it carries only the texel alpha, or a
    // constant 255. The tint travels separately with its alpha byte intact.
    ComposeAffineTinted(GetOpacitySource(src.HasAlpha(), 255), GetPixelOperator(mode), quad, tint);
    return;
  }
  // BlendTintedQuad reads and writes rows without testing for pixel memory itself, so this check
  // has to come first.
  if (!HasPixelMemory(dst) || !HasPixelMemory(src)) return;
  if ((tint >> 24) == 255) {
    (src.HasAlpha() ? BlitNormalAffineTintedAlpha : BlitNormalAffineTinted)(quad, tint);
  } else {
    // A tint alpha of 0 also comes here: every weight is then 0 and each pixel is rewritten with
    // its own value, d x 256 >> 8 = d.
    BlendTintedQuad(quad, tint);
  }
}
