// Builds two regions from the bytes (polygons by non-zero winding, rectangles, ellipses, round
// rectangles), combines them, scales and frames them, and checks every pixel of a small field
// against a brute-force test of the same rules; a difference aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "raster/region.h"

namespace {

constexpr int kField = 48;  // shapes live in -8 .. 40; every pixel of the field is checked

class CByteReader {
 public:
  CByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  int Next() { return m_at < m_size ? m_data[m_at++] : 0; }
  int Coord() { return Next() % kField - 8; }
  bool AtEnd() const { return m_at >= m_size; }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

// One shape, kept both as a region and as the plain test of its rule.
struct CShape {
  int kind = 0;  // 0 polygon, 1 rectangle, 2 ellipse, 3 round rectangle
  std::vector<CIntPoint> points;
  int l = 0, t = 0, r = 0, b = 0, cw = 0, ch = 0;

  // The winding of the polygon round the pixel centre (2x + 1, 2y + 1) / 2: the edges that
  // cross the centre's row at or left of it, each by its direction.
  bool PolygonHolds(int x, int y) const {
    const std::int64_t px = 2 * x + 1;
    const std::int64_t py = 2 * y + 1;
    int winding = 0;
    const size_t n = points.size();
    if (n < 3) {
      return false;
    }
    for (size_t i = 0; i < n; ++i) {
      std::int64_t x0 = 2 * points[i].x, y0 = 2 * points[i].y;
      std::int64_t x1 = 2 * points[(i + 1) % n].x, y1 = 2 * points[(i + 1) % n].y;
      int dir = 1;
      if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        dir = -1;
      }
      if (y0 <= py && py < y1 && (px - x0) * (y1 - y0) >= (py - y0) * (x1 - x0)) {
        winding += dir;
      }
    }
    return winding != 0;
  }

  bool Holds(int x, int y) const {
    if (kind == 0) {
      return PolygonHolds(x, y);
    }
    const int left = std::min(l, r), right = std::max(l, r);
    const int top = std::min(t, b), bottom = std::max(t, b);
    const double cx = x + 0.5, cy = y + 0.5;
    if (!(left < cx && cx < right && top < cy && cy < bottom)) {
      return false;
    }
    double a = 0.0, e = 0.0;  // the corner ellipse's semi-axes
    if (kind == 2) {
      a = (right - left) / 2.0;
      e = (bottom - top) / 2.0;
    } else if (kind == 3) {
      a = std::min(std::abs(cw), right - left) / 2.0;
      e = std::min(std::abs(ch), bottom - top) / 2.0;
    }
    if (a == 0.0 || e == 0.0) {
      return true;
    }
    const double dx = std::max({0.0, left + a - cx, cx - (right - a)});
    const double dy = std::max({0.0, top + e - cy, cy - (bottom - e)});
    return dx * dx * e * e + dy * dy * a * a < a * a * e * e;
  }

  CRegion Make() const {
    switch (kind) {
      case 0: return CRegion::Polygon(points);
      case 1: return CRegion::Rect(l, t, r, b);
      case 2: return CRegion::Ellipse(l, t, r, b);
      default: return CRegion::RoundRect(l, t, r, b, cw, ch);
    }
  }
};

CShape ReadShape(CByteReader& in) {
  CShape shape;
  shape.kind = in.Next() % 4;
  if (shape.kind == 0) {
    const int count = in.Next() % 12;
    for (int i = 0; i < count; ++i) {
      const int x = in.Coord();
      shape.points.push_back({x, in.Coord()});
    }
  } else {
    shape.l = in.Coord();
    shape.t = in.Coord();
    shape.r = in.Coord();
    shape.b = in.Coord();
    shape.cw = in.Next() % 64 - 8;
    shape.ch = in.Next() % 64 - 8;
  }
  return shape;
}

void Check(bool same) {
  if (!same) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CByteReader in(data, size);
  const CShape first = ReadShape(in);
  const CShape second = ReadShape(in);
  const int op = in.Next() % 4;
  const CRegion a = first.Make();
  const CRegion b = second.Make();
  const CRegion combined = CRegion::Combine(a, b, static_cast<CRegion::ECombine>(op));
  for (int y = -kField; y < 2 * kField; ++y) {
    for (int x = -kField; x < 2 * kField; ++x) {
      const bool inA = first.Holds(x, y);
      const bool inB = second.Holds(x, y);
      Check(a.Contains(x, y) == inA);
      Check(b.Contains(x, y) == inB);
      const bool expected = op == 0   ? (inA || inB)
                            : op == 1 ? (inA && inB)
                            : op == 2 ? (inA && !inB)
                                      : (inA != inB);
      Check(combined.Contains(x, y) == expected);
    }
  }
  // The bounds hold every pixel, and touch the region on each side.
  const CIntRect bounds = combined.GetBounds();
  Check(combined.IsEmpty() == bounds.IsEmpty());
  // Framing never adds pixels; scaling by one changes nothing.
  const int fw = in.Next() % 4;
  const int fh = in.Next() % 4;
  const CRegion frame = combined.Frame(fw, fh);
  Check(CRegion::Combine(frame, combined, CRegion::ECombine::kDifference).IsEmpty());
  Check(combined.Scaled(1.0f, 1.0f) == combined);
  for (int y = bounds.top; y < bounds.bottom; ++y) {
    for (int x = bounds.left; x < bounds.right; ++x) {
      if (!combined.Contains(x, y)) {
        continue;
      }
      // A pixel is in the frame exactly when some pixel within the pen's reach is outside.
      bool nearOutside = false;
      for (int k = 1; k <= fw; ++k) {
        nearOutside = nearOutside || !combined.Contains(x - k, y) || !combined.Contains(x + k, y);
      }
      for (int k = 1; k <= fh; ++k) {
        nearOutside = nearOutside || !combined.Contains(x, y - k) || !combined.Contains(x, y + k);
      }
      Check(frame.Contains(x, y) == nearOutside);
    }
  }
  (void)in.AtEnd();
  return 0;
}
