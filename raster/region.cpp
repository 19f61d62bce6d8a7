// The band-and-span region, its shape makers, set operations and mask painters.
#include "raster/region.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "raster/blit_kernels_job.h"
#include "raster/surface.h"

namespace {

int ClampCoord(int v) { return std::clamp(v, -kRegionCoordLimit, kRegionCoordLimit); }

// The rectangle with its corners clamped and put in order.
CIntRect OrderedBox(int left, int top, int right, int bottom) {
  left = ClampCoord(left);
  top = ClampCoord(top);
  right = ClampCoord(right);
  bottom = ClampCoord(bottom);
  return {std::min(left, right), std::min(top, bottom), std::max(left, right),
          std::max(top, bottom)};
}

// floor(n / d) for d > 0.
std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {
  std::int64_t q = n / d;
  if ((n % d) != 0 && n < 0) {
    --q;
  }
  return q;
}

std::int64_t CeilDiv(std::int64_t n, std::int64_t d) { return -FloorDiv(-n, d); }

// Appends the span to a row being built, merging it with the last span when they touch or
// overlap. Spans must arrive sorted by their left edge.
void AppendSpan(std::vector<CRegionSpan>& row, int left, int right) {
  if (left >= right) {
    return;
  }
  if (!row.empty() && left <= row.back().right) {
    row.back().right = std::max(row.back().right, right);
    return;
  }
  row.push_back({left, right});
}

// The inside test of a rounded rectangle in doubled coordinates: a pixel centre (2x + 1,
// 2y + 1) lies inside when its distance past the straight part of each side, measured in the
// corner ellipse of full axes cw x ch, is inside that ellipse. cw = W and ch = H make the
// inscribed ellipse. All exact integer arithmetic.
struct CRoundedBox {
  std::int64_t left2, top2, right2, bottom2;  // edges, doubled
  std::int64_t cw, ch;                        // corner ellipse's full axes (0: square)

  std::int64_t OverX(std::int64_t px2) const {
    return std::max<std::int64_t>({0, left2 + cw - px2, px2 - (right2 - cw)});
  }
  std::int64_t OverY(std::int64_t py2) const {
    return std::max<std::int64_t>({0, top2 + ch - py2, py2 - (bottom2 - ch)});
  }
  bool Inside(int x, int y) const {
    const std::int64_t px2 = 2 * static_cast<std::int64_t>(x) + 1;
    const std::int64_t py2 = 2 * static_cast<std::int64_t>(y) + 1;
    if (px2 <= left2 || px2 >= right2 || py2 <= top2 || py2 >= bottom2) {
      return false;
    }
    if (cw == 0 || ch == 0) {
      return true;
    }
    const __int128 dx = OverX(px2);
    const __int128 dy = OverY(py2);
    const __int128 a2 = static_cast<__int128>(cw) * cw;
    const __int128 b2 = static_cast<__int128>(ch) * ch;
    return dx * dx * b2 + dy * dy * a2 < a2 * b2;
  }
};

}  // namespace

// Builds a region row by row or band by band, joining equal neighbouring bands.
class CRegionBuilder {
 public:
  explicit CRegionBuilder(CRegion& out) : m_out(out) {
    m_out.m_bands.clear();
    m_out.m_spans.clear();
  }

  // Rows top .. bottom - 1 hold the spans (sorted, disjoint, not touching).
  void AddBand(int top, int bottom, const CRegionSpan* spans, int count) {
    if (top >= bottom || count == 0) {
      return;
    }
    if (!m_out.m_bands.empty()) {
      CRegion::CBand& last = m_out.m_bands.back();
      if (last.bottom == top && last.spanCount == count &&
          std::equal(spans, spans + count, m_out.m_spans.begin() + last.firstSpan)) {
        last.bottom = bottom;
        return;
      }
    }
    m_out.m_bands.push_back({top, bottom, static_cast<int>(m_out.m_spans.size()), count});
    m_out.m_spans.insert(m_out.m_spans.end(), spans, spans + count);
  }
  void AddBand(int top, int bottom, const std::vector<CRegionSpan>& spans) {
    AddBand(top, bottom, spans.data(), static_cast<int>(spans.size()));
  }

