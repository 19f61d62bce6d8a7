// Rectangles, points and the clippers that every pixel loop calls before it touches a pixel.
//
// Coordinates are destination or source pixels; right and bottom edges are exclusive.
// 16.16 fixed point: an int whose high 16 bits are the integer part (v >> 16, arithmetic).
#pragma once

#include <climits>
#include <cstdint>

class CSurface;

// Integer rectangle {left, top, right, bottom}; empty when left >= right or top >= bottom.
struct CIntRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr CIntRect() = default;
  constexpr CIntRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

  constexpr bool IsEmpty() const { return !(top < bottom && left < right); }
  constexpr bool Contains(int x, int y) const {
    return left <= x && x < right && top <= y && y < bottom;
  }
  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  void OffsetIntRect(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  friend constexpr bool operator==(const CIntRect&, const CIntRect&) = default;
};

// The same rectangle in doubles; the scaled and affine drawers place pictures at fractional
// positions.
struct CDoubleRect {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;

  constexpr CDoubleRect() = default;
  constexpr CDoubleRect(double l, double t, double r, double b)
      : left(l), top(t), right(r), bottom(b) {}
  explicit constexpr CDoubleRect(const CIntRect& r)
      : left(r.left), top(r.top), right(r.right), bottom(r.bottom) {}

  constexpr bool IsEmpty() const { return left >= right || top >= bottom; }
  // Intersects in place; true when the result is non-empty. An empty result is kept as computed.
  bool Intersect(const CDoubleRect& other);
  void Offset(double dx, double dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  friend constexpr bool operator==(const CDoubleRect&, const CDoubleRect&) = default;
};

// A point; the affine drawers use it for 16.16 corners and source positions.
struct CIntPoint {
  int x = 0;
  int y = 0;

  constexpr CIntPoint() = default;
  constexpr CIntPoint(int px, int py) : x(px), y(py) {}
  friend constexpr bool operator==(const CIntPoint&, const CIntPoint&) = default;
};

// Truncation toward zero of a pixel or 16.16 value, saturated to the int range (NaN gives 0) so
// that an absurd placement cannot overflow the conversion. Rounding is RoundToInt
// (foundation/sjis_string.h). Inline: the edge and span walkers call it for every attribute of
// every row.
inline int TruncToIntSaturated(double v) {
  if (!(v > INT_MIN)) return v != v ? 0 : INT_MIN;
  if (!(v < INT_MAX)) return INT_MAX;
  return static_cast<int>(v);
}

// A 16.16 value rounded to the nearest whole pixel, halves up: exactly RoundToInt(v / 65536.0)
// (the quotient and the added half are exact in a double, and floor of a power-of-two quotient
// is an arithmetic shift), without the double's floor.
constexpr int RoundFixedToInt(int v) { return static_cast<int>((std::int64_t{v} + 32768) >> 16); }

// Intersection of a and b. True only when both are non-empty and overlap with positive area;
// otherwise out = {0, 0, 0, 0}. out may alias a or b.
bool ClipRect(CIntRect& out, const CIntRect& a, const CIntRect& b);

// A straight (1:1) placement clipped to the destination: pixel (x, y) of the destination receives
// the top-left pixel of srcRect (or of the whole source). Bounds are the surfaces' {0, 0, width,
// height}.
bool ClipStraightBlitRects(const CIntRect& dstBounds, int x, int y, const CIntRect& srcBounds,
                           const CIntRect* srcRect, const CIntRect* clipRect, CIntRect& outDst,
                           CIntRect& outSrc);
bool ClipStraightBlitRects(const CSurface& dst, int x, int y, const CSurface& src,
                           const CIntRect* srcRect, const CIntRect* clipRect, CIntRect& outDst,
                           CIntRect& outSrc);

// First source and destination pixels of the clipped rectangles, and the pixels to add after a row
// of dstRect.Width() pixels to reach the next row.
void GetBlitAddresses(CSurface& dst, const CSurface& src, const CIntRect& dstRect,
                      const CIntRect& srcRect, const uint32_t*& srcPixels, uint32_t*& dstPixels,
                      int& srcSkip, int& dstSkip);

bool ClipStraightBlit(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                      const CIntRect* clipRect, CIntRect& outDst, CIntRect& outSrc,
                      const uint32_t*& srcPixels, uint32_t*& dstPixels, int& srcSkip, int& dstSkip);

// The 16.16 stepping of a nearest-neighbour scaled draw. For each destination row from outDst.top
// the source row is y >> 16 (y from yStart, + yStep per row); within a row the column starts at
// outSrc.left with an accumulator xFrac, which grows by xStep per pixel; the column advances by
// accumulator >> 16 and the accumulator keeps its low 16 bits.
struct CScaledStepping {
  CIntRect dst;
  CIntRect src;
  int xStep = 0;
  int yStep = 0;
  int xFrac = 0;   // nearest: the first column's fraction; bilinear: the absolute 16.16 start x
  int yStart = 0;  // absolute 16.16 source y of the first row's sample
};

// Nearest sampling: the source rectangle (null: whole source) stretched onto dstRect (null: whole
// destination), clipped to the destination bounds and clipRect.
bool ClipScaledBlit(const CIntRect& dstBounds, const CIntRect& srcBounds, const CIntRect* srcRect,
                    const CDoubleRect* dstRect, const CIntRect* clipRect, CScaledStepping& out);
bool ClipScaledBlit(const CSurface& dst, const CSurface& src, const CIntRect* srcRect,
                    const CDoubleRect* dstRect, const CIntRect* clipRect, CIntRect& outDst,
                    CIntRect& outSrc, int& xStep, int& yStep, int& xFrac, int& yStart);

// Bilinear sampling: as above, but xFrac is the absolute 16.16 source x of the first pixel's
// centre, half a source pixel back, so that the integer part is the left pixel of the pair to mix.
bool ClipScaledBlitSmooth(const CIntRect& dstBounds, const CIntRect& srcBounds,
                          const CIntRect* srcRect, const CDoubleRect* dstRect,
                          const CIntRect* clipRect, CScaledStepping& out);
bool ClipScaledBlitSmooth(const CSurface& dst, const CSurface& src, const CIntRect* srcRect,
                          const CDoubleRect* dstRect, const CIntRect* clipRect, CIntRect& outDst,
                          CIntRect& outSrc, int& xStep, int& yStep, int& xStart, int& yStart);
