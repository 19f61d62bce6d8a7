#pragma once
// Source sampling shared by the affine kernels and the compositing loops: nearest texels along
// a span and bilinear samples, both kept inside the source's pixels whatever position the
// caller's rounding produced.

#include <algorithm>
#include <cstdint>

#include "raster/affine_kernels.h"
#include "raster/affine_setup.h"
#include "raster/geometry.h"
#include "raster/surface.h"

namespace sampling {

using Pixel = std::uint32_t;

// Pixels per chunk of the span loops' stack buffers.
inline constexpr int kChunk = 256;

// Inclusive sampling bounds: columns left..right, rows top..bottom.
struct CSampleBounds {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

inline CSampleBounds WholeImage(const CSurface& src) {
  return {0, 0, src.GetWidth() - 1, src.GetHeight() - 1};
}

// The rectangle clipped to the image, as inclusive bounds; the whole image when rect is null or
// lies outside it.
inline CSampleBounds BoundsOf(const CSurface& src, const CIntRect* rect) {
  CIntRect inside;
  if (rect == nullptr || !ClipRect(inside, src.GetBounds(), *rect)) return WholeImage(src);
  return {inside.left, inside.top, inside.right - 1, inside.bottom - 1};
}

// True when the n 16.16 positions (u + i du, v + i dv) all lie inside the image: the span is
// linear, so it is enough that both ends do. Every position then fits an int.
inline bool NearestRunInside(const CSurface& src, std::int64_t u, std::int64_t v, int du, int dv,
                             int n) {
  const std::int64_t uLast = u + std::int64_t{du} * (n - 1);
  const std::int64_t vLast = v + std::int64_t{dv} * (n - 1);
  const std::int64_t uLimit = std::int64_t{src.GetWidth()} << 16;
  const std::int64_t vLimit = std::int64_t{src.GetHeight()} << 16;
  return std::min<std::int64_t>(u, uLast) >= 0 && std::max<std::int64_t>(u, uLast) < uLimit &&
         std::min<std::int64_t>(v, vLast) >= 0 && std::max<std::int64_t>(v, vLast) < vLimit;
}

// n texels at the 16.16 positions (u + i du, v + i dv) >> 16: read directly when the run lies
// inside the image (NearestRunInside), otherwise each position is clamped to the image.
inline void GatherNearest(const CSurface& src, std::int64_t u, std::int64_t v, int du, int dv,
                          int n, Pixel* out) {
  const Pixel* pixels = src.GetPixels();
  const int width = src.GetWidth();
  const std::int64_t uLimit = std::int64_t{width} << 16;
  const std::int64_t vLimit = std::int64_t{src.GetHeight()} << 16;
  if (NearestRunInside(src, u, v, du, dv, n)) {
    auto pu = static_cast<int>(u);
    auto pv = static_cast<int>(v);
    for (int i = 0; i < n; ++i) {
      out[i] = pixels[(pv >> 16) * width + (pu >> 16)];
      pu += du;
      pv += dv;
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    const std::int64_t pu = std::clamp<std::int64_t>(u + std::int64_t{du} * i, 0, uLimit - 1);
    const std::int64_t pv = std::clamp<std::int64_t>(v + std::int64_t{dv} * i, 0, vLimit - 1);
    out[i] = pixels[(pv >> 16) * width + (pu >> 16)];
  }
}

// The bilinear mix of four pixels (P, Q upper left and right; R, S lower) by the 8-bit fractions
// fx and fy, per byte: ((P (256 - fx) + Q fx) (256 - fy) + (R (256 - fx) + S fx) fy) >> 16.
// Two bytes ride in the 32-bit halves of one 64-bit word (B with R, G with A): every
// intermediate stays below 2^24, so the halves never carry into each other.
inline Pixel MixFour(Pixel p, Pixel q, Pixel r, Pixel s, int fx, int fy) {
  const auto spread = [](Pixel v, int shift) {
    return std::uint64_t{(v >> shift) & 0xFF} | (std::uint64_t{(v >> (shift + 16)) & 0xFF} << 32);
  };
  const std::uint64_t wx = static_cast<std::uint64_t>(fx);
  const std::uint64_t wy = static_cast<std::uint64_t>(fy);
  const auto mix = [&](int shift) {
    const std::uint64_t top = spread(p, shift) * (256 - wx) + spread(q, shift) * wx;
    const std::uint64_t bottom = spread(r, shift) * (256 - wx) + spread(s, shift) * wx;
    const std::uint64_t both = (top * (256 - wy) + bottom * wy) >> 16;
    return static_cast<Pixel>(both & 0xFF) | static_cast<Pixel>((both >> 32) & 0xFF) << 16;
  };
  return mix(0) | (mix(8) << 8);
}

// Bilinear sample at the 16.16 position (u, v), whose integer parts name the upper-left of the
// four neighbours; neighbours outside the bounds take the nearest one inside on that axis. Each
// byte: ((P (256 - fx) + Q fx) (256 - fy) + (R (256 - fx) + S fx) fy) >> 16.
inline Pixel Bilinear(const CSurface& src, const CSampleBounds& b, std::int64_t u, std::int64_t v) {
  // Whole-pixel parts far outside the bounds clamp like the nearest outside pixel.
  const int x0 = static_cast<int>(std::clamp<std::int64_t>(u >> 16, -2, 1 << 30));
  const int y0 = static_cast<int>(std::clamp<std::int64_t>(v >> 16, -2, 1 << 30));
  const int fx = static_cast<int>((u >> 8) & 255);
  const int fy = static_cast<int>((v >> 8) & 255);
  const int xa = std::clamp(x0, b.left, b.right);
  const int xb = std::clamp(x0 + 1, b.left, b.right);
  const int ya = std::clamp(y0, b.top, b.bottom);
  const int yb = std::clamp(y0 + 1, b.top, b.bottom);
  const Pixel* upper = src.GetRow(ya);
  const Pixel* lower = src.GetRow(yb);
  return MixFour(upper[xa], upper[xb], lower[xa], lower[xb], fx, fy);
}

// Floor and ceiling of a / b for b > 0.
inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - (a % b != 0 && a < 0 ? 1 : 0);
}
inline std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// The steps i of [0, n) where lo <= p + i d <= hi, as the half-open [first, last); first == last
// when there is none.
struct CStepRange {
  int first = 0;
  int last = 0;
};
inline CStepRange StepsWithin(std::int64_t p, std::int64_t d, std::int64_t lo, std::int64_t hi,
                              int n) {
  std::int64_t first = 0;
  std::int64_t last = n;
  if (d > 0) {
    first = CeilDiv(lo - p, d);
    last = FloorDiv(hi - p, d) + 1;
  } else if (d < 0) {
    first = CeilDiv(p - hi, -d);
    last = FloorDiv(p - lo, -d) + 1;
  } else if (p < lo || p > hi) {
    last = 0;
  }
  first = std::clamp<std::int64_t>(first, 0, n);
  last = std::clamp<std::int64_t>(last, first, n);
  return {static_cast<int>(first), static_cast<int>(last)};
}

// The samples i of n at the 16.16 positions (u + i du, v + i dv) whose four neighbours all lie
// inside the bounds, so that they need no edge rule: the positions are linear, so these form one
// run. Positions from 2^31 on never count, so every position of the run fits an int (and so does
// its pixel index, surfaces holding at most kMaxSurfacePixels).
inline CStepRange BilinearInterior(const CSampleBounds& b, std::int64_t u, std::int64_t v, int du,
                                   int dv, int n) {
  constexpr std::int64_t kIntMax = 0x7FFFFFFF;
  const CStepRange across = StepsWithin(u, du, std::int64_t{b.left} << 16,
                                        std::min((std::int64_t{b.right} << 16) - 1, kIntMax), n);
  const CStepRange down = StepsWithin(v, dv, std::int64_t{b.top} << 16,
                                      std::min((std::int64_t{b.bottom} << 16) - 1, kIntMax), n);
  const int first = std::max(across.first, down.first);
  const int last = std::min(across.last, down.last);
  return first < last ? CStepRange{first, last} : CStepRange{n, n};
}

// Bilinear sample at a position of an interior run: its four neighbours lie inside the
// picture, so they are read without the edge rule. Always inlined: the wide loops call it
// for their last few samples, and a call there costs the whole loop its registers.
inline __attribute__((always_inline)) Pixel BilinearInside(const Pixel* pixels, int width,
                                                           std::int64_t u, std::int64_t v) {
  const auto pu = static_cast<int>(u);
  const auto pv = static_cast<int>(v);
  const Pixel* upper = pixels + (pv >> 16) * width + (pu >> 16);
  return MixFour(upper[0], upper[1], upper[width], upper[width + 1], (pu >> 8) & 255,
                 (pv >> 8) & 255);
}

// n bilinear samples at the 16.16 positions (u + i du, v + i dv). Only the samples before and
// after the interior run take the edge rule; the run reads its four neighbours directly.
inline void BilinearSpan(const CSurface& src, const CSampleBounds& b, std::int64_t u,
                         std::int64_t v, int du, int dv, int n, Pixel* out) {
  const CStepRange inner = BilinearInterior(b, u, v, du, dv, n);
  for (int i = 0; i < inner.first; ++i) {
    out[i] = Bilinear(src, b, u + std::int64_t{du} * i, v + std::int64_t{dv} * i);
  }
  for (int i = inner.first; i < inner.last; ++i) {
    out[i] = BilinearInside(src.GetPixels(), src.GetWidth(), u + std::int64_t{du} * i,
                            v + std::int64_t{dv} * i);
  }
  for (int i = inner.last; i < n; ++i) {
    out[i] = Bilinear(src, b, u + std::int64_t{du} * i, v + std::int64_t{dv} * i);
  }
}

// True when the surface has pixels to read.
inline bool HasPixels(const CSurface& s) {
  return s.IsAllocated() && s.GetPixels() != nullptr && s.GetWidth() > 0 && s.GetHeight() > 0;
}

// The destination's bounds intersected with the clip rectangle; false when nothing is left.
inline bool ClipArea(const CSurface& dst, const CIntRect* clipRect, CIntRect& area) {
  if (clipRect == nullptr) {
    area = dst.GetBounds();
    return !area.IsEmpty();
  }
  return ClipRect(area, dst.GetBounds(), *clipRect);
}

inline bool CanDrawQuad(const CTexturedQuad& quad) {
  return quad.dst != nullptr && quad.src != nullptr && HasPixels(*quad.dst) && HasPixels(*quad.src);
}

// Walks the rows of a textured quad: visit(first destination pixel, count, u, v, du, dv) for
// every row span, top to bottom.
template <class Visit>
void ForEachQuadSpan(const CTexturedQuad& quad, Visit visit) {
  CIntRect clip;
  if (!ClipArea(*quad.dst, quad.clipRect, clip)) return;
  int top = 0;
  int bottom = -1;
  CQuadScan scan;
  scan.SetUpQuadUV(clip, quad.dstCorners[0], quad.dstCorners[1], quad.dstCorners[2],
                   quad.dstCorners[3], quad.srcCorners[0], quad.srcCorners[1], quad.srcCorners[2],
                   quad.srcCorners[3], top, bottom);
  for (int row = top; row <= bottom; ++row) {
    int x0 = 0;
    int x1 = 0;
    int u = 0;
    int v = 0;
    int du = 0;
    int dv = 0;
    int count = 0;
    if (!scan.GetSpanUV(row, clip, x0, x1, u, v, du, dv, count)) continue;
    visit(quad.dst->GetRow(row) + x0, count, u, v, du, dv);
  }
}

// Walks the rows of a colour quad: visit(first destination pixel, count) for every row span.
template <class Visit>
void ForEachColourQuadSpan(const CColorQuad& quad, Visit visit) {
  CIntRect clip;
  if (quad.dst == nullptr || !HasPixels(*quad.dst) || !ClipArea(*quad.dst, quad.clipRect, clip)) {
    return;
  }
  int top = 0;
  int bottom = -1;
  CQuadScan scan;
  scan.SetUpQuad(clip, quad.corners[0], quad.corners[1], quad.corners[2], quad.corners[3], top,
                 bottom);
  for (int y = top; y <= bottom; ++y) {
    int x0 = 0;
    int x1 = 0;
    int count = 0;
    if (scan.GetSpan(y, clip, x0, x1, count)) visit(quad.dst->GetRow(y) + x0, count);
  }
}

}  // namespace sampling