  // A row built in place: BeginRow, then its spans in the order of their left edges through
  // AppendToRow (which merges touching or overlapping spans as AppendSpan does), then EndRow
  // for the rows it covers, which adds it as AddBand would.
  void BeginRow() { m_rowStart = m_out.m_spans.size(); }
  __attribute__((always_inline)) void AppendToRow(int left, int right) {
    if (left >= right) {
      return;
    }
    std::vector<CRegionSpan>& spans = m_out.m_spans;
    if (spans.size() > m_rowStart && left <= spans.back().right) {
      spans.back().right = std::max(spans.back().right, right);
      return;
    }
    spans.push_back({left, right});
  }
  __attribute__((always_inline)) void EndRow(int top, int bottom) {
    std::vector<CRegionSpan>& spans = m_out.m_spans;
    const int count = static_cast<int>(spans.size() - m_rowStart);
    if (top >= bottom || count == 0) {
      spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(m_rowStart), spans.end());
      return;
    }
    if (!m_out.m_bands.empty()) {
      CRegion::CBand& last = m_out.m_bands.back();
      if (last.bottom == top && last.spanCount == count &&
          std::equal(spans.begin() + static_cast<std::ptrdiff_t>(m_rowStart), spans.end(),
                     spans.begin() + last.firstSpan)) {
        last.bottom = bottom;
        spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(m_rowStart), spans.end());
        return;
      }
    }
    m_out.m_bands.push_back({top, bottom, static_cast<int>(m_rowStart), count});
  }

  void Reserve(size_t bands, size_t spans) {
    m_out.m_bands.reserve(bands);
    m_out.m_spans.reserve(spans);
  }

 private:
  CRegion& m_out;
  size_t m_rowStart = 0;
};

CRegion CRegion::Rect(int left, int top, int right, int bottom) {
  const CIntRect box = OrderedBox(left, top, right, bottom);
  CRegion region;
  CRegionBuilder builder(region);
  const CRegionSpan span{box.left, box.right};
  if (box.left < box.right) {
    builder.AddBand(box.top, box.bottom, &span, 1);
  }
  return region;
}

CRegion CRegion::RoundRect(int left, int top, int right, int bottom, int cornerWidth,
                           int cornerHeight) {
  const CIntRect ordered = OrderedBox(left, top, right, bottom);
  left = ordered.left;
  top = ordered.top;
  right = ordered.right;
  bottom = ordered.bottom;
  const std::int64_t w = right - left;
  const std::int64_t h = bottom - top;
  const CRoundedBox box{2 * std::int64_t{left},
                        2 * std::int64_t{top},
                        2 * std::int64_t{right},
                        2 * std::int64_t{bottom},
                        std::clamp<std::int64_t>(std::abs(std::int64_t{cornerWidth}), 0, w),
                        std::clamp<std::int64_t>(std::abs(std::int64_t{cornerHeight}), 0, h)};
  CRegion region;
  CRegionBuilder builder(region);
  std::vector<CRegionSpan> row;
  for (int y = top; y < bottom; ++y) {
    // The row is symmetric about the middle and its inside is one run; find where it starts
    // by the curve's estimate, then settle the edge with the exact test.
    const int middle = static_cast<int>((std::int64_t{left} + right) / 2);
    const std::int64_t dy = box.OverY(2 * std::int64_t{y} + 1);
    double halfRun = static_cast<double>(w);
    if (box.cw != 0 && box.ch != 0 && dy != 0) {
      const double t = static_cast<double>(dy) / static_cast<double>(box.ch);
      halfRun = (static_cast<double>(w) - static_cast<double>(box.cw)) * 0.5 +
                0.5 * static_cast<double>(box.cw) * std::sqrt(std::max(0.0, 1.0 - t * t));
    }
    int start = std::clamp(static_cast<int>(std::floor((left + right) * 0.5 - halfRun)), left,
                           std::max(left, middle));
    while (start > left && box.Inside(start - 1, y)) {
      --start;
    }
    while (start < right && !box.Inside(start, y)) {
      ++start;
    }
    if (start >= right) {
      continue;
    }
    int end = std::clamp(static_cast<int>(std::ceil((left + right) * 0.5 + halfRun)), start, right);
    while (end > start && !box.Inside(end - 1, y)) {
      --end;
    }
    while (end < right && box.Inside(end, y)) {
      ++end;
    }
    row.assign(1, CRegionSpan{start, end});
    builder.AddBand(y, y + 1, row);
  }
  return region;
}

