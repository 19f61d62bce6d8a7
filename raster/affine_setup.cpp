// The scan table and the quad, edge and span walkers.
#include "raster/affine_setup.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

int SaturatedInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// f(0), f(1), ... f(kCount - 1), written out: the per-row loops then keep every attribute in a
// register of its own.
template <int kCount, class F>
inline void Unrolled(F&& f) {
  [&]<int... kIndex>(std::integer_sequence<int, kIndex...>) { (f(kIndex), ...); }
  (std::make_integer_sequence<int, kCount>{});
}

// The span arithmetic of the first kUsed attributes, one at a time (the rest stay zero).
template <int kUsed>
void SpanAttributesOneByOne(const Attributes& left, const Attributes& right, double xl, double xr,
                            int x0, Attributes& start, Attributes& steps) {
  start = {};
  steps = {};
  if (xr - xl >= kMinimumExtent) {
    Unrolled<kUsed>([&](int i) {
      steps[i] = TruncToIntSaturated((static_cast<double>(right[i]) - left[i]) / (xr - xl));
    });
  }
  const double f = x0 - xl + 0.5;
  Unrolled<kUsed>([&](int i) { start[i] = TruncToIntSaturated(f * steps[i] + left[i]); });
}

#if defined(__SSE2__)
// TruncToIntSaturated of both lanes, in the low two ints: clamped to the int range, NaN to 0.
__m128i TruncToIntSaturatedPair(__m128d v) {
  const __m128d nan = _mm_cmpunord_pd(v, v);
  // MINPD and MAXPD answer their second operand when the first is NaN; the mask then clears it.
  __m128d clamped = _mm_min_pd(v, _mm_set1_pd(static_cast<double>(INT_MAX)));
  clamped = _mm_max_pd(clamped, _mm_set1_pd(static_cast<double>(INT_MIN)));
  return _mm_cvttpd_epi32(_mm_andnot_pd(nan, clamped));
}

// Two attributes from i on as doubles.
__m128d LoadPair(const Attributes& values, int i) {
  return _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(values.data() + i)));
}

void StorePair(Attributes& values, int i, __m128i pair) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(values.data() + i), pair);
}

// SpanAttributesOneByOne two attributes at a time: the same operations on the same doubles, in
// pairs, so every result is the same.
template <int kUsed>
void SpanAttributesInPairs(const Attributes& left, const Attributes& right, double xl, double xr,
                           int x0, Attributes& start, Attributes& steps) {
  static_assert(kUsed % 2 == 0);
  start = {};
  steps = {};
  const bool wide = xr - xl >= kMinimumExtent;
  const __m128d width = _mm_set1_pd(xr - xl);
  const __m128d f = _mm_set1_pd(x0 - xl + 0.5);
  Unrolled<kUsed / 2>([&](int pair) {
    const int i = 2 * pair;
    const __m128d l = LoadPair(left, i);
    __m128i step = _mm_setzero_si128();
    if (wide) step = TruncToIntSaturatedPair(_mm_div_pd(_mm_sub_pd(LoadPair(right, i), l), width));
    StorePair(steps, i, step);
    StorePair(start, i,
              TruncToIntSaturatedPair(_mm_add_pd(_mm_mul_pd(f, _mm_cvtepi32_pd(step)), l)));
  });
}
#endif

template <int kUsed>
void SpanAttributesOf(const Attributes& left, const Attributes& right, double xl, double xr, int x0,
                      Attributes& start, Attributes& steps) {
#if defined(__SSE2__)
  SpanAttributesInPairs<kUsed>(left, right, xl, xr, x0, start, steps);
#else
  SpanAttributesOneByOne<kUsed>(left, right, xl, xr, x0, start, steps);
#endif
}

using RunningAttributes = std::array<std::int64_t, CQuadScan::kAttributeCount>;

