// The scan table and the quad, edge and span walkers.
#include "raster/affine_setup.h"

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "foundation/sjis_string.h"

namespace {

// A row no edge has reached: any edge x is left of the left x and right of the right x.
constexpr int kEmptyLeftX = INT_MAX;
constexpr int kEmptyRightX = -1;

// Spans and edges shorter than this (in pixels) get zero steps instead of a division.
constexpr double kMinimumExtent = 0.1;

// The usable row range of clip: rows from max(top, 0) to max(bottom, 0), exclusive.
void UsableRows(const CIntRect& clip, int& first, int& end) {
  end = std::max(clip.bottom, 0);
  first = std::max(clip.top, 0);
}

using Attributes = CQuadScan::Attributes;

Attributes MakeAttributes(CIntPoint uv, uint32_t c) {
  const CColorAccumulators acc = SplitColor(c);
  return {uv.x, uv.y, acc.a, acc.r, acc.g, acc.b};
}

// The table keeps an edge colour as a 0xAARRGGBB word: each 8.16 accumulator keeps only its byte.
Attributes AsStored(Attributes values, int colorFirst, int used) {
  for (int i = colorFirst; i < used; ++i) values[i] = ((values[i] >> 16) & 0xFF) << 16;
  return values;
}

int SaturatedInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// Attribute layouts of the four walker forms: (u, v) only; colour only (moved to slots 0..3); both.
Attributes ColorOnly(uint32_t c) {
  const CColorAccumulators acc = SplitColor(c);
  return {acc.a, acc.r, acc.g, acc.b, 0, 0};
}

}  // namespace

void CQuadScan::CoverRows(int first, int end) {
  if (first >= end) return;
  const CScanRow empty{kEmptyLeftX, kEmptyRightX};
  if (m_rows.empty()) {
    m_firstRow = first;
    m_rows.assign(static_cast<std::size_t>(end - first), empty);
    return;
  }
  if (first < m_firstRow) {
    m_rows.insert(m_rows.begin(), static_cast<std::size_t>(m_firstRow - first), empty);
    m_firstRow = first;
  }
  const int last = m_firstRow + static_cast<int>(m_rows.size());
  if (end > last) m_rows.resize(m_rows.size() + static_cast<std::size_t>(end - last), empty);
}

const CQuadScan::CScanRow* CQuadScan::FindRow(int y) const {
  if (y < m_firstRow || y - m_firstRow >= static_cast<int>(m_rows.size())) return nullptr;
  return &m_rows[static_cast<std::size_t>(y - m_firstRow)];
}

// Walks one edge; only the first `used` attributes are interpolated, the rest stay zero. Attributes
// colorFirst..used-1 are colour accumulators.
void CQuadScan::WalkEdge(CIntPoint pa, CIntPoint pb, Attributes va, Attributes vb, int used,
                         int colorFirst, const CIntRect& clip) {
  if (pb.y < pa.y) {
    std::swap(pa, pb);
    std::swap(va, vb);
  }
  const double ya = pa.y / 65536.0;
  const double yb = pb.y / 65536.0;
  const double extent = yb - ya;
  int xStep = 0;
  Attributes steps{};
  if (extent >= kMinimumExtent) {
    xStep = TruncToIntSaturated((static_cast<double>(pb.x) - pa.x) / extent);
    for (int i = 0; i < used; ++i)
      steps[i] = TruncToIntSaturated((static_cast<double>(vb[i]) - va[i]) / extent);
  }
  int first;
  int end;
  UsableRows(clip, first, end);
  first = std::max(RoundToInt(ya), first);
  end = std::min(RoundToInt(yb), end);
  if (first >= end) return;

  const double f = first - ya + 0.5;
  // The running values are kept in 64 bits: a nearly flat, wide edge has steps near the ends of
  // the int range, and each row's values are saturated to ints as they are stored.
  std::int64_t x = TruncToIntSaturated(f * xStep + pa.x);
  std::array<std::int64_t, kAttributeCount> running{};
  for (int i = 0; i < used; ++i) running[i] = TruncToIntSaturated(f * steps[i] + va[i]);

  CoverRows(first, end);
  for (int y = first; y < end; ++y) {
    CScanRow& row = *Row(y);
    const int rowX = SaturatedInt(x);
    Attributes values{};
    for (int i = 0; i < used; ++i) values[i] = SaturatedInt(running[i]);
    if (rowX < row.leftX) {
      row.leftX = rowX;
      row.left = AsStored(values, colorFirst, used);
    }
    if (rowX > row.rightX) {
      row.rightX = rowX;
      row.right = AsStored(values, colorFirst, used);
    }
    x += xStep;
    for (int i = 0; i < used; ++i) running[i] += steps[i];
  }
}

