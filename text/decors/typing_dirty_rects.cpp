/*
 * Keeps one bounding rectangle for the current frame and one for the frame before, in decor
 * coordinates, and maps and clips a copy when it hands one out. EndFrame shifts the first into the
 * second, so an area stays known for one frame after it was touched.
 */
#include "text/decors/typing_dirty_rects.h"

#include "decor/core/rect_list.h"
#include "decor/core/update_region.h"
#include "foundation/math2d.h"

namespace {

// The rectangle mapped through the transform and clipped; false when nothing is left.
bool MapAndClip(CIntRect& rect, const CTransform2D& transform, const CIntRect* clip) {
  if (rect.IsEmpty()) return false;
  transform.MapRectBounds(rect);
  if (clip && !ClipRect(rect, rect, *clip)) return false;
  return !rect.IsEmpty();
}

}  // namespace

void CTypingDirtyRects::Add(const CIntRect& rect) { UnionRect(m_current, m_current, rect); }

void CTypingDirtyRects::AddUpdateRects(CUpdateRegion& region, const CTransform2D& transform,
                                       const CIntRect* clip) const {
  CIntRect rect = m_current;
  if (MapAndClip(rect, transform, clip)) region.AddRect(rect);
}

void CTypingDirtyRects::Flush(std::vector<CIntRect>& target, const CTransform2D& transform,
                              const CIntRect* clip) {
  CIntRect rect = m_previous;
  // Forgotten before the clip test, so an area that lies wholly outside the clip is not kept for
  // another flush.
  m_previous = CIntRect();
  if (MapAndClip(rect, transform, clip)) target.push_back(rect);
}

void CTypingDirtyRects::EndFrame() {
  m_previous = m_current;
  m_current = CIntRect();
}
