/*
 * Turns the positions of a line's children into drawn pixels, segments or curves. BuildLinePieces
 * works on indices alone: it decides which points make up each piece, while DrawSelf computes the
 * points afresh on each draw and hands the pieces to the raster functions. No point is stored, so
 * a moved child needs only a redraw, which PropagateTransform requests. The colour, which an
 * action in its own slot can change over time, and the blend mode mark the line dirty only when
 * their value really changes.
 */
#include "decor/library/line.h"

#include <algorithm>
#include <cmath>

#include "decor/core/action.h"
#include "decor/core/decor_kind.h"
#include "decor/core/rect_list.h"
#include "foundation/sjis_string.h"
#include "raster/curve_drawing.h"

namespace {

// Hermite curves may leave the hull of their points: their bounds are this far each way.
constexpr int kHermiteReach = 32768;

int Clamp(int index, int first, int last) { return std::clamp(index, first, last); }

// Pieces of `size` points starting every `step` points while `size` points remain.
void AddRuns(std::vector<SLinePiece>& out, int pointCount, int size, int step) {
  // Points left over that cannot fill a piece are dropped. With 6 points, size 4 and step 2 the
  // runs are 0-3 and 2-5; with step 4 only 0-3 is made.
  for (int start = 0; start + size <= pointCount; start += step) {
    SLinePiece piece{size, {0, 0, 0, 0}};
    for (int k = 0; k < size; ++k) piece.index[k] = start + k;
    out.push_back(piece);
  }
}

// A B-spline through `count` points from `first`, clamped at both ends by repeating them.
void AddClampedBSpline(std::vector<SLinePiece>& out, int first, int count) {
  // Each piece takes the points at - 2 to at + 1, and clamping repeats the end points. Points 0 to
  // 3 give five pieces: 0,0,0,1, then 0,0,1,2, then 0,1,2,3, then 1,2,3,3 and 2,3,3,3.
  const int last = first + count - 1;
  for (int j = 0; j <= count; ++j) {
    const int at = first + j;
    out.push_back({4,
                   {Clamp(at - 2, first, last), Clamp(at - 1, first, last), Clamp(at, first, last),
                    Clamp(at + 1, first, last)}});
  }
}

}  // namespace

// Every index returned lies in 0 to n - 1, unused slots being 0, so DrawSelf can look points up
// without a check. Too few points for a shape, or an unknown shape, give an empty list.
std::vector<SLinePiece> BuildLinePieces(int shape, int connect, int n) {
  std::vector<SLinePiece> pieces;
  if (n <= 0) return pieces;
  const bool loop = connect == kLineConnectLoop;
  const bool split = connect == kLineConnectBreak;
  switch (shape) {
    case kLineShapePoint:
      for (int i = 0; i < n; ++i) pieces.push_back({1, {i, 0, 0, 0}});
      break;
    case kLineShapeLinear:
      AddRuns(pieces, n, 2, split ? 2 : 1);
      if (loop && n >= 2) pieces.push_back({2, {n - 1, 0, 0, 0}});
      break;
    case kLineShapeHermite:
      // Joined curves share an end and its tangent, hence the step of 2.
      AddRuns(pieces, n, 4, split ? 4 : 2);
      if (loop && n >= 2) {
        // d is the last even index that still has a partner, and the closing curve runs from that
        // pair back to points 0 and 1. With 6 points d is 4; with 5 it is 2 and point 4 is left
        // out.
        const int d = 2 * ((n - 2) / 2);
        pieces.push_back({4, {d, d + 1, 0, 1}});
      }
      break;
    case kLineShapeBezier:
      if (!loop) {
        // Joined curves share one end point: 7 points give 0-3 and 3-6.
        AddRuns(pieces, n, 4, split ? 4 : 3);
      } else if (n >= 3) {
        // Three points are kept back for the closing curve, which ends on point 0. With 9 points
        // count is 2, giving 0-3 and 3-6, then 6,7,8,0. With 3 points only 0,1,2,0 is drawn.
        const int count = n >= 6 ? (n - 3) / 3 : 0;
        for (int i = 0; i < count; ++i)
          pieces.push_back({4, {3 * i, 3 * i + 1, 3 * i + 2, 3 * i + 3}});
        const int d = 3 * count;
        pieces.push_back({4, {d, d + 1, d + 2, 0}});
      }
      break;
    case kLineShapeBSpline:
      if (loop) {
        // One piece per point, with the indices wrapping round: 4 points give 0,1,2,3, then
        // 1,2,3,0, then 2,3,0,1 and 3,0,1,2.
        for (int c = 2; c <= n + 1; ++c)
          pieces.push_back({4, {(c - 2) % n, (c - 1) % n, c % n, (c + 1) % n}});
      } else if (split) {
        // Each group of four is a curve of its own and the last takes what remains: 6 points split
        // into 4 and 2.
        for (int first = 0; first < n; first += 4)
          AddClampedBSpline(pieces, first, std::min(4, n - first));
      } else {
        AddClampedBSpline(pieces, 0, n);
      }
      break;
    default: break;
  }
  return pieces;
}

CLine::CLine(int x, int y, int orderKey, int shape, int connect, std::uint32_t colour, bool fine,
             int blendMode)
    : CNode(x, y, orderKey),
      m_shape(shape),
      m_connect(connect),
      m_colour(colour),
      m_blendMode(blendMode),
      m_fine(fine) {}