// Steps 1 to 5 of every set-up: the quad's row range, clipped, with its rows marked empty (the
// table then holds these rows only).
bool CQuadScan::ResetQuadRows(const CIntRect& clip, CIntPoint p1, CIntPoint p2, CIntPoint p3,
                              CIntPoint p4, int& top, int& bottom) {
  top = RoundToInt(std::min({p1.y, p2.y, p3.y, p4.y}) / 65536.0);
  bottom = RoundToInt(std::max({p1.y, p2.y, p3.y, p4.y}) / 65536.0);
  int first;
  int end;
  UsableRows(clip, first, end);
  top = std::max(top, first);
  bottom = std::min(bottom, end - 1);
  m_rows.clear();
  if (top > bottom) return false;
  CoverRows(top, bottom + 1);
  return true;
}

void CQuadScan::WalkQuad(const CIntRect& clip, const std::array<CIntPoint, 4>& p,
                         const std::array<Attributes, 4>& v, int used, int colorFirst) {
  for (int i = 0; i < 4; ++i)
    WalkEdge(p[i], p[(i + 1) % 4], v[i], v[(i + 1) % 4], used, colorFirst, clip);
}

// The span of a row and the attributes at its first pixel's centre.
bool CQuadScan::WalkSpan(int row, const CIntRect& clip, int used, int& x0, int& x1, int& count,
                         Attributes& start, Attributes& steps) const {
  start = {};
  steps = {};
  const CScanRow* found = FindRow(row);
  if (found == nullptr) {
    x0 = x1 = count = 0;
    return false;
  }
  const CScanRow& r = *found;
  const double xl = r.leftX / 65536.0;
  const double xr = r.rightX / 65536.0;
  if (xr - xl >= kMinimumExtent) {
    for (int i = 0; i < used; ++i)
      steps[i] = TruncToIntSaturated((static_cast<double>(r.right[i]) - r.left[i]) / (xr - xl));
  }
  x0 = std::max(RoundToInt(xl), clip.left);
  x1 = std::min(RoundToInt(xr), clip.right);
  const double f = x0 - xl + 0.5;
  for (int i = 0; i < used; ++i) start[i] = TruncToIntSaturated(f * steps[i] + r.left[i]);
  count = x1 - x0;
  return count > 0;
}

CColorAccumulators SplitColor(uint32_t c) {
  return {static_cast<int>((c >> 24) << 16), static_cast<int>(c & 0xFF0000),
          static_cast<int>((c & 0xFF00) << 8), static_cast<int>((c & 0xFF) << 16)};
}

uint32_t JoinColor(const CColorAccumulators& c) {
  return (static_cast<uint32_t>(c.a >> 16) << 24) | (static_cast<uint32_t>(c.r) & 0xFF0000) |
         ((static_cast<uint32_t>(c.g >> 16) << 8) & 0xFF00) |
         (static_cast<uint32_t>(c.b >> 16) & 0xFF);
}

void CQuadScan::ScanEdge(CIntPoint pa, CIntPoint pb, const CIntRect& clip) {
  WalkEdge(pa, pb, {}, {}, 0, 0, clip);
}

void CQuadScan::ScanEdgeUV(CIntPoint pa, CIntPoint pb, CIntPoint uva, CIntPoint uvb,
                           const CIntRect& clip) {
  WalkEdge(pa, pb, MakeAttributes(uva, 0), MakeAttributes(uvb, 0), 2, 2, clip);
}

void CQuadScan::ScanEdgeColor(CIntPoint pa, CIntPoint pb, uint32_t ca, uint32_t cb,
                              const CIntRect& clip) {
  WalkEdge(pa, pb, ColorOnly(ca), ColorOnly(cb), 4, 0, clip);
}