CRegion CRegion::Ellipse(int left, int top, int right, int bottom) {
  const int w = std::abs(ClampCoord(right) - ClampCoord(left));
  const int h = std::abs(ClampCoord(bottom) - ClampCoord(top));
  return RoundRect(left, top, right, bottom, w, h);
}

CRegion CRegion::Polygon(const CIntPoint* points, int count) {
  CRegion region;
  if (count < 3) {
    return region;
  }
  // Each non-horizontal edge runs from its upper end (x0, y0) down to (x1, y1) and crosses the
  // centres of rows y0 .. y1 - 1; its winding is +1 when the polygon runs downward there.
  struct CEdge {
    int x0, y0, x1, y1;
    int winding;
  };
  std::vector<CEdge> edges(static_cast<size_t>(count));
  size_t edgeCount = 0;
  int top = std::numeric_limits<int>::max();
  int bottom = std::numeric_limits<int>::min();
  for (int i = 0; i < count; ++i) {
    const CIntPoint& a = points[i];
    const CIntPoint& b = points[(i + 1) % count];
    const int ax = ClampCoord(a.x), ay = ClampCoord(a.y);
    const int bx = ClampCoord(b.x), by = ClampCoord(b.y);
    if (ay == by) {
      continue;
    }
    if (ay < by) {
      edges[edgeCount++] = {ax, ay, bx, by, 1};
    } else {
      edges[edgeCount++] = {bx, by, ax, ay, -1};
    }
    top = std::min({top, ay, by});
    bottom = std::max({bottom, ay, by});
  }
  if (edgeCount == 0) {
    return region;
  }
  edges.resize(edgeCount);
  // In the order of their first rows: counted into place row by row when the rows are not many
  // more than the edges (any outline on a picture), else sorted.
  const std::int64_t rows = std::int64_t{bottom} - top;
  const bool fewRows = rows <= 4 * static_cast<std::int64_t>(edgeCount) + 4096;
  if (fewRows) {
    std::vector<int> firstOfRow(static_cast<size_t>(rows) + 1, 0);
    for (const CEdge& e : edges) ++firstOfRow[static_cast<size_t>(e.y0 - top) + 1];
    for (size_t r = 1; r < firstOfRow.size(); ++r) firstOfRow[r] += firstOfRow[r - 1];
    std::vector<CEdge> ordered(edgeCount);
    for (const CEdge& e : edges) ordered[static_cast<size_t>(firstOfRow[e.y0 - top]++)] = e;
    edges.swap(ordered);
  } else {
    std::sort(edges.begin(), edges.end(),
              [](const CEdge& a, const CEdge& b) { return a.y0 < b.y0; });
  }

  // The edges that cross the current row, in the order of their crossings. An edge meets the
  // centre line of row y at x0 + (2y + 1 - 2y0)(x1 - x0) / (2(y1 - y0)); the first pixel at or
  // right of it is ceil(n / d) with d = 2(y1 - y0) and n = x0 d + (2y + 1 - 2y0)(x1 - x0) -
  // (y1 - y0). From one row to the next n grows by 2(x1 - x0), so each edge keeps that ceiling
  // with its remainder and steps it exactly, dividing once when it enters.
  // Every value here stays within a few times kRegionCoordLimit, so 32 bits hold it.
  struct CActiveEdge {
    int x;          // the first pixel at or right of the crossing: ceil(n / d)
    int remainder;  // n - x d, in (-d, 0]
    int d;
    int stepWhole;      // floor(2(x1 - x0) / d)
    int stepRemainder;  // 2(x1 - x0) - stepWhole d, in [0, d)
    int y1;
    int winding;
  };
  const auto byCrossing = [](const CActiveEdge& a, const CActiveEdge& b) { return a.x < b.x; };
  std::vector<CActiveEdge> active;
  active.reserve(edgeCount);
  CRegionBuilder builder(region);
  // A row is at most one band, and a row that is inside holds a span: room for one of each a row
  // spares the region's growth by doubling (an outline's rows differ from one to the next).
  if (fewRows) builder.Reserve(static_cast<size_t>(rows), static_cast<size_t>(rows));
  size_t nextEdge = 0;
  for (int y = top; y < bottom; ++y) {
    // The crossings move little from row to row: an insertion sort keeps them in order, shifting
    // the edges between an edge's old and new place.
    for (size_t i = 1; i < active.size(); ++i) {
      if (!(active[i].x < active[i - 1].x)) continue;
      const CActiveEdge moved = active[i];
      size_t j = i;
      do {
        active[j] = active[j - 1];
        --j;
      } while (j > 0 && moved.x < active[j - 1].x);
      active[j] = moved;
    }
    // Edges that start at this row go straight to their place among the crossings.
    while (nextEdge < edges.size() && edges[nextEdge].y0 <= y) {
      const CEdge& e = edges[nextEdge++];
      const std::int64_t d = 2 * (std::int64_t{e.y1} - e.y0);
      const std::int64_t dx = std::int64_t{e.x1} - e.x0;
      const std::int64_t n = e.x0 * d + (2 * std::int64_t{y} + 1 - 2 * std::int64_t{e.y0}) * dx -
                             (std::int64_t{e.y1} - e.y0);
      const std::int64_t x = CeilDiv(n, d);
      const std::int64_t step = 2 * dx;
      const std::int64_t stepWhole = FloorDiv(step, d);
      const CActiveEdge entering{static_cast<int>(x),
                                 static_cast<int>(n - x * d),
                                 static_cast<int>(d),
                                 static_cast<int>(stepWhole),
                                 static_cast<int>(step - stepWhole * d),
                                 static_cast<int>(e.y1),
                                 e.winding};
      active.insert(std::upper_bound(active.begin(), active.end(), entering, byCrossing), entering);
    }
    // A span runs from the crossing where the winding leaves 0 to the one where it comes back
    // (the crossings of a row add up to 0). Crossings at the same column may come in any order:
    // what lies between them is empty, and touching spans are joined.
    builder.BeginRow();
    int winding = 0;
    int opened = 0;
    for (const CActiveEdge& e : active) {
      const int before = winding;
      winding += e.winding;
      if (before == 0) {
        opened = e.x;
      } else if (winding == 0) {
        builder.AppendToRow(opened, e.x);
      }
    }
    builder.EndRow(y, y + 1);
    // Every edge steps to the next row; those that end here leave.
    size_t kept = 0;
    for (size_t i = 0; i < active.size(); ++i) {
      CActiveEdge e = active[i];
      if (e.y1 <= y + 1) continue;
      e.remainder += e.stepRemainder;
      const int carry = e.remainder > 0 ? 1 : 0;
      e.x += e.stepWhole + carry;
      e.remainder -= carry * e.d;
      active[kept++] = e;
    }
    active.resize(kept);
  }
  return region;
}

