// Rectangle operations and the straight and scaled blit clippers.
#include "raster/geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/sjis_string.h"
#include "raster/surface.h"

namespace {

// Steps 1 to 6 shared by both scaled clippers: the visible source part `visible` (already clipped
// to the source bounds) mapped into the destination rectangle D, clipped, and rounded to whole
// pixels.
bool ClipScaledDestination(const CIntRect& dstBounds, const CIntRect* clipRect,
                           const CDoubleRect& d, const CDoubleRect& r, const CDoubleRect& visible,
                           double sw, double sh, CDoubleRect& g, CIntRect& outDst) {
  // Both callers have already made sure that D and the source rectangle have positive sizes, so
  // the divisions by sw and sh below are defined.
  const double dw = d.right - d.left;
  const double dh = d.bottom - d.top;
  // e is the area that may be drawn: destination bounds, then the optional clip, then D itself. D
  // stays unclipped because the scale is taken from its full size.
  CDoubleRect e(dstBounds);
  if (clipRect != nullptr && !e.Intersect(CDoubleRect(*clipRect))) return false;
  if (!e.Intersect(d)) return false;
  // Maps the visible source part through the scale dw / sw. With r 0..10, D 100..140 and visible
  // 2..10, the left edge is 100 + 2 * 40 / 10 = 108 and the right edge 108 + 8 * 4 = 140, so
  // source columns cut off by the bounds leave their share of D undrawn.
  g.left = d.left + (visible.left - r.left) * dw / sw;
  g.top = d.top + (visible.top - r.top) * dh / sh;
  g.right = g.left + (visible.right - visible.left) * dw / sw;
  g.bottom = g.top + (visible.bottom - visible.top) * dh / sh;
  if (!g.Intersect(e)) return false;
  outDst =
      CIntRect(RoundToInt(g.left), RoundToInt(g.top), RoundToInt(g.right), RoundToInt(g.bottom));
  // A sliver can survive the clipping and still cover no whole pixel: 3.1..3.4 rounds to 3..3,
  // which is empty and reported as not visible.
  return !outDst.IsEmpty();
}

// The stepping handed out through the separate outputs of the surface forms.
bool HandOut(bool visible, const CScaledStepping& s, CIntRect& outDst, CIntRect& outSrc, int& xStep,
             int& yStep, int& xStart, int& yStart) {
  // The clippers may have filled part of s before failing. Returning here keeps that from the
  // caller, whose outputs stay as they were.
  if (!visible) return false;
  outDst = s.dst;
  outSrc = s.src;
  xStep = s.xStep;
  yStep = s.yStep;
  xStart = s.xFrac;
  yStart = s.yStart;
  return true;
}

}  // namespace

// Takes the inner one of each pair of edges. Rectangles that only touch end with left == right,
// which IsEmpty counts as empty.
bool CDoubleRect::Intersect(const CDoubleRect& other) {
  left = std::max(left, other.left);
  top = std::max(top, other.top);
  right = std::min(right, other.right);
  bottom = std::min(bottom, other.bottom);
  return !IsEmpty();
}

bool ClipRect(CIntRect& out, const CIntRect& a, const CIntRect& b) {
  // The emptiness tests are needed beside the overlap test: a zero-width rectangle 5..5 inside
  // 0..10 would pass the comparisons. These are strict, so 0..10 and 10..20 do not overlap.
  if (a.IsEmpty() || b.IsEmpty() ||
      !(b.left < a.right && a.left < b.right && b.top < a.bottom && a.top < b.bottom)) {
    out = CIntRect();
    return false;
  }
  // The new rectangle is complete before it is assigned, which is what lets out be the same object
  // as a or b.
  out = CIntRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom));
  return true;
}

bool ClipStraightBlitRects(const CIntRect& dstBounds, int x, int y, const CIntRect& srcBounds,
                           const CIntRect* srcRect, const CIntRect* clipRect, CIntRect& outDst,
                           CIntRect& outSrc) {
  // The result rectangles are meaningful only when the function returns true.
  CIntRect visible = dstBounds;
  if (clipRect != nullptr && !ClipRect(visible, visible, *clipRect)) return false;
  CIntRect source = srcBounds;
  // Where the source's pixel (0, 0) lands, in 64 bits: a far-away placement near the ends of the
  // int range must come out invisible, not wrap around onto the destination.
  std::int64_t originX = x;
  std::int64_t originY = y;
  if (srcRect != nullptr) {
    if (!ClipRect(source, source, *srcRect)) return false;
    // Uses the corner of srcRect as given, not the clipped one, so pixels keep their place when
    // srcRect starts outside the source. With x = 10 and srcRect->left = -5 the origin is 15, and
    // source column 0 lands on 15.
    originX -= srcRect->left;
    originY -= srcRect->top;
  }
  // The overlap is worked out in destination coordinates. A 10-pixel source at x = -3 on a
  // 100-pixel destination gives left = max(0, -3) = 0 and right = min(100, 7) = 7.
  const std::int64_t left = std::max<std::int64_t>(visible.left, source.left + originX);
  const std::int64_t top = std::max<std::int64_t>(visible.top, source.top + originY);
  const std::int64_t right = std::min<std::int64_t>(visible.right, source.right + originX);
  const std::int64_t bottom = std::min<std::int64_t>(visible.bottom, source.bottom + originY);
  if (visible.IsEmpty() || source.IsEmpty() || left >= right || top >= bottom) {
    outDst = CIntRect();
    return false;
  }
  // Both rectangles lie inside their surfaces, so every value fits an int again.
  outDst = CIntRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                    static_cast<int>(bottom));
  // Subtracting the same origin from both edges gives a source rectangle of the same size; in the
  // example above, columns 3..10.
  outSrc = CIntRect(static_cast<int>(left - originX), static_cast<int>(top - originY),
                    static_cast<int>(right - originX), static_cast<int>(bottom - originY));
  return true;
}