// A row's attributes from an edge's running values: each saturated to an int, the colour
// accumulators kColorFirst..kUsed-1 keeping only their byte (the table keeps an edge colour as a
// 0xAARRGGBB word), the attributes from kUsed on zero.
template <int kUsed, int kColorFirst>
void StoreAttributes(const RunningAttributes& running, Attributes& out) {
  Unrolled<CQuadScan::kAttributeCount>([&](int i) {
    int value = i < kUsed ? SaturatedInt(running[i]) : 0;
    if (i >= kColorFirst) value = ((value >> 16) & 0xFF) << 16;
    out[i] = value;
  });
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

// Walks one edge; only the first kUsed attributes are interpolated, the rest stay zero.
// Attributes kColorFirst..kUsed-1 are colour accumulators.
template <int kUsed, int kColorFirst>
void CQuadScan::WalkEdge(CIntPoint pa, CIntPoint pb, Attributes va, Attributes vb,
                         const CIntRect& clip) {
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
    Unrolled<kUsed>([&](int i) {
      steps[i] = TruncToIntSaturated((static_cast<double>(vb[i]) - va[i]) / extent);
    });
  }
  int first;
  int end;
  UsableRows(clip, first, end);
  first = std::max(RoundFixedToInt(pa.y), first);
  end = std::min(RoundFixedToInt(pb.y), end);
  if (first >= end) return;

  const double f = first - ya + 0.5;
  // The running values are kept in 64 bits: a nearly flat, wide edge has steps near the ends of
  // the int range, and each row's values are saturated to ints as they are stored.
  std::int64_t x = TruncToIntSaturated(f * xStep + pa.x);
  RunningAttributes running{};
  Unrolled<kUsed>([&](int i) { running[i] = TruncToIntSaturated(f * steps[i] + va[i]); });

  CoverRows(first, end);
  for (int y = first; y < end; ++y) {
    CScanRow& row = *Row(y);
    const int rowX = SaturatedInt(x);
    if (rowX < row.leftX) {
      row.leftX = rowX;
      StoreAttributes<kUsed, kColorFirst>(running, row.left);
    }
    if (rowX > row.rightX) {
      row.rightX = rowX;
      StoreAttributes<kUsed, kColorFirst>(running, row.right);
    }
    x += xStep;
    Unrolled<kUsed>([&](int i) { running[i] += steps[i]; });
  }
}

