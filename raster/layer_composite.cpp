// Compositing loops over pixel operators, their set-ups, and the mask-wipe loops.

#include "raster/layer_composite.h"

#include <algorithm>
#include <cmath>

#include "foundation/math2d.h"
#include "raster/affine_kernels_sampling.h"
#include "raster/affine_setup.h"
#include "raster/pixel_operator.h"
#include "raster/surface.h"

using sampling::CanDrawQuad;
using sampling::ClipArea;
using sampling::CSampleBounds;
using sampling::ForEachQuadSpan;
using sampling::HasPixels;
using sampling::kChunk;
using Pixel = std::uint32_t;

// ---- Set-ups -------------------------------------------------------------------------------

int OpacityFromTransform(const CTransform2D& transform) {
  // The result is cut down, not rounded: an alpha of 0.5 gives 127.5 and so 127. Below 1/255 it is
  // 0, which the set-ups take as nothing to draw.
  const double scaled = transform.alpha * 255;
  if (!(scaled >= 1.0)) return 0;  // also NaN
  return scaled >= 255.0 ? 255 : static_cast<int>(scaled);
}

namespace {

// The size of the drawn part: the source rectangle's or the image's. False when it is empty.
bool SourceSize(const CSurface& src, const CIntRect* srcRect, int& width, int& height) {
  if (srcRect != nullptr) {
    // The rectangle is measured as given, without clipping it to the image; the clippers called by
    // the drawing loops see to that.
    width = srcRect->right - srcRect->left;
    height = srcRect->bottom - srcRect->top;
  } else {
    src.GetSize(width, height);
  }
  return width > 0 && height > 0;
}

// The corners of both affine set-ups; edgeLess is 1 for nearest sampling (edges end one 16.16
// unit inside the last pixel) and 0 for bilinear sampling.
bool SetUpAffineCorners(const CSurface& src, const CTransform2D& transform, const CIntRect* srcRect,
                        bool flipH, bool flipV, int edgeLess, CIntPoint srcCorners[4],
                        CIntPoint dstCorners[4], int& opacity) {
  // The opacity is stored before any return, so the caller gets it even when the result is false.
  // The corner arrays are filled only on the way to true, apart from the range check, which also
  // comes before both.
  opacity = OpacityFromTransform(transform);
  if (opacity == 0) return false;
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t right = 0;
  std::int64_t bottom = 0;
  if (srcRect != nullptr) {
    if (srcRect->right <= srcRect->left || srcRect->bottom <= srcRect->top) return false;
    // Widened to 64 bits before the multiplication, since a coordinate of 32768 or more would
    // overflow an int in 16.16 form.
    left = std::int64_t{srcRect->left} * 65536;
    top = std::int64_t{srcRect->top} * 65536;
    right = std::int64_t{srcRect->right} * 65536 - edgeLess;
    bottom = std::int64_t{srcRect->bottom} * 65536 - edgeLess;
  } else {
    int width = 0;
    int height = 0;
    src.GetSize(width, height);
    if (width <= 0 || height <= 0) return false;
    right = std::int64_t{width} * 65536 - edgeLess;
    bottom = std::int64_t{height} * 65536 - edgeLess;
  }
  // Source rectangles beyond the 16.16 range cannot be stepped through.
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  // Passing this makes the int casts below exact. An image 32768 pixels wide just passes for
  // nearest sampling, where its right edge is 2^31 - 1, but fails for bilinear sampling, where the
  // edge is 2^31 itself.
  if (left <= -kLimit || top <= -kLimit || right >= kLimit || bottom >= kLimit) return false;
  // Adding edgeLess back gives the destination the full size: a 64-pixel width ends at 4194303 in
  // the source for nearest sampling, yet 4194304, exactly 64.0, is what gets mapped.
  transform.MapCornersFixed(static_cast<double>(right - left + edgeLess),
                            static_cast<double>(bottom - top + edgeLess), dstCorners);
  // Flips swap source edges only, after the destination corners are mapped. The quad therefore
  // stays where it is and the picture is mirrored inside it.
  if (flipH) std::swap(left, right);
  if (flipV) std::swap(top, bottom);
  const auto l = static_cast<int>(left);
  const auto t = static_cast<int>(top);
  const auto r = static_cast<int>(right);
  const auto b = static_cast<int>(bottom);
  srcCorners[0] = {l, t};
  srcCorners[1] = {r, t};
  srcCorners[2] = {r, b};
  srcCorners[3] = {l, b};
  return true;
}

}  // namespace

bool SetUpStraightBlit(const CSurface& src, const CTransform2D& transform, const CIntRect* srcRect,
                       CIntRect& outRect, int& opacity) {
  opacity = OpacityFromTransform(transform);
  int width = 0;
  int height = 0;
  if (opacity == 0 || !SourceSize(src, srcRect, width, height)) return false;
  // The rectangle starts at the origin, not at srcRect's own position: srcRect selects which
  // pixels are drawn, and the transform alone decides where they land.
  outRect = {0, 0, width, height};
  transform.MapRect(outRect);
  return !outRect.IsEmpty();
}