namespace {

// Whether a pixel in a (or not) and in b (or not) belongs to the result of the operation.
template <CRegion::ECombine Op>
constexpr bool Keeps(bool inA, bool inB) {
  switch (Op) {
    case CRegion::ECombine::kUnion: return inA || inB;
    case CRegion::ECombine::kIntersect: return inA && inB;
    case CRegion::ECombine::kDifference: return inA && !inB;
    case CRegion::ECombine::kXor: return inA != inB;
  }
  return false;
}

// One row of an operation into the builder's row: the spans of a row of a and of b (sorted,
// disjoint, not touching). A lone row is kept or dropped whole; union, intersection and
// difference take their spans in one pass each, exclusive or walks the edges of both rows.
template <CRegion::ECombine Op>
void CombineRow(const CRegionSpan* sa, int na, const CRegionSpan* sb, int nb,
                CRegionBuilder& builder) {
  if (nb == 0 || na == 0) {
    const CRegionSpan* lone = nb == 0 ? sa : sb;
    const int count = nb == 0 ? na : nb;
    if (Keeps<Op>(nb == 0, na == 0)) {
      for (int i = 0; i < count; ++i) builder.AppendToRow(lone[i].left, lone[i].right);
    }
    return;
  }
  int i = 0;
  int j = 0;
  if constexpr (Op == CRegion::ECombine::kUnion) {
    if (na == 1 && nb == 1) {
      // The commonest row of two outlines: one span each.
      const CRegionSpan& first = sa->left <= sb->left ? *sa : *sb;
      const CRegionSpan& second = sa->left <= sb->left ? *sb : *sa;
      builder.AppendToRow(first.left, first.right);
      builder.AppendToRow(second.left, second.right);
      return;
    }
    while (i < na || j < nb) {
      const CRegionSpan& next = j == nb || (i < na && sa[i].left <= sb[j].left) ? sa[i++] : sb[j++];
      builder.AppendToRow(next.left, next.right);
    }
  } else if constexpr (Op == CRegion::ECombine::kIntersect) {
    while (i < na && j < nb) {
      builder.AppendToRow(std::max(sa[i].left, sb[j].left), std::min(sa[i].right, sb[j].right));
      if (sa[i].right < sb[j].right) {
        ++i;
      } else {
        ++j;
      }
    }
  } else if constexpr (Op == CRegion::ECombine::kDifference) {
    for (; i < na; ++i) {
      int from = sa[i].left;
      const int to = sa[i].right;
      while (j < nb && sb[j].right <= from) ++j;
      for (int k = j; k < nb && sb[k].left < to; ++k) {
        builder.AppendToRow(from, sb[k].left);
        from = std::max(from, sb[k].right);
      }
      builder.AppendToRow(from, to);
    }
  } else {
    if (na == 1 && nb == 1) {
      // One span each: apart (or touching) both stay; overlapping, what lies between their
      // left edges and between their right edges.
      if (sa->right <= sb->left || sb->right <= sa->left) {
        const CRegionSpan& first = sa->left < sb->left ? *sa : *sb;
        const CRegionSpan& second = sa->left < sb->left ? *sb : *sa;
        builder.AppendToRow(first.left, first.right);
        builder.AppendToRow(second.left, second.right);
      } else {
        builder.AppendToRow(std::min(sa->left, sb->left), std::max(sa->left, sb->left));
        builder.AppendToRow(std::min(sa->right, sb->right), std::max(sa->right, sb->right));
      }
      return;
    }
    constexpr int kNone = std::numeric_limits<int>::max();
    // Edge ends: twice the spans, the left edge of span k at 2k, its right edge at 2k + 1.
    const size_t endA = 2 * static_cast<size_t>(na);
    const size_t endB = 2 * static_cast<size_t>(nb);
    size_t ea = 0;
    size_t eb = 0;
    bool open = false;
    int openedAt = 0;
    while (ea < endA || eb < endB) {
      const int xa = ea < endA ? (ea % 2 == 0 ? sa[ea / 2].left : sa[ea / 2].right) : kNone;
      const int xb = eb < endB ? (eb % 2 == 0 ? sb[eb / 2].left : sb[eb / 2].right) : kNone;
      const int x = std::min(xa, xb);
      ea += xa == x ? 1 : 0;
      eb += xb == x ? 1 : 0;
      // Inside a region after an edge when an odd number of its edges lie behind.
      const bool now = Keeps<Op>(ea % 2 == 1, eb % 2 == 1);
      if (now != open) {
        if (now) {
          openedAt = x;
        } else {
          builder.AppendToRow(openedAt, x);
        }
        open = now;
      }
    }
  }
}

}  // namespace

