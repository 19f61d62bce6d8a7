// Scanline set-up for quads that are not axis-aligned rectangles (rotations, mirrors, 3D faces).
//
// A quad's four edges (p1->p2, p2->p3, p3->p4, p4->p1; a triangle repeats a corner) are walked into
// the scan table: per destination row, the left and right edge x in 16.16 destination pixels with
// the source position (u, v, 16.16 source pixels) and the colour (0xAARRGGBB) at each edge. A pixel
// loop then visits the rows top..bottom and asks each row for its span, the attributes at the
// span's first pixel centre and their per-pixel steps. Colour channels are interpolated in 8.16
// fixed point.
//
// The table belongs to its caller: each drawing call makes one (or reuses its own for quad after
// quad); it holds the rows of the last quad set up in it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "raster/geometry.h"

class CQuadScan {
 public:
  // Attributes carried along an edge, in the order u, v, then the colour's A, R, G, B
  // accumulators.
  static constexpr int kAttributeCount = 6;
  using Attributes = std::array<int, kAttributeCount>;

  // Every set-up resets the rows of its quad and walks the four edges. clip is the destination's
  // bounds intersected with the caller's clip rectangle. When top > bottom there is nothing to
  // draw; otherwise the caller visits rows top..bottom inclusive.
  void SetUpQuad(const CIntRect& clip, CIntPoint p1, CIntPoint p2, CIntPoint p3, CIntPoint p4,
                 int& top, int& bottom);
  void SetUpQuadColor(const CIntRect& clip, CIntPoint p1, CIntPoint p2, CIntPoint p3, CIntPoint p4,
                      uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, int& top, int& bottom);
  void SetUpQuadUV(const CIntRect& clip, CIntPoint p1, CIntPoint p2, CIntPoint p3, CIntPoint p4,
                   CIntPoint uv1, CIntPoint uv2, CIntPoint uv3, CIntPoint uv4, int& top,
                   int& bottom);
  void SetUpQuadUVColor(const CIntRect& clip, CIntPoint p1, CIntPoint p2, CIntPoint p3,
                        CIntPoint p4, CIntPoint uv1, CIntPoint uv2, CIntPoint uv3, CIntPoint uv4,
                        uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, int& top, int& bottom);

  // One edge from pa to pb widened into the rows it crosses (within clip).
  void ScanEdge(CIntPoint pa, CIntPoint pb, const CIntRect& clip);
  void ScanEdgeUV(CIntPoint pa, CIntPoint pb, CIntPoint uva, CIntPoint uvb, const CIntRect& clip);
  void ScanEdgeColor(CIntPoint pa, CIntPoint pb, uint32_t ca, uint32_t cb, const CIntRect& clip);
  void ScanEdgeUVColor(CIntPoint pa, CIntPoint pb, CIntPoint uva, CIntPoint uvb, uint32_t ca,
                       uint32_t cb, const CIntRect& clip);

  // The span of one row: pixels x0..x1-1 (count = x1 - x0), true when count > 0. The attributes
  // are those of the first pixel's centre; the caller adds the steps after each pixel. Colours
  // come as four 8.16 accumulators (red, green, blue, alpha) and their steps. A row no edge has
  // reached has no span.
  bool GetSpan(int row, const CIntRect& clip, int& x0, int& x1, int& count) const;
  bool GetSpanUV(int row, const CIntRect& clip, int& x0, int& x1, int& u, int& v, int& du, int& dv,
                 int& count) const;
  bool GetSpanColor(int row, const CIntRect& clip, int& x0, int& x1, int& r, int& g, int& b, int& a,
                    int& dr, int& dg, int& db, int& da, int& count) const;
  bool GetSpanUVColor(int row, const CIntRect& clip, int& x0, int& x1, int& u, int& v, int& du,
                      int& dv, int& r, int& g, int& b, int& a, int& dr, int& dg, int& db, int& da,
                      int& count) const;

 private:
  struct CScanRow {
    int leftX;
    int rightX;
    Attributes left{};
    Attributes right{};
  };

  // The rows first..end-1, kept: rows added to the table start empty.
  void CoverRows(int first, int end);
  CScanRow* Row(int y) { return &m_rows[static_cast<std::size_t>(y - m_firstRow)]; }
  const CScanRow* FindRow(int y) const;
  bool ResetQuadRows(const CIntRect& clip, CIntPoint p1, CIntPoint p2, CIntPoint p3, CIntPoint p4,
                     int& top, int& bottom);
  // The walkers interpolate the first kUsed attributes; kColorFirst..kUsed-1 are colour
  // accumulators. Both are constants of each form so that the per-row loops unroll.
  template <int kUsed, int kColorFirst>
  void WalkEdge(CIntPoint pa, CIntPoint pb, Attributes va, Attributes vb, const CIntRect& clip);
  template <int kUsed, int kColorFirst>
  void WalkQuad(const CIntRect& clip, const std::array<CIntPoint, 4>& p,
                const std::array<Attributes, 4>& v);
  template <int kUsed>
  bool WalkSpan(int row, const CIntRect& clip, int& x0, int& x1, int& count, Attributes& start,
                Attributes& steps) const;

  std::vector<CScanRow> m_rows;  // rows m_firstRow, m_firstRow + 1, ...
  int m_firstRow = 0;
};

// The attributes at a span's first pixel centre x0 and their steps per pixel, from a row's left
// and right attributes at 16.16 x positions leftX and rightX: steps[i] = (right[i] - left[i]) /
// the span's width (none when it is under a tenth of a pixel), start[i] = left[i] + steps[i] x
// (x0 - left x + 0.5), each truncated toward zero and saturated. SpanAttributes is the walkers'
// form (two attributes at a time where the processor has pairs of doubles); SpanAttributesPlain
// computes one attribute at a time, and the first must give exactly what the second gives.
void SpanAttributes(const CQuadScan::Attributes& left, const CQuadScan::Attributes& right,
                    int leftX, int rightX, int x0, CQuadScan::Attributes& start,
                    CQuadScan::Attributes& steps);
void SpanAttributesPlain(const CQuadScan::Attributes& left, const CQuadScan::Attributes& right,
                         int leftX, int rightX, int x0, CQuadScan::Attributes& start,
                         CQuadScan::Attributes& steps);

// A colour as four 8.16 accumulators {A, R, G, B} and back (each accumulator's integer part, low 8
// bits, returns to its byte).
struct CColorAccumulators {
  int a = 0;
  int r = 0;
  int g = 0;
  int b = 0;
};
CColorAccumulators SplitColor(uint32_t c);
uint32_t JoinColor(const CColorAccumulators& c);