bool SetUpScaledBlit(const CSurface& src, const CTransform2D& transform, const CIntRect* srcRect,
                     CDoubleRect& outRect, int& opacity) {
  opacity = OpacityFromTransform(transform);
  int width = 0;
  int height = 0;
  if (opacity == 0 || !SourceSize(src, srcRect, width, height)) return false;
  outRect = {0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
  transform.MapRectF(outRect);
  // Both comparisons are false for NaN, so a transform that yields no usable number is turned away
  // together with an empty rectangle.
  return outRect.left < outRect.right && outRect.top < outRect.bottom;
}

bool SetUpAffineBlit(const CSurface& src, const CTransform2D& transform, const CIntRect* srcRect,
                     bool flipH, bool flipV, CIntPoint srcCorners[4], CIntPoint dstCorners[4],
                     int& opacity) {
  // The 1 keeps the last step of nearest sampling on the last pixel: an edge at exactly width x
  // 65536 would name the column after it.
  return SetUpAffineCorners(src, transform, srcRect, flipH, flipV, 1, srcCorners, dstCorners,
                            opacity);
}

bool SetUpAffineBlitSmooth(const CSurface& src, const CTransform2D& transform,
                           const CIntRect* srcRect, bool flipH, bool flipV, CIntPoint srcCorners[4],
                           CIntPoint dstCorners[4], int& opacity) {
  return SetUpAffineCorners(src, transform, srcRect, flipH, flipV, 0, srcCorners, dstCorners,
                            opacity);
}

// ---- Image loops ---------------------------------------------------------------------------

namespace {

// The texels of one scaled row: column left + ((xFrac + i xStep) >> 16), which is where the
// carried accumulator of the nearest clipper lands; columns are kept inside the image.
void GatherScaledRow(const Pixel* row, int width, int left, int xFrac, int xStep, int n,
                     Pixel* out) {
  // Since xStep is constant, the first and last columns bound all those between, so two tests
  // replace a clamp for each pixel. The products are 64-bit because a long row with a large step
  // can exceed an int.
  const std::int64_t first = left + (std::int64_t{xFrac} >> 16);
  const std::int64_t last = left + ((xFrac + std::int64_t{xStep} * (n - 1)) >> 16);
  if (first >= 0 && last < width && xStep >= 0) {
    // Starting at left is right only because the caller passes a fraction from 0 to 0xFFFF. Each
    // turn carries whole columns out of the accumulator: with a step of 0x18000 (1.5) and a
    // fraction of 0 the offsets from left run 0, 1, 3, 4.
    int column = left;
    int accumulator = xFrac;
    for (int i = 0; i < n; ++i) {
      out[i] = row[column];
      accumulator += xStep;
      column += accumulator >> 16;
      accumulator &= 0xFFFF;
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    const std::int64_t column = left + ((xFrac + std::int64_t{xStep} * i) >> 16);
    // Used when part of the run falls outside the image or steps backwards; the columns beyond an
    // edge repeat the edge pixel.
    out[i] = row[std::clamp<std::int64_t>(column, 0, width - 1)];
  }
}

int ClampRow(std::int64_t y, const CSurface& src) {
  // The limit is the whole image's height, not the source rectangle's. The image must have at
  // least one row, which the callers ensure with HasPixels.
  return static_cast<int>(std::clamp<std::int64_t>(y >> 16, 0, src.GetHeight() - 1));
}

// The bilinear sampling bounds of the scaled loops: the source rectangle when one is given and
// its right edge lies left of the image's right edge, else the whole image.
CSampleBounds ScaledSmoothBounds(const CSurface& src, const CIntRect* srcRect) {
  if (srcRect != nullptr && srcRect->right < src.GetWidth()) {
    return sampling::BoundsOf(src, srcRect);
  }
  return sampling::WholeImage(src);
}

}  // namespace

void ComposeStraight(const COpacitySource& weights, const CPixelOperator& op, CSurface& dst, int x,
                     int y, const CSurface& src, const CIntRect* srcRect,
                     const CIntRect* clipRect) {
  if (!HasPixels(dst) || !HasPixels(src)) return;
  CIntRect outDst;
  CIntRect outSrc;
  // Both rectangles come back clipped together, so a pixel at some offset in outDst pairs with the
  // one at the same offset in outSrc, and one width and height serve both.
  if (!ClipStraightBlitRects(dst, x, y, src, srcRect, clipRect, outDst, outSrc)) return;
  const int n = outDst.Width();
  for (int row = 0; row < outDst.Height(); ++row) {
    ComposeRow(weights, op, dst.GetRow(outDst.top + row) + outDst.left,
               src.GetRow(outSrc.top + row) + outSrc.left, n);
  }
}

void ComposeScaled(const COpacitySource& weights, const CPixelOperator& op, CSurface& dst,
                   const CDoubleRect& dstRect, const CSurface& src, const CIntRect* srcRect,
                   const CIntRect* clipRect) {
  if (!HasPixels(dst) || !HasPixels(src)) return;
  CScaledStepping step;
  if (!ClipScaledBlit(dst.GetBounds(), src.GetBounds(), srcRect, &dstRect, clipRect, step)) return;
  Pixel texels[kChunk];
  // Kept in 64 bits because the loop adds yStep once more after the last row, and that final
  // position need not fit an int.
  std::int64_t y = step.yStart;
  for (int row = step.dst.top; row < step.dst.bottom; ++row, y += step.yStep) {
    const Pixel* srcRow = src.GetRow(ClampRow(y, src));
    Pixel* dstRow = dst.GetRow(row) + step.dst.left;
    const int width = step.dst.Width();
    // Rows are worked in runs of at most kChunk so that the texels fit the fixed buffer on the
    // stack.
    for (int done = 0; done < width; done += kChunk) {
      const int n = std::min(kChunk, width - done);
      // The accumulator position of pixel `done`, split into whole columns and a fraction.
      const std::int64_t position = step.xFrac + std::int64_t{step.xStep} * done;
      // Each chunk's start is computed afresh from the row's start, so chunk borders do not shift
      // the sampling. With a step of 0x18000 and done = 3 the position is 0x48000: four whole
      // columns and a fraction of 0x8000.
      GatherScaledRow(srcRow, src.GetWidth(), step.src.left + static_cast<int>(position >> 16),
                      static_cast<int>(position & 0xFFFF), step.xStep, n, texels);
      ComposeRow(weights, op, dstRow + done, texels, n);
    }
  }
}

void ComposeScaledSmooth(const COpacitySource& weights, const CPixelOperator& op, CSurface& dst,
                         const CDoubleRect& dstRect, const CSurface& src, const CIntRect* srcRect,
                         const CIntRect* clipRect) {
  if (!HasPixels(dst) || !HasPixels(src)) return;
  CScaledStepping step;
  if (!ClipScaledBlitSmooth(dst.GetBounds(), src.GetBounds(), srcRect, &dstRect, clipRect, step)) {
    return;
  }
  const CSampleBounds bounds = ScaledSmoothBounds(src, srcRect);
  Pixel texels[kChunk];
  std::int64_t v = step.yStart;
  for (int row = step.dst.top; row < step.dst.bottom; ++row, v += step.yStep) {
    Pixel* dstRow = dst.GetRow(row) + step.dst.left;
    const int width = step.dst.Width();
    for (int done = 0; done < width; done += kChunk) {
      const int n = std::min(kChunk, width - done);
      // Unlike in ComposeScaled, step.src.left is not added: the smooth clipper's xFrac is used as
      // the complete source position. The row's v stays fixed, hence the 0 for its step along the
      // span.
      const std::int64_t u = step.xFrac + std::int64_t{step.xStep} * done;
      sampling::BilinearSpan(src, bounds, u, v, step.xStep, 0, n, texels);
      ComposeRow(weights, op, dstRow + done, texels, n);
    }
  }
}

void ComposeAffine(const COpacitySource& weights, const CPixelOperator& op,
                   const CTexturedQuad& quad) {
  if (!CanDrawQuad(quad)) return;
  const CSurface& src = *quad.src;
  ForEachQuadSpan(quad, [&](Pixel* dst, int count, int u, int v, int du, int dv) {
    Pixel texels[kChunk];
    for (int done = 0; done < count; done += kChunk) {
      const int n = std::min(kChunk, count - done);
      // The start of each chunk is found in 64 bits, since du x done may leave the int range on a
      // long span.
      sampling::GatherNearest(src, u + std::int64_t{du} * done, v + std::int64_t{dv} * done, du, dv,
                              n, texels);
      ComposeRow(weights, op, dst + done, texels, n);
    }
  });
}

void ComposeAffineSmooth(const COpacitySource& weights, const CPixelOperator& op,
                         const CTexturedQuad& quad, const CIntRect* srcRect) {
  if (!CanDrawQuad(quad)) return;
  const CSurface& src = *quad.src;
  const CSampleBounds bounds = sampling::BoundsOf(src, srcRect);
  ForEachQuadSpan(quad, [&](Pixel* dst, int count, int u0, int v0, int du, int dv) {
    Pixel texels[kChunk];
    // Moves the sample back by just under half a texel, because a bilinear sample blends the texel
    // at its position with the next one. Without the shift the picture would move by half a texel
    // against the nearest form.
    std::int64_t u = std::int64_t{u0} - 0x7FFF;
    std::int64_t v = std::int64_t{v0} - 0x7FFF;
    for (int done = 0; done < count; done += kChunk) {
      const int n = std::min(kChunk, count - done);
      sampling::BilinearSpan(src, bounds, u, v, du, dv, n, texels);
      ComposeRow(weights, op, dst + done, texels, n);
      // Advances by the n texels just drawn, so the next chunk goes on exactly where this one
      // ended.
      u += std::int64_t{du} * n;
      v += std::int64_t{dv} * n;
    }
  });
}

namespace {

// Multiplies B, G and R of a pixel by 8-bit factors (>> 8); the alpha byte stays.
Pixel ScaleChannels(Pixel p, Pixel red, Pixel green, Pixel blue) {
  // Dividing by 256 rather than 255 means a factor of 255 is not quite neutral: 255 x 255 >> 8 is
  // 254. A factor of 0 gives 0.
  const Pixel r = ((((p >> 16) & 0xFF) * red) >> 8) << 16;
  const Pixel g = ((((p >> 8) & 0xFF) * green) >> 8) << 8;
  const Pixel b = ((p & 0xFF) * blue) >> 8;
  return (p & 0xFF000000u) | r | g | b;
}

}  // namespace

void ComposeAffineTinted(const COpacitySource& weights, const CPixelOperator& op,
                         const CTexturedQuad& quad, std::uint32_t tint) {
  if (!CanDrawQuad(quad)) return;
  const CSurface& src = *quad.src;
  const int tintAlpha = static_cast<int>(tint >> 24);
  const Pixel tr = (tint >> 16) & 0xFF;
  const Pixel tg = (tint >> 8) & 0xFF;
  const Pixel tb = tint & 0xFF;
  ForEachQuadSpan(quad, [&](Pixel* dst, int count, int u, int v, int du, int dv) {
    Pixel texels[kChunk];
    int rowWeights[kChunk];
    for (int done = 0; done < count; done += kChunk) {
      const int n = std::min(kChunk, count - done);
      sampling::GatherNearest(src, u + std::int64_t{du} * done, v + std::int64_t{dv} * done, du, dv,
                              n, texels);
      // Weights are taken from the texels as sampled, before the tint changes their colours, so
      // the tint cannot alter a weight that depends on colour.
      weights.GetWeightRow(dst + done, texels, n, rowWeights);
      for (int i = 0; i < n; ++i) {
        // Adding 1 makes a full weight of 255 yield tintAlpha itself, while a weight of 0 still
        // yields 0, as at most 255 x 1 >> 8 is left.
        rowWeights[i] = (tintAlpha * (rowWeights[i] + 1)) >> 8;
        texels[i] = ScaleChannels(texels[i], tr, tg, tb);
      }
      op.ApplyRow(dst + done, texels, rowWeights, n);
    }
  });
}

void ComposeAffineGouraud(const COpacitySource& weights, const CPixelOperator& op,
                          const CTexturedQuad& quad, const std::uint32_t colours[4]) {
  if (!CanDrawQuad(quad)) return;
  CIntRect clip;
  // The spans are scanned here directly rather than through ForEachQuadSpan, because the colour
  // values have to be stepped along with u and v; so the clip area must be worked out here as
  // well.
  if (!ClipArea(*quad.dst, quad.clipRect, clip)) return;
  const CSurface& src = *quad.src;
  int top = 0;
  // The last row is inclusive, so a bottom of -1 against a top of 0 means no rows at all unless
  // the set-up stores others.
  int bottom = -1;
  CQuadScan scan;
  scan.SetUpQuadUVColor(clip, quad.dstCorners[0], quad.dstCorners[1], quad.dstCorners[2],
                        quad.dstCorners[3], quad.srcCorners[0], quad.srcCorners[1],
                        quad.srcCorners[2], quad.srcCorners[3], colours[0], colours[1], colours[2],
                        colours[3], top, bottom);
  for (int row = top; row <= bottom; ++row) {
    int x0 = 0, x1 = 0, u = 0, v = 0, du = 0, dv = 0, count = 0;
    // The four colour values are 16.16 numbers: the 8-bit channel is in bits 16 to 23. They are
    // declared outside the chunk loop and carry on from one chunk to the next, whereas u and v are
    // recomputed from done.
    int r = 0, g = 0, b = 0, a = 0, dr = 0, dg = 0, db = 0, da = 0;
    if (!scan.GetSpanUVColor(row, clip, x0, x1, u, v, du, dv, r, g, b, a, dr, dg, db, da, count)) {
      continue;
    }
    Pixel* dst = quad.dst->GetRow(row) + x0;
    Pixel texels[kChunk];
    int rowWeights[kChunk];
    for (int done = 0; done < count; done += kChunk) {
      const int n = std::min(kChunk, count - done);
      sampling::GatherNearest(src, u + std::int64_t{du} * done, v + std::int64_t{dv} * done, du, dv,
                              n, texels);
      // A pixel's weight depends on its own destination and texel alone, so a chunk's weights
      // may all be taken before any of its pixels is written.
      weights.GetWeightRow(dst + done, texels, n, rowWeights);
      for (int i = 0; i < n; ++i) {
        const auto weight = static_cast<std::uint32_t>(rowWeights[i]);
        // The shift by 24 removes the 16 fraction bits of a and divides by 256 in one go. Unsigned
        // arithmetic is needed: 255 x (255 << 16) is 4261478400, which fits 32 unsigned bits but
        // not an int, and gives 254.
        rowWeights[i] = static_cast<int>((weight * static_cast<std::uint32_t>(a)) >> 24);
        texels[i] =
            ScaleChannels(texels[i], static_cast<Pixel>(r >> 16) & 0xFF,
                          static_cast<Pixel>(g >> 16) & 0xFF, static_cast<Pixel>(b >> 16) & 0xFF);
        // Stepped once for each pixel, after use, so the first pixel of the span gets the span's
        // starting colour.
        r += dr;
        g += dg;
        b += db;
        a += da;
      }
      op.ApplyRow(dst + done, texels, rowWeights, n);
    }
  }
}

// ---- Two-source loops ----------------------------------------------------------------------

namespace {

// The area drawn by a straight pair and by the straight mask wipes: A (at x, y) clipped, then
// clipped by where B lands, then A clipped once more against that. False when nothing is left.
bool ClipStraightPair(const CSurface& dst, int x, int y, const CSurface& a,
                      const CIntRect* srcRectA, const CSurface& b, int xB, int yB,
                      const CIntRect* clipRect, CIntRect& outDst, CIntRect& outSrc) {
  if (!ClipStraightBlitRects(dst, x, y, a, srcRectA, clipRect, outDst, outSrc)) return false;
  // B is placed in destination coordinates by (xB, yB), independently of where A stands.
  CIntRect landed{xB, yB, xB + b.GetWidth(), yB + b.GetHeight()};
  CIntRect both;
  if (!ClipRect(both, outDst, landed)) return false;
  // The second pass is needed because outSrc must move along with the reduced area. With A at (0,
  // 0) and a 50 x 50 B at (20, 20) inside it, the area becomes 20 to 70 on both axes, and A's
  // pixels have to start at (20, 20) too.
  return ClipStraightBlitRects(dst, x, y, a, srcRectA, &both, outDst, outSrc);
}

// The part of A's rectangle that B covers, and dstRect shrunk on its right and bottom sides to
// the same share of the whole rectangle.
bool CoveredPair(const CSurface& a, const CIntRect* srcRectA, const CSurface& b,
                 const CDoubleRect& dstRect, CIntRect& covered, CDoubleRect& shrunk) {
  const CIntRect whole = srcRectA != nullptr ? *srcRectA : a.GetBounds();
  // An overlap that is not empty also means that whole is not empty, so the divisions below have
  // no zero divisor.
  if (dstRect.IsEmpty() || !ClipRect(covered, whole, b.GetBounds())) return false;
  shrunk = dstRect;
  // Keeps the scale unchanged when B is smaller than A: if A is 100 wide, B covers 50 and dstRect
  // runs from 0 to 200, the right side moves to 100 and each source pixel still takes two
  // destination pixels.
  shrunk.right = dstRect.left + (dstRect.right - dstRect.left) * covered.Width() / whole.Width();
  shrunk.bottom = dstRect.top + (dstRect.bottom - dstRect.top) * covered.Height() / whole.Height();
  return !shrunk.IsEmpty();
}

// A pixel of the image, or nothing when (x, y) lies outside it.
const Pixel* PixelAt(const CSurface& s, std::int64_t x, std::int64_t y) {
  // Tested in 64 bits before the row is narrowed to int, so a position far outside cannot wrap
  // round into the image.
  if (x < 0 || y < 0 || x >= s.GetWidth() || y >= s.GetHeight()) return nullptr;
  return s.GetRow(static_cast<int>(y)) + x;
}

// A bilinear sample that treats the area outside the image specially: 0 when no neighbour lies
// inside; otherwise outside neighbours take the nearest inside one on each axis, and with
// fadeEdges their alpha byte is cleared.
Pixel BilinearEdged(const CSurface& s, std::int64_t u, std::int64_t v, bool fadeEdges) {
  const int w = s.GetWidth();
  const int h = s.GetHeight();
  // Column -1 is let through because its right neighbour is column 0; from -2 on no neighbour lies
  // inside. The same holds for rows. Returning here also keeps the int casts below within range.
  if ((u >> 16) + 1 < 0 || (v >> 16) + 1 < 0 || (u >> 16) >= w || (v >> 16) >= h) return 0;
  const int x0 = static_cast<int>(u >> 16);
  const int y0 = static_cast<int>(v >> 16);
  const int fx = static_cast<int>((u >> 8) & 255);
  const int fy = static_cast<int>((v >> 8) & 255);
  const auto fetch = [&](int x, int y) {
    const bool inside = x >= 0 && y >= 0 && x < w && y < h;
    // The clamp picks the pixel to read while inside remembers whether the neighbour was real.
    // With fadeEdges an outside neighbour thus keeps the edge's colour and loses just its alpha,
    // so the edge does not blend towards black.
    const Pixel p = s.GetRow(std::clamp(y, 0, h - 1))[std::clamp(x, 0, w - 1)];
    return inside || !fadeEdges ? p : (p & 0x00FFFFFFu);
  };
  return sampling::MixFour(fetch(x0, y0), fetch(x0 + 1, y0), fetch(x0, y0 + 1),
                           fetch(x0 + 1, y0 + 1), fx, fy);
}

}  // namespace

void ComposePairStraight(const CPairOperator& op, CSurface& dst, int x, int y, const CSurface& a,
                         const CIntRect* srcRectA, const CSurface& b, int xB, int yB,
                         const CIntRect* clipRect) {
  if (!HasPixels(dst) || !HasPixels(a) || !HasPixels(b)) return;
  CIntRect outDst;
  CIntRect outSrc;
  if (!ClipStraightPair(dst, x, y, a, srcRectA, b, xB, yB, clipRect, outDst, outSrc)) return;
  for (int row = 0; row < outDst.Height(); ++row) {
    Pixel* d = dst.GetRow(outDst.top + row) + outDst.left;
    const Pixel* pa = a.GetRow(outSrc.top + row) + outSrc.left;
    // B's position is subtracted from the destination position to find its own pixel. The clipping
    // against B's landing area is what keeps both indices inside B.
    const Pixel* pb = b.GetRow(outDst.top + row - yB) + (outDst.left - xB);
    for (int i = 0; i < outDst.Width(); ++i) op.Apply(d + i, pa + i, pb + i);
  }
}

void ComposePairScaled(const CPairOperator& op, CSurface& dst, const CDoubleRect& dstRect,
                       const CSurface& a, const CIntRect* srcRectA, const CSurface& b,
                       const CIntRect* clipRect) {
  if (!HasPixels(dst) || !HasPixels(a) || !HasPixels(b)) return;
  CIntRect covered;
  CDoubleRect shrunk;
  // The shrunken rectangle and the covered part are then passed to the clipper as a matching pair;
  // using dstRect with covered would stretch the picture.
  if (!CoveredPair(a, srcRectA, b, dstRect, covered, shrunk)) return;
  CScaledStepping step;
  if (!ClipScaledBlit(dst.GetBounds(), a.GetBounds(), &covered, &shrunk, clipRect, step)) return;
  // Both sources are read at the same coordinates, kept inside the covered part.
  std::int64_t y = step.yStart;
  for (int row = step.dst.top; row < step.dst.bottom; ++row, y += step.yStep) {
    // Clamping to covered rather than to A's bounds matters for B, which may be the smaller image:
    // covered lies inside B, so the same row and column can be used for both.
    const int sy = std::clamp(static_cast<int>(y >> 16), covered.top, covered.bottom - 1);
    const Pixel* rowA = a.GetRow(sy);
    const Pixel* rowB = b.GetRow(sy);
    Pixel* d = dst.GetRow(row);
    for (int x = step.dst.left; x < step.dst.right; ++x) {
      const std::int64_t position = step.xFrac + std::int64_t{step.xStep} * (x - step.dst.left);
      const int sx = static_cast<int>(std::clamp<std::int64_t>(step.src.left + (position >> 16),
                                                               covered.left, covered.right - 1));
      op.Apply(d + x, rowA + sx, rowB + sx);
    }
  }
}

void ComposePairScaledSmooth(const CPairOperator& op, CSurface& dst, const CDoubleRect& dstRect,
                             const CSurface& a, const CIntRect* srcRectA, const CSurface& b,
                             const CIntRect* clipRect) {
  if (!HasPixels(dst) || !HasPixels(a) || !HasPixels(b)) return;
  CIntRect covered;
  CDoubleRect shrunk;
  if (!CoveredPair(a, srcRectA, b, dstRect, covered, shrunk)) return;
  CScaledStepping step;
  if (!ClipScaledBlitSmooth(dst.GetBounds(), a.GetBounds(), &covered, &shrunk, clipRect, step)) {
    return;
  }
  // The bounds name the last usable texel, not the one after it, hence the - 1. Sharing them keeps
  // the neighbours of both samples inside the covered part.
  const CSampleBounds bounds{covered.left, covered.top, covered.right - 1, covered.bottom - 1};
  std::int64_t v = step.yStart;
  for (int row = step.dst.top; row < step.dst.bottom; ++row, v += step.yStep) {
    Pixel* d = dst.GetRow(row);
    std::int64_t u = step.xFrac;
    for (int x = step.dst.left; x < step.dst.right; ++x, u += step.xStep) {
      // The samples are local values, so the operator receives pointers to the blended pixels and
      // not into either image.
      const Pixel sa = sampling::Bilinear(a, bounds, u, v);
      const Pixel sb = sampling::Bilinear(b, bounds, u, v);
      op.Apply(d + x, &sa, &sb);
    }
  }
}

void ComposePairAffine(const CPairOperator& op, const CTexturedQuad& quad, const CSurface& b) {
  if (!CanDrawQuad(quad) || !HasPixels(b)) return;
  const CSurface& a = *quad.src;
  ForEachQuadSpan(quad, [&](Pixel* dst, int count, int u, int v, int du, int dv) {
    Pixel texels[kChunk];
    for (int done = 0; done < count; done += kChunk) {
      const int n = std::min(kChunk, count - done);
      const std::int64_t u0 = u + std::int64_t{du} * done;
      const std::int64_t v0 = v + std::int64_t{dv} * done;
      sampling::GatherNearest(a, u0, v0, du, dv, n, texels);
      for (int i = 0; i < n; ++i) {
        // Repeats the positions GatherNearest was given for A, so B is read at A's pixel
        // coordinates; there is no separate placement for B in the affine forms.
        const std::int64_t pu = u0 + std::int64_t{du} * i;
        const std::int64_t pv = v0 + std::int64_t{dv} * i;
        const Pixel* pb = PixelAt(b, pu >> 16, pv >> 16);
        // Where B has no pixel the destination is left as it is. The smooth form differs: it
        // applies the operator there too, with a B sample of 0.
        if (pb != nullptr) op.Apply(dst + done + i, &texels[i], pb);
      }
    }
  });
}

void ComposePairAffineSmooth(const CPairOperator& op, const CTexturedQuad& quad,
                             const CSurface& b) {
  if (!CanDrawQuad(quad) || !HasPixels(b)) return;
  const CSurface& a = *quad.src;
  ForEachQuadSpan(quad, [&](Pixel* dst, int count, int u0, int v0, int du, int dv) {
    // The shift of just under half a texel makes a texel's centre return that texel alone: the
    // centre of column 0 is 32768, which becomes 1, and its 8-bit fraction is 0.
    std::int64_t u = std::int64_t{u0} - 32767;
    std::int64_t v = std::int64_t{v0} - 32767;
    for (int i = 0; i < count; ++i, u += du, v += dv) {
      const Pixel sa = BilinearEdged(a, u, v, false);
      // Only B fades at its border. A keeps the alpha of its edge pixels there, though both
      // samples are 0 once no neighbour lies inside.
      const Pixel sb = BilinearEdged(b, u, v, true);
      op.Apply(dst + i, &sa, &sb);
    }
  });
}

// ---- Mask wipes ----------------------------------------------------------------------------

CMaskWipeLevels::CMaskWipeLevels(int softness, double progress) {
  // At least 1, so the division below cannot be by zero. Softness 1 gives a step of 65536, and
  // softness 64 a step of 1024.
  const int soft = std::max(softness, 1);
  step = 65536 / soft;
  // Progress 0 gives -65536 for any softness. With softness 64, progress 1 gives 320 x 1024 -
  // 65536 = 262144, which is 256 steps.
  const double raw = (soft + 256) * progress * static_cast<double>(step) - 65536;
  // Converting NaN or a value beyond the integer's range is undefined in C++, so NaN becomes 0 and
  // infinities or huge values are clamped before the cast.
  offset = std::isnan(raw) ? 0 : static_cast<std::int64_t>(std::clamp(raw, -1e15, 1e15));
}

namespace {

// Runs mix(dst, src, level) over the straight-clipped area of src at (x, y) and mask at
// (maskX, maskY).
template <class Mix>
void ForEachWipePixel(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                      const CIntRect* clipRect, const CSurface& mask, int maskX, int maskY,
                      const CMaskWipeLevels& threshold, Mix mix) {
  if (!HasPixels(dst) || !HasPixels(src) || !HasPixels(mask)) return;
  CIntRect outDst;
  CIntRect outSrc;
  // The mask takes the part of B here, so the wipe is limited to where source and mask overlap;
  // pixels outside the mask are not touched.
  if (!ClipStraightPair(dst, x, y, src, srcRect, mask, maskX, maskY, clipRect, outDst, outSrc)) {
    return;
  }
  for (int row = 0; row < outDst.Height(); ++row) {
    Pixel* d = dst.GetRow(outDst.top + row) + outDst.left;
    const Pixel* s = src.GetRow(outSrc.top + row) + outSrc.left;
    const Pixel* m = mask.GetRow(outDst.top + row - maskY) + (outDst.left - maskX);
    // The destination pixel is passed by reference and mix decides whether to write it, which lets
    // the wipes skip pixels the wipe has not reached.
    for (int i = 0; i < outDst.Width(); ++i) mix(d[i], s[i], threshold.Level(m[i]));
  }
}

// (o s + d (255 - o)) >> 8 on B, G and R; the destination's alpha byte stays.
Pixel MixBy(Pixel d, Pixel s, int o) {
  // The factor must be from 0 to 255, or 255 - o turns negative. For o = 128, s = 200 and d = 100
  // the sum is 25600 + 12700 = 38300, and the result 149. Even o = 255 is not an exact copy: a
  // source of 255 over 0 gives 254.
  Pixel out = d & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int sc = static_cast<int>((s >> shift) & 0xFF);
    const int dc = static_cast<int>((d >> shift) & 0xFF);
    out |= static_cast<Pixel>((o * sc + dc * (255 - o)) >> 8) << shift;
  }
  return out;
}

// The two limits are chosen for t >> 8: above 65279 it is at least 255, and above 255 it is at
// least 1. Between them the mixing factor therefore runs from 1 to 254, and negative levels fall
// under the lower limit.
constexpr std::int64_t kWipeFull = 65279;
constexpr std::int64_t kWipeNone = 255;

}  // namespace

void ComposeColorMaskWipe(const CPixelOperator& op, CSurface& dst, int x, int y,
                          const CIntRect* clipRect, std::uint32_t colour, const CSurface& mask,
                          const CIntRect* maskRect, int softness, double progress) {
  const int alpha = static_cast<int>(colour >> 24);
  if (alpha == 0 || !HasPixels(dst) || !HasPixels(mask)) return;
  const CMaskWipeLevels threshold(softness, progress);
  // The colour's alpha is taken out of the pixel because it enters through the weight instead.
  const Pixel source = colour & 0x00FFFFFFu;
  CIntRect outDst;
  CIntRect outSrc;
  // The mask stands in for the source image here, so maskRect selects its part, (x, y) places it,
  // and outSrc holds mask coordinates.
  if (!ClipStraightBlitRects(dst, x, y, mask, maskRect, clipRect, outDst, outSrc)) return;
  for (int row = 0; row < outDst.Height(); ++row) {
    Pixel* d = dst.GetRow(outDst.top + row) + outDst.left;
    const Pixel* m = mask.GetRow(outSrc.top + row) + outSrc.left;
    for (int i = 0; i < outDst.Width(); ++i) {
      std::int64_t h = threshold.Level(m[i]);
      // Levels under 256, negative ones included, would come to 0 after the shift, so the pixel is
      // skipped.
      if (h < 256) continue;
      h = h < 65536 ? h >> 8 : 255;
      // Adding 1 lets a full level reach the colour's own alpha: h = 255 gives 256 x alpha >> 8 =
      // alpha. At h = 1 an alpha of 255 gives 510 >> 8 = 1.
      const int weight = static_cast<int>(((h + 1) * alpha) >> 8);
      op.ApplyWeighted(d + i, &source, &weight);
    }
  }
}

void MaskWipeNormal(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                    const CIntRect* clipRect, const CSurface& mask, int softness, int maskX,
                    int maskY, double progress) {
  ForEachWipePixel(dst, x, y, src, srcRect, clipRect, mask, maskX, maskY,
                   CMaskWipeLevels(softness, progress), [](Pixel& d, Pixel s, std::int64_t t) {
                     if (t > kWipeFull) {
                       // A fully wiped pixel is copied because MixBy would lose a little even at
                       // 255. The copy brings the source's alpha byte along, whereas the mixed
                       // pixels keep the destination's.
                       d = s;
                     } else if (t > kWipeNone) {
                       d = MixBy(d, s, static_cast<int>(t >> 8));
                     }
                   });
}

void MaskWipeNormalOpacity(CSurface& dst, int x, int y, const CSurface& src,
                           const CIntRect* srcRect, const CIntRect* clipRect, const CSurface& mask,
                           int softness, int maskX, int maskY, double progress, int opacity) {
  // MixBy relies on a factor from 0 to 255, so the opacity is brought into that range once, before
  // the loop.
  const int p = std::clamp(opacity, 0, 255);
  ForEachWipePixel(dst, x, y, src, srcRect, clipRect, mask, maskX, maskY,
                   CMaskWipeLevels(softness, progress), [p](Pixel& d, Pixel s, std::int64_t t) {
                     if (t > kWipeFull) {
                       // Even at the full level the pixel is mixed, so opacity 255 does not give
                       // the exact copy of MaskWipeNormal, and the destination's alpha byte stays.
                       d = MixBy(d, s, p);
                     } else if (t > kWipeNone) {
                       // Level and opacity are multiplied and brought back to 8 bits: a level byte
                       // of 128 at opacity 128 gives 16384 >> 8 = 64.
                       d = MixBy(d, s, (p * static_cast<int>(t >> 8)) >> 8);
                     }
                   });
}

void MaskWipeNormalAlphaOpacity(CSurface& dst, int x, int y, const CSurface& src,
                                const CIntRect* srcRect, const CIntRect* clipRect,
                                const CSurface& mask, int softness, int maskX, int maskY,
                                double progress, int opacity) {
  const int p = std::clamp(opacity, 0, 255);
  ForEachWipePixel(dst, x, y, src, srcRect, clipRect, mask, maskX, maskY,
                   CMaskWipeLevels(softness, progress), [p](Pixel& d, Pixel s, std::int64_t t) {
                     const int a = static_cast<int>(s >> 24);
                     if (t > kWipeFull) {
                       // The level counts as 1 here, leaving two 8-bit factors and a shift of 8;
                       // an opaque source at opacity 255 gives a factor of 254.
                       d = MixBy(d, s, (p * a) >> 8);
                     } else if (t > kWipeNone) {
                       // Three 8-bit factors need a shift of 16 to return to 8 bits. The product
                       // is at most 254 x 255 x 255 = 16516350, which fits an int, and shifting
                       // once at the end loses less than shifting after each multiplication.
                       d = MixBy(d, s, (static_cast<int>(t >> 8) * a * p) >> 16);
                     }
                   });
}