// The result of one operation, band by band: the rows y .. yEnd - 1 see one band (or none) of
// each region.
template <CRegion::ECombine Op>
void CRegion::CombineInto(const CRegion& a, const CRegion& b, CRegion& result) {
  CRegionBuilder builder(result);
  builder.Reserve(a.m_bands.size() + b.m_bands.size(), a.m_spans.size() + b.m_spans.size());
  constexpr int kNone = std::numeric_limits<int>::max();
  size_t ia = 0;
  size_t ib = 0;
  const auto& bandsA = a.m_bands;
  const auto& bandsB = b.m_bands;
  int y = std::min(bandsA.empty() ? kNone : bandsA[0].top, bandsB.empty() ? kNone : bandsB[0].top);
  while (ia < bandsA.size() || ib < bandsB.size()) {
    const bool inBandA = ia < bandsA.size() && bandsA[ia].top <= y;
    const bool inBandB = ib < bandsB.size() && bandsB[ib].top <= y;
    const int nextA = ia < bandsA.size() ? (inBandA ? bandsA[ia].bottom : bandsA[ia].top) : kNone;
    const int nextB = ib < bandsB.size() ? (inBandB ? bandsB[ib].bottom : bandsB[ib].top) : kNone;
    const int yEnd = std::min(nextA, nextB);
    // Rows that see neither region add nothing; rows where the operation keeps nothing of a
    // lone region's spans are passed over as well.
    const bool useful = Keeps<Op>(inBandA, false) || Keeps<Op>(false, inBandB) ||
                        (inBandA && inBandB && Keeps<Op>(true, true));
    if ((inBandA || inBandB) && useful) {
      const CRegionSpan* sa = inBandA ? a.m_spans.data() + bandsA[ia].firstSpan : nullptr;
      const CRegionSpan* sb = inBandB ? b.m_spans.data() + bandsB[ib].firstSpan : nullptr;
      const int na = inBandA ? bandsA[ia].spanCount : 0;
      const int nb = inBandB ? bandsB[ib].spanCount : 0;
      builder.BeginRow();
      CombineRow<Op>(sa, na, sb, nb, builder);
      builder.EndRow(y, yEnd);
    }
    y = yEnd;
    if (ia < bandsA.size() && bandsA[ia].bottom <= y) {
      ++ia;
    }
    if (ib < bandsB.size() && bandsB[ib].bottom <= y) {
      ++ib;
    }
  }
}