CLine::CLine(const CLine& other)
    : CNode(other),
      m_shape(other.m_shape),
      m_connect(other.m_connect),
      m_colour(other.m_colour),
      m_blendMode(other.m_blendMode),
      m_fine(other.m_fine) {}

CLine::~CLine() { FinishActionSlot(m_colorAction); }

// The colour slot lies outside the node's own actions, so it must be finished separately, here and
// in the destructor.
void CLine::ReleaseActions() {
  FinishActionSlot(m_colorAction);
  CNode::ReleaseActions();
}

CDecor* CLine::Clone() const { return new CLine(*this); }

void CLine::PropagateTransform(const CTransform2D& transform) {
  CNode::PropagateTransform(transform);
  if (ChildrenNeedRedraw()) InvalidateTree();
}

void CLine::RunAction(CAction& request) {
  if (request.GetCategory() != kCategoryColor) {
    CNode::RunAction(request);
    return;
  }
  TakeColorAction(*this, m_colorAction, request, false);
}

int CLine::GetKind() const { return kDecorLine; }

void CLine::GetDrawBounds(CIntRect& out) {
  out = CIntRect();
  if (GetZOrder().empty()) return;
  if (m_shape == kLineShapeHermite) {
    out = CIntRect(-kHermiteReach, -kHermiteReach, kHermiteReach, kHermiteReach);
    return;
  }
  for (const CDecor* child : GetZOrder()) {
    double x, y;
    child->GetPosition(x, y);
    // A child at 10, 20 adds {9, 19, 11, 21}.
    const CIntRect around(static_cast<int>(x - 1), static_cast<int>(y - 1), static_cast<int>(x + 1),
                          static_cast<int>(y + 1));
    UnionRect(out, out, around);
  }
}

void CLine::GetLocalRect(CIntRect& out) { GetDrawBounds(out); }

void CLine::GetSize(int& width, int& height) {
  CIntRect bounds;
  GetDrawBounds(bounds);
  width = bounds.Width();
  height = bounds.Height();
}

bool CLine::HasContent(const CTransform2D& transform) {
  return IsEffectivelyVisible() && ChildTransform(transform).IsVisible();
}

bool CLine::IsActionRunning(int channel) {
  return CNode::IsActionRunning(channel) || IsSlotRunning(channel, m_colorAction);
}

unsigned CLine::GetRestActionTime(int channel) {
  return SlotRestTime(channel, m_colorAction, CNode::GetRestActionTime(channel));
}

void CLine::TickContent(unsigned scaledMs) {
  StepActionSlot(*this, m_colorAction, scaledMs);
  StepActions(scaledMs);
}

void CLine::DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) {
  if (GetZOrder().empty()) return;
  const CTransform2D combined = ChildTransform(transform);
  // The colour's alpha byte is scaled by the combined opacity and put back above the unchanged
  // RGB: 0x80 at opacity 0.5 becomes 0x40.
  const auto alpha = static_cast<std::uint32_t>((m_colour >> 24) * combined.alpha);
  const std::uint32_t colour = (m_colour & 0x00FFFFFFu) | (alpha << 24);
  std::vector<CPoint2> points;
  for (CDecor* child : GetZOrder()) {
    // Skipping happens before the points are numbered, so the pieces join the shown neighbours
    // across the gap.
    if (!child->IsShown()) continue;
    CTransform2D at = combined;
    CTransform2D local;
    child->GetLocalTransform(local);
    at.Compose(local);
    double p[2] = {0.0, 0.0};
    at.TransformPoint(p);
    points.emplace_back(p[0], p[1]);
  }
  for (const SLinePiece& piece :
       BuildLinePieces(m_shape, m_connect, static_cast<int>(points.size()))) {
    const CPoint2& a = points[piece.index[0]];
    if (piece.count == 1) {
      DrawPixel(target, RoundToInt(a.x), RoundToInt(a.y), colour, clip, m_blendMode);
      continue;
    }
    const CPoint2& b = points[piece.index[1]];
    if (piece.count == 2) {
      DrawLine(target, a.x, a.y, b.x, b.y, colour, clip, m_blendMode, m_fine);
      continue;
    }
    const CPoint2& c = points[piece.index[2]];
    const CPoint2& d = points[piece.index[3]];
    switch (m_shape) {
      case kLineShapeHermite:
        DrawHermiteCurve(target, a, b, c, d, colour, clip, m_blendMode, m_fine);
        break;
      case kLineShapeBezier:
        DrawBezierCurve(target, a, b, c, d, colour, clip, m_blendMode, m_fine);
        break;
      default: DrawBSplineCurve(target, a, b, c, d, colour, clip, m_blendMode, m_fine); break;
    }
  }
}

void CLine::UpdateDirtyArea(const CTransform2D& transform, const CIntRect*) {
  if (!HasContent(transform)) return;
  CIntRect bounds;
  GetDrawBounds(bounds);
  CTransform2D local;
  GetLocalTransform(local);
  local.MapRectBounds(bounds);
  AddDirtyRect(bounds);
}

void CLine::SetBlend(int mode) {
  if (mode == m_blendMode) return;
  m_blendMode = mode;
  MarkDirty();
}

void CLine::SetColor(std::int32_t colour) {
  const auto value = static_cast<std::uint32_t>(colour);
  if (value == m_colour) return;
  m_colour = value;
  MarkDirty();
}