bool ClipScaledBlit(const CIntRect& dstBounds, const CIntRect& srcBounds, const CIntRect* srcRect,
                    const CDoubleRect* dstRect, const CIntRect* clipRect, CScaledStepping& out) {
  // d and r keep their unclipped sizes, since these set the scale; clipping must change which
  // pixels are drawn, not how far the picture is stretched.
  const CDoubleRect d = dstRect != nullptr ? *dstRect : CDoubleRect(dstBounds);
  const CIntRect r = srcRect != nullptr ? *srcRect : srcBounds;
  const double dw = d.right - d.left;
  const double dh = d.bottom - d.top;
  const int sw = r.right - r.left;
  const int sh = r.bottom - r.top;
  // Written as !(dw > 0) so that a NaN size is refused too. Reversed rectangles draw nothing; they
  // do not mirror the picture.
  if (!(dw > 0) || !(dh > 0) || sw <= 0 || sh <= 0) return false;
  CIntRect c;
  if (!ClipRect(c, srcBounds, r)) return false;

  // g keeps the fractional visible destination, from which the source edges are derived; out.dst
  // is the same area rounded to whole pixels.
  CDoubleRect g;
  if (!ClipScaledDestination(dstBounds, clipRect, d, CDoubleRect(r), CDoubleRect(c), sw, sh, g,
                             out.dst))
    return false;

  out.src = CIntRect(TruncToIntSaturated(r.left + (g.left - d.left) * sw / dw),
                     TruncToIntSaturated(r.top + (g.top - d.top) * sh / dh),
                     TruncToIntSaturated(r.left + (g.right - d.left) * sw / dw),
                     TruncToIntSaturated(r.top + (g.bottom - d.top) * sh / dh));
  // The minus one keeps the last sampled column and row inside the source rectangle.
  out.xStep = dw >= 1 ? TruncToIntSaturated((sw * 65536.0 - 1) / dw) : 0;
  // A destination less than one pixel high rounds to at most one row, so it needs no step.
  out.yStep = dh >= 1 ? TruncToIntSaturated((sh * 65536.0 - 1) / dh) : 0;
  out.xFrac = 0;
  // first is split into whole columns, added to src.left, and a fraction below 65536 for the
  // accumulator. For 40 source columns onto 10 pixels, xStep is 262143 and first is 131071 at the
  // left edge: src.left moves by 1 and xFrac is 65535. Only the left edge of src is moved.
  if (dw >= 1) {
    // Centre of the first destination pixel in the source, relative to column out.src.left.
    const int first = TruncToIntSaturated((out.dst.left - d.left + 0.5) * out.xStep -
                                          (out.src.left - r.left) * 65536.0);
    out.src.left += first >> 16;
    out.xFrac = first & 0xFFFF;
  }
  // Unlike x, the start row is absolute and includes r.top. For 2 rows onto 4, yStep is 32767 and
  // the samples start at 16383, then 49150, 81917 and 114684, which are rows 0, 0, 1 and 1.
  out.yStart = dh >= 1
                   ? TruncToIntSaturated((out.dst.top - d.top + 0.5) * out.yStep + r.top * 65536.0)
                   : TruncToIntSaturated(out.src.top * 65536.0);
  return true;
}