// Steps 1 to 5 of every set-up: the quad's row range, clipped, with its rows marked empty (the
// table then holds these rows only).
bool CQuadScan::ResetQuadRows(const CIntRect& clip, CIntPoint p1, CIntPoint p2, CIntPoint p3,
                              CIntPoint p4, int& top, int& bottom) {
  top = RoundFixedToInt(std::min({p1.y, p2.y, p3.y, p4.y}));
  bottom = RoundFixedToInt(std::max({p1.y, p2.y, p3.y, p4.y}));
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

template <int kUsed, int kColorFirst>
void CQuadScan::WalkQuad(const CIntRect& clip, const std::array<CIntPoint, 4>& p,
                         const std::array<Attributes, 4>& v) {
  for (int i = 0; i < 4; ++i)
    WalkEdge<kUsed, kColorFirst>(p[i], p[(i + 1) % 4], v[i], v[(i + 1) % 4], clip);
}

// The span of a row and the attributes at its first pixel's centre.
template <int kUsed>
bool CQuadScan::WalkSpan(int row, const CIntRect& clip, int& x0, int& x1, int& count,
                         Attributes& start, Attributes& steps) const {
  const CScanRow* found = FindRow(row);
  if (found == nullptr) {
    start = {};
    steps = {};
    x0 = x1 = count = 0;
    return false;
  }
  const CScanRow& r = *found;
  const double xl = r.leftX / 65536.0;
  const double xr = r.rightX / 65536.0;
  x0 = std::max(RoundFixedToInt(r.leftX), clip.left);
  x1 = std::min(RoundFixedToInt(r.rightX), clip.right);
  SpanAttributesOf<kUsed>(r.left, r.right, xl, xr, x0, start, steps);
  count = x1 - x0;
  return count > 0;
}

void SpanAttributes(const Attributes& left, const Attributes& right, int leftX, int rightX, int x0,
                    Attributes& start, Attributes& steps) {
  SpanAttributesOf<CQuadScan::kAttributeCount>(left, right, leftX / 65536.0, rightX / 65536.0, x0,
                                               start, steps);
}

void SpanAttributesPlain(const Attributes& left, const Attributes& right, int leftX, int rightX,
                         int x0, Attributes& start, Attributes& steps) {
  SpanAttributesOneByOne<CQuadScan::kAttributeCount>(left, right, leftX / 65536.0, rightX / 65536.0,
                                                     x0, start, steps);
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
  WalkEdge<0, 0>(pa, pb, {}, {}, clip);
}

void CQuadScan::ScanEdgeUV(CIntPoint pa, CIntPoint pb, CIntPoint uva, CIntPoint uvb,
                           const CIntRect& clip) {
  WalkEdge<2, 2>(pa, pb, MakeAttributes(uva, 0), MakeAttributes(uvb, 0), clip);
}

void CQuadScan::ScanEdgeColor(CIntPoint pa, CIntPoint pb, uint32_t ca, uint32_t cb,
                              const CIntRect& clip) {
  WalkEdge<4, 0>(pa, pb, ColorOnly(ca), ColorOnly(cb), clip);
}

void CQuadScan::ScanEdgeUVColor(CIntPoint pa, CIntPoint pb, CIntPoint uva, CIntPoint uvb,
                                uint32_t ca, uint32_t cb, const CIntRect& clip) {
  WalkEdge<kAttributeCount, 2>(pa, pb, MakeAttributes(uva, ca), MakeAttributes(uvb, cb), clip);
}

void CQuadScan::SetUpQuad(const CIntRect& clip, CIntPoint p1, CIntPoint p2, CIntPoint p3,
                          CIntPoint p4, int& top, int& bottom) {
  if (!ResetQuadRows(clip, p1, p2, p3, p4, top, bottom)) return;
  WalkQuad<0, 0>(clip, {p1, p2, p3, p4}, {});
}

void CQuadScan::SetUpQuadColor(const CIntRect& clip, CIntPoint p1, CIntPoint p2, CIntPoint p3,
                               CIntPoint p4, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                               int& top, int& bottom) {
  if (!ResetQuadRows(clip, p1, p2, p3, p4, top, bottom)) return;
  WalkQuad<4, 0>(clip, {p1, p2, p3, p4},
                 {ColorOnly(c1), ColorOnly(c2), ColorOnly(c3), ColorOnly(c4)});
}

void CQuadScan::SetUpQuadUV(const CIntRect& clip, CIntPoint p1, CIntPoint p2, CIntPoint p3,
                            CIntPoint p4, CIntPoint uv1, CIntPoint uv2, CIntPoint uv3,
                            CIntPoint uv4, int& top, int& bottom) {
  if (!ResetQuadRows(clip, p1, p2, p3, p4, top, bottom)) return;
  WalkQuad<2, 2>(clip, {p1, p2, p3, p4},
                 {MakeAttributes(uv1, 0), MakeAttributes(uv2, 0), MakeAttributes(uv3, 0),
                  MakeAttributes(uv4, 0)});
}

void CQuadScan::SetUpQuadUVColor(const CIntRect& clip, CIntPoint p1, CIntPoint p2, CIntPoint p3,
                                 CIntPoint p4, CIntPoint uv1, CIntPoint uv2, CIntPoint uv3,
                                 CIntPoint uv4, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                 int& top, int& bottom) {
  if (!ResetQuadRows(clip, p1, p2, p3, p4, top, bottom)) return;
  WalkQuad<kAttributeCount, 2>(clip, {p1, p2, p3, p4},
                               {MakeAttributes(uv1, c1), MakeAttributes(uv2, c2),
                                MakeAttributes(uv3, c3), MakeAttributes(uv4, c4)});
}

bool CQuadScan::GetSpan(int row, const CIntRect& clip, int& x0, int& x1, int& count) const {
  Attributes start;
  Attributes steps;
  return WalkSpan<0>(row, clip, x0, x1, count, start, steps);
}

bool CQuadScan::GetSpanUV(int row, const CIntRect& clip, int& x0, int& x1, int& u, int& v, int& du,
                          int& dv, int& count) const {
  Attributes start;
  Attributes steps;
  const bool any = WalkSpan<2>(row, clip, x0, x1, count, start, steps);
  u = start[0], v = start[1], du = steps[0], dv = steps[1];
  return any;
}

bool CQuadScan::GetSpanColor(int row, const CIntRect& clip, int& x0, int& x1, int& r, int& g,
                             int& b, int& a, int& dr, int& dg, int& db, int& da, int& count) const {
  Attributes start;
  Attributes steps;
  const bool any = WalkSpan<4>(row, clip, x0, x1, count, start, steps);
  a = start[0], r = start[1], g = start[2], b = start[3];
  da = steps[0], dr = steps[1], dg = steps[2], db = steps[3];
  return any;
}

bool CQuadScan::GetSpanUVColor(int row, const CIntRect& clip, int& x0, int& x1, int& u, int& v,
                               int& du, int& dv, int& r, int& g, int& b, int& a, int& dr, int& dg,
                               int& db, int& da, int& count) const {
  Attributes start;
  Attributes steps;
  const bool any = WalkSpan<kAttributeCount>(row, clip, x0, x1, count, start, steps);
  u = start[0], v = start[1], du = steps[0], dv = steps[1];
  a = start[2], r = start[3], g = start[4], b = start[5];
  da = steps[2], dr = steps[3], dg = steps[4], db = steps[5];
  return any;
}