CRegion CRegion::Combine(const CRegion& a, const CRegion& b, ECombine op) {
  CRegion result;
  switch (op) {
    case ECombine::kUnion: CombineInto<ECombine::kUnion>(a, b, result); break;
    case ECombine::kIntersect: CombineInto<ECombine::kIntersect>(a, b, result); break;
    case ECombine::kDifference: CombineInto<ECombine::kDifference>(a, b, result); break;
    case ECombine::kXor: CombineInto<ECombine::kXor>(a, b, result); break;
  }
  return result;
}

CRegion CRegion::Scaled(float scaleX, float scaleY) const {
  CRegion result;
  if (!(scaleX > 0.0f) || !(scaleY > 0.0f)) {
    return result;
  }
  // Scaling is monotone, so the scaled rectangles of one band stay in order and bands never
  // overlap after rounding: the copy is built band by band.
  auto scale = [](int v, float s) {
    const float product = static_cast<float>(v) * s;
    return ClampCoord(static_cast<int>(std::floor(static_cast<double>(product) + 0.5)));
  };
  CRegionBuilder builder(result);
  std::vector<CRegionSpan> row;
  for (const CBand& band : m_bands) {
    const int top = scale(band.top, scaleY);
    const int bottom = scale(band.bottom, scaleY);
    if (top >= bottom) {
      continue;
    }
    row.clear();
    for (int i = 0; i < band.spanCount; ++i) {
      const CRegionSpan& s = m_spans[static_cast<size_t>(band.firstSpan + i)];
      AppendSpan(row, scale(s.left, scaleX), scale(s.right, scaleX));
    }
    builder.AddBand(top, bottom, row);
  }
  return result;
}