bool ClipScaledBlitSmooth(const CIntRect& dstBounds, const CIntRect& srcBounds,
                          const CIntRect* srcRect, const CDoubleRect* dstRect,
                          const CIntRect* clipRect, CScaledStepping& out) {
  const CDoubleRect d = dstRect != nullptr ? *dstRect : CDoubleRect(dstBounds);
  const CDoubleRect r(srcRect != nullptr ? *srcRect : srcBounds);
  const double dw = d.right - d.left;
  const double dh = d.bottom - d.top;
  // The difference is taken in doubles and saturated, so extreme source edges cannot overflow an
  // int subtraction.
  const int sw = TruncToIntSaturated(r.right - r.left);
  const int sh = TruncToIntSaturated(r.bottom - r.top);
  if (!(dw > 0) || !(dh > 0) || sw <= 0 || sh <= 0) return false;
  CDoubleRect h(srcBounds);
  if (!h.Intersect(r)) return false;

  CDoubleRect g;
  if (!ClipScaledDestination(dstBounds, clipRect, d, r, h, sw, sh, g, out.dst)) return false;

  // Positions are taken against the source shifted by half a pixel, so that the integer part names
  // the left (upper) pixel of the pair to mix and the fraction is the weight of the other.
  out.src = CIntRect(TruncToIntSaturated(r.left - 0.5 + (g.left - d.left + 0.5) * sw / dw),
                     TruncToIntSaturated(r.top - 0.5 + (g.top - d.top + 0.5) * sh / dh),
                     TruncToIntSaturated(r.left - 0.5 + (g.right - d.left + 0.5) * sw / dw),
                     TruncToIntSaturated(r.top - 0.5 + (g.bottom - d.top + 0.5) * sh / dh));
  // The full step is used here, without the minus one of nearest sampling, so neighbouring samples
  // lie sw / dw source pixels apart, up to the truncation.
  out.xStep = dw >= 1 ? TruncToIntSaturated(sw * 65536.0 / dw) : 0;
  out.yStep = dh >= 1 ? TruncToIntSaturated(sh * 65536.0 / dh) : 0;
  // The start can lie before the source. For 2 columns onto 4, xStep is 32768 and the start is
  // 16384 - 32768 = -16384: column -1 with fraction 49152. The last sample, 81920, pairs columns 1
  // and 2. Whoever reads the pairs has to handle neighbours outside the source rectangle.
  out.xFrac = dw >= 1 ? TruncToIntSaturated((out.dst.left - d.left + 0.5) * out.xStep +
                                            (r.left - 0.5) * 65536.0)
                      : TruncToIntSaturated(out.src.left * 65536.0);
  out.yStart =
      dh >= 1
          ? TruncToIntSaturated((out.dst.top - d.top + 0.5) * out.yStep + (r.top - 0.5) * 65536.0)
          : TruncToIntSaturated(out.src.top * 65536.0);
  return true;
}

bool ClipStraightBlitRects(const CSurface& dst, int x, int y, const CSurface& src,
                           const CIntRect* srcRect, const CIntRect* clipRect, CIntRect& outDst,
                           CIntRect& outSrc) {
  return ClipStraightBlitRects(dst.GetBounds(), x, y, src.GetBounds(), srcRect, clipRect, outDst,
                               outSrc);
}

void GetBlitAddresses(CSurface& dst, const CSurface& src, const CIntRect& dstRect,
                      const CIntRect& srcRect, const uint32_t*& srcPixels, uint32_t*& dstPixels,
                      int& srcSkip, int& dstSkip) {
  // Expects rectangles that are already clipped, non-empty and equal in width, because n serves
  // both surfaces. The skips count pixels, not bytes: on a surface 100 pixels wide, a 30-pixel row
  // leaves 70 to skip.
  const int n = dstRect.right - dstRect.left;
  srcPixels = src.GetRow(srcRect.top) + srcRect.left;
  dstPixels = dst.GetRow(dstRect.top) + dstRect.left;
  srcSkip = src.GetWidth() - n;
  dstSkip = dst.GetWidth() - n;
}

bool ClipStraightBlit(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                      const CIntRect* clipRect, CIntRect& outDst, CIntRect& outSrc,
                      const uint32_t*& srcPixels, uint32_t*& dstPixels, int& srcSkip,
                      int& dstSkip) {
  // Addresses are formed only after clipping succeeds; on false the pointers and skips are not
  // written.
  if (!ClipStraightBlitRects(dst, x, y, src, srcRect, clipRect, outDst, outSrc)) return false;
  GetBlitAddresses(dst, src, outDst, outSrc, srcPixels, dstPixels, srcSkip, dstSkip);
  return true;
}

bool ClipScaledBlit(const CSurface& dst, const CSurface& src, const CIntRect* srcRect,
                    const CDoubleRect* dstRect, const CIntRect* clipRect, CIntRect& outDst,
                    CIntRect& outSrc, int& xStep, int& yStep, int& xFrac, int& yStart) {
  // The stepping goes into a local first, so a failed clip does not disturb the caller's outputs.
  CScaledStepping s;
  const bool visible =
      ClipScaledBlit(dst.GetBounds(), src.GetBounds(), srcRect, dstRect, clipRect, s);
  return HandOut(visible, s, outDst, outSrc, xStep, yStep, xFrac, yStart);
}

bool ClipScaledBlitSmooth(const CSurface& dst, const CSurface& src, const CIntRect* srcRect,
                          const CDoubleRect* dstRect, const CIntRect* clipRect, CIntRect& outDst,
                          CIntRect& outSrc, int& xStep, int& yStep, int& xStart, int& yStart) {
  CScaledStepping s;
  const bool visible =
      ClipScaledBlitSmooth(dst.GetBounds(), src.GetBounds(), srcRect, dstRect, clipRect, s);
  // xStart receives the xFrac field, which in the bilinear case is an absolute source position and
  // not a fraction relative to outSrc.left.
  return HandOut(visible, s, outDst, outSrc, xStep, yStep, xStart, yStart);
}