void CQuadScan::ScanEdgeUVColor(CIntPoint pa, CIntPoint pb, CIntPoint uva, CIntPoint uvb,
                                uint32_t ca, uint32_t cb, const CIntRect& clip) {
  WalkEdge(pa, pb, MakeAttributes(uva, ca), MakeAttributes(uvb, cb), kAttributeCount, 2, clip);
}

void CQuadScan::SetUpQuad(const CIntRect& clip, CIntPoint p1, CIntPoint p2, CIntPoint p3,
                          CIntPoint p4, int& top, int& bottom) {
  if (!ResetQuadRows(clip, p1, p2, p3, p4, top, bottom)) return;
  WalkQuad(clip, {p1, p2, p3, p4}, {}, 0, 0);
}

void CQuadScan::SetUpQuadColor(const CIntRect& clip, CIntPoint p1, CIntPoint p2, CIntPoint p3,
                               CIntPoint p4, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                               int& top, int& bottom) {
  if (!ResetQuadRows(clip, p1, p2, p3, p4, top, bottom)) return;
  WalkQuad(clip, {p1, p2, p3, p4}, {ColorOnly(c1), ColorOnly(c2), ColorOnly(c3), ColorOnly(c4)}, 4,
           0);
}

void CQuadScan::SetUpQuadUV(const CIntRect& clip, CIntPoint p1, CIntPoint p2, CIntPoint p3,
                            CIntPoint p4, CIntPoint uv1, CIntPoint uv2, CIntPoint uv3,
                            CIntPoint uv4, int& top, int& bottom) {
  if (!ResetQuadRows(clip, p1, p2, p3, p4, top, bottom)) return;
  WalkQuad(clip, {p1, p2, p3, p4},
           {MakeAttributes(uv1, 0), MakeAttributes(uv2, 0), MakeAttributes(uv3, 0),
            MakeAttributes(uv4, 0)},
           2, 2);
}

void CQuadScan::SetUpQuadUVColor(const CIntRect& clip, CIntPoint p1, CIntPoint p2, CIntPoint p3,
                                 CIntPoint p4, CIntPoint uv1, CIntPoint uv2, CIntPoint uv3,
                                 CIntPoint uv4, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                 int& top, int& bottom) {
  if (!ResetQuadRows(clip, p1, p2, p3, p4, top, bottom)) return;
  WalkQuad(clip, {p1, p2, p3, p4},
           {MakeAttributes(uv1, c1), MakeAttributes(uv2, c2), MakeAttributes(uv3, c3),
            MakeAttributes(uv4, c4)},
           kAttributeCount, 2);
}

bool CQuadScan::GetSpan(int row, const CIntRect& clip, int& x0, int& x1, int& count) const {
  Attributes start;
  Attributes steps;
  return WalkSpan(row, clip, 0, x0, x1, count, start, steps);
}

bool CQuadScan::GetSpanUV(int row, const CIntRect& clip, int& x0, int& x1, int& u, int& v, int& du,
                          int& dv, int& count) const {
  Attributes start;
  Attributes steps;
  const bool any = WalkSpan(row, clip, 2, x0, x1, count, start, steps);
  u = start[0], v = start[1], du = steps[0], dv = steps[1];
  return any;
}

bool CQuadScan::GetSpanColor(int row, const CIntRect& clip, int& x0, int& x1, int& r, int& g,
                             int& b, int& a, int& dr, int& dg, int& db, int& da, int& count) const {
  Attributes start;
  Attributes steps;
  const bool any = WalkSpan(row, clip, 4, x0, x1, count, start, steps);
  a = start[0], r = start[1], g = start[2], b = start[3];
  da = steps[0], dr = steps[1], dg = steps[2], db = steps[3];
  return any;
}

bool CQuadScan::GetSpanUVColor(int row, const CIntRect& clip, int& x0, int& x1, int& u, int& v,
                               int& du, int& dv, int& r, int& g, int& b, int& a, int& dr, int& dg,
                               int& db, int& da, int& count) const {
  Attributes start;
  Attributes steps;
  const bool any = WalkSpan(row, clip, kAttributeCount, x0, x1, count, start, steps);
  u = start[0], v = start[1], du = steps[0], dv = steps[1];
  a = start[2], r = start[3], g = start[4], b = start[5];
  da = steps[2], dr = steps[3], dg = steps[4], db = steps[5];
  return any;
}