CRegion CRegion::Offset(int dx, int dy) const {
  CRegion result = *this;
  for (CBand& band : result.m_bands) {
    band.top += dy;
    band.bottom += dy;
  }
  for (CRegionSpan& span : result.m_spans) {
    span.left += dx;
    span.right += dx;
  }
  return result;
}

CRegion CRegion::Frame(int width, int height) const {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // Horizontal erosion narrows every span by width on both sides; vertical erosion keeps the
  // rows whose neighbours up to height rows away are inside too.
  CRegion eroded;
  {
    CRegionBuilder builder(eroded);
    std::vector<CRegionSpan> row;
    for (const CBand& band : m_bands) {
      row.clear();
      for (int i = 0; i < band.spanCount; ++i) {
        const CRegionSpan& s = m_spans[static_cast<size_t>(band.firstSpan + i)];
        AppendSpan(row, s.left + width, s.right - width);
      }
      builder.AddBand(band.top, band.bottom, row);
    }
  }
  for (int k = 1; k <= height; ++k) {
    eroded = Combine(eroded, Offset(0, k), ECombine::kIntersect);
    eroded = Combine(eroded, Offset(0, -k), ECombine::kIntersect);
  }
  return Combine(*this, eroded, ECombine::kDifference);
}

CIntRect CRegion::GetBounds() const {
  if (m_bands.empty()) {
    return {};
  }
  CIntRect bounds{std::numeric_limits<int>::max(), m_bands.front().top,
                  std::numeric_limits<int>::min(), m_bands.back().bottom};
  for (const CBand& band : m_bands) {
    bounds.left = std::min(bounds.left, m_spans[static_cast<size_t>(band.firstSpan)].left);
    bounds.right = std::max(
        bounds.right, m_spans[static_cast<size_t>(band.firstSpan + band.spanCount - 1)].right);
  }
  return bounds;
}

bool CRegion::Contains(int x, int y) const {
  const auto band = std::upper_bound(m_bands.begin(), m_bands.end(), y,
                                     [](int v, const CBand& b) { return v < b.bottom; });
  if (band == m_bands.end() || band->top > y) {
    return false;
  }
  const CRegionSpan* first = m_spans.data() + band->firstSpan;
  const CRegionSpan* last = first + band->spanCount;
  const CRegionSpan* span =
      std::upper_bound(first, last, x, [](int v, const CRegionSpan& s) { return v < s.right; });
  return span != last && span->left <= x;
}

std::vector<CRegionSpan> CRegion::GetRowSpans(int y) const {
  for (const CBand& band : m_bands) {
    if (band.top <= y && y < band.bottom) {
      return {m_spans.begin() + band.firstSpan, m_spans.begin() + band.firstSpan + band.spanCount};
    }
  }
  return {};
}

