#pragma once
// CRegion: a set of pixels kept as bands of rows, each band a sorted list of disjoint spans of
// columns, the way a windowing system keeps clip and outline regions. The balloon outlines are
// built from them (polygons, ellipses, rounded rectangles and their unions), scaled, filled and
// framed into masks.
//
// The one rule of every shape here: a pixel (x, y) belongs to a shape when its centre
// (x + 0.5, y + 0.5) does, with the right and bottom edges exclusive. For a polygon that means
// a centre on a left or top edge is inside and one on a right or bottom edge outside; for an
// ellipse a centre on the curve is outside. Polygons fill by non-zero winding.
//
// Coordinates given to the shape makers are clamped to +-kRegionCoordLimit, far beyond any
// picture, so that their exact integer arithmetic cannot overflow.

#include <cstdint>
#include <vector>

#include "raster/geometry.h"

class CSurface;

inline constexpr int kRegionCoordLimit = 1 << 20;

// Columns left .. right - 1 of one band.
struct CRegionSpan {
  int left = 0;
  int right = 0;
  friend constexpr bool operator==(const CRegionSpan&, const CRegionSpan&) = default;
};

class CRegion {
 public:
  enum class ECombine { kUnion, kIntersect, kDifference, kXor };

  // Empty.
  CRegion() = default;

  // The rectangle's pixels; the corners are put in order first.
  static CRegion Rect(int left, int top, int right, int bottom);
  // The ellipse inscribed in the rectangle (corners put in order).
  static CRegion Ellipse(int left, int top, int right, int bottom);
  // The rectangle with each corner rounded by a quarter of an ellipse cornerWidth wide and
  // cornerHeight high (each at most the rectangle's side; 0 leaves square corners).
  static CRegion RoundRect(int left, int top, int right, int bottom, int cornerWidth,
                           int cornerHeight);
  // The closed polygon through the points, filled by non-zero winding. Fewer than three points
  // enclose nothing.
  static CRegion Polygon(const CIntPoint* points, int count);
  static CRegion Polygon(const std::vector<CIntPoint>& points) {
    return Polygon(points.data(), static_cast<int>(points.size()));
  }

  static CRegion Combine(const CRegion& a, const CRegion& b, ECombine op);
  void Unite(const CRegion& other) { *this = Combine(*this, other, ECombine::kUnion); }

  // A copy rebuilt from the region's rectangles (one per span of each band), every edge
  // multiplied by its scale in single precision and rounded half up (floor(v + 0.5));
  // rectangles that become empty are dropped. Scales must be positive; otherwise the copy is
  // empty.
  CRegion Scaled(float scaleX, float scaleY) const;
  CRegion Offset(int dx, int dy) const;
  // The region less its erosion: the pixels that have a pixel outside the region within
  // width columns to the left or right, or within height rows above or below.
  CRegion Frame(int width, int height) const;

  bool IsEmpty() const { return m_bands.empty(); }
  // The smallest rectangle holding every pixel; all zero when empty.
  CIntRect GetBounds() const;
  bool Contains(int x, int y) const;

  // Writes the word into every pixel of the region inside the surface (a mask passes its value
  // alone, which lands in the low byte).
  void Fill(CSurface& target, std::uint32_t word) const;

  // The spans of one row, in order (empty outside the region).
  std::vector<CRegionSpan> GetRowSpans(int y) const;
  // The number of bands (runs of rows with the same spans); neighbouring bands always differ.
  int GetBandCount() const { return static_cast<int>(m_bands.size()); }

  friend bool operator==(const CRegion& a, const CRegion& b) {
    return a.m_bands == b.m_bands && a.m_spans == b.m_spans;
  }

 private:
  struct CBand {
    int top = 0;
    int bottom = 0;
    int firstSpan = 0;
    int spanCount = 0;
    friend constexpr bool operator==(const CBand&, const CBand&) = default;
  };

  friend class CRegionBuilder;

  template <ECombine Op>
  static void CombineInto(const CRegion& a, const CRegion& b, CRegion& result);

  std::vector<CBand> m_bands;
  std::vector<CRegionSpan> m_spans;
};

// Pens and brushes that draw straight into a mask, as the balloon rims do; each writes the word
// into the pixels it covers that lie inside the surface.

// A one-pixel line from (x1, y1) towards (x2, y2), the last pixel left out (so joined lines
// do not draw their joints twice): one pixel per step of the longer axis.
void DrawPenLine(CSurface& target, int x1, int y1, int x2, int y2, std::uint32_t word);
// A line width pixels wide with round caps: the pixels whose centres lie nearer than width / 2
// to the segment between the points (x1, y1) and (x2, y2) taken as pixel corners.
void DrawRoundPenLine(CSurface& target, int x1, int y1, int x2, int y2, int width,
                      std::uint32_t word);
// The filled ellipse inscribed in the rectangle, as CRegion::Ellipse.
void FillEllipse(CSurface& target, int left, int top, int right, int bottom, std::uint32_t word);