void CRegion::Fill(CSurface& target, std::uint32_t word) const {
  const int width = target.GetWidth();
  const int height = target.GetHeight();
  if (!target.IsAllocated()) {
    return;
  }
  // Each span of a band is one rectangle for the fill kernel of the chosen form.
  const KernelLoop fill = ChooseKernelLoop(VELMORA_KERNEL_LOOPS(Copy));
  CBlitJob job;
  job.kind = ESourceKind::Constant;
  job.colour = word;
  job.dstStride = width;
  for (const CBand& band : m_bands) {
    const int top = std::max(band.top, 0);
    const int bottom = std::min(band.bottom, height);
    if (top >= bottom) {
      continue;
    }
    for (int i = 0; i < band.spanCount; ++i) {
      const CRegionSpan& s = m_spans[static_cast<size_t>(band.firstSpan + i)];
      const int left = std::max(s.left, 0);
      const int right = std::min(s.right, width);
      if (left >= right) {
        continue;
      }
      job.dst = target.GetRow(top) + left;
      job.width = right - left;
      job.height = bottom - top;
      fill(job);
    }
  }
}

namespace {

void PutWord(CSurface& target, int x, int y, std::uint32_t word) {
  if (x >= 0 && y >= 0 && x < target.GetWidth() && y < target.GetHeight()) {
    target.GetRow(y)[x] = word;
  }
}

}  // namespace

void DrawPenLine(CSurface& target, int x1, int y1, int x2, int y2, std::uint32_t word) {
  if (!target.IsAllocated()) {
    return;
  }
  // Bresenham's walk along the longer axis; ties of the error step toward the end point.
  const std::int64_t dx = std::abs(std::int64_t{x2} - x1);
  const std::int64_t dy = std::abs(std::int64_t{y2} - y1);
  const int sx = x2 >= x1 ? 1 : -1;
  const int sy = y2 >= y1 ? 1 : -1;
  const std::int64_t steps = std::max(dx, dy);
  std::int64_t x = x1;
  std::int64_t y = y1;
  std::int64_t error = 0;
  const bool xMajor = dx >= dy;
  const std::int64_t major = xMajor ? dx : dy;
  const std::int64_t minor = xMajor ? dy : dx;
  for (std::int64_t i = 0; i < steps; ++i) {
    PutWord(target, static_cast<int>(x), static_cast<int>(y), word);
    error += 2 * minor;
    if (error >= major) {
      error -= 2 * major;
      if (xMajor) {
        y += sy;
      } else {
        x += sx;
      }
    }
    if (xMajor) {
      x += sx;
    } else {
      y += sy;
    }
  }
}

void DrawRoundPenLine(CSurface& target, int x1, int y1, int x2, int y2, int width,
                      std::uint32_t word) {
  if (!target.IsAllocated() || width <= 0) {
    return;
  }
  const double r = width * 0.5;
  const double ax = x1, ay = y1, bx = x2, by = y2;
  const double vx = bx - ax, vy = by - ay;
  const double length2 = vx * vx + vy * vy;
  const int left = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - r)));
  const int right =
      std::min(target.GetWidth(), static_cast<int>(std::ceil(std::max(ax, bx) + r)) + 1);
  const int top = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - r)));
  const int bottom =
      std::min(target.GetHeight(), static_cast<int>(std::ceil(std::max(ay, by) + r)) + 1);
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* row = target.GetRow(y);
    for (int x = left; x < right; ++x) {
      const double px = x + 0.5 - ax;
      const double py = y + 0.5 - ay;
      const double t = length2 > 0.0 ? std::clamp((px * vx + py * vy) / length2, 0.0, 1.0) : 0.0;
      const double ex = px - t * vx;
      const double ey = py - t * vy;
      if (ex * ex + ey * ey < r * r) {
        row[x] = word;
      }
    }
  }
}

void FillEllipse(CSurface& target, int left, int top, int right, int bottom, std::uint32_t word) {
  CRegion::Ellipse(left, top, right, bottom).Fill(target, word);
}
