// The decor's side of the redraw: dirty rectangles handed up the tree, the update region fed
// front to back, the share of the redraw each decor takes, the plain full draw, bounds and hit
// tests.

#include "decor/core/decor.h"
#include "decor/core/decor_kind.h"
#include "decor/core/update_region.h"

void CDecor::AddDirtyRect(const CIntRect& rect) {
  UnionRect(m_currentRect, m_currentRect, rect);
  if (!m_currentRect.IsEmpty()) NoteChange();
}

void CDecor::AddContentDirtyRect(const CTransform2D& transform) {
  if (!HasContent(transform)) return;
  CIntRect bounds;
  GetDrawBounds(bounds);
  CTransform2D content;
  GetContentTransform(content);
  content.MapRectBounds(bounds);
  AddDirtyRect(bounds);
}

bool CDecor::NeedsRedraw() { return m_dirty || !m_currentRect.IsEmpty() || ChildrenNeedRedraw(); }

bool CDecor::ChildrenNeedRedraw() {
  if (!m_pendingRects.empty()) return true;
  for (const auto& entry : m_children) {
    if (entry.second->NeedsRedraw()) return true;
  }
  return false;
}

bool CDecor::MapToScreen(CIntRect& r, const CTransform2D& transform, const CIntRect* clip) {
  transform.MapRectBounds(r);
  if (clip) ClipRect(r, r, *clip);
  return !r.IsEmpty();
}

void CDecor::AppendMapped(std::vector<CIntRect>& target, CIntRect r, const CTransform2D& transform,
                          const CIntRect* clip) {
  if (MapToScreen(r, transform, clip)) target.push_back(r);
}

void CDecor::FlushChildRects(const CIntRect* clip) {
  if (m_children.empty()) return;
  CTransform2D local;
  GetLocalTransform(local);
  ForEachChildSafely([&](CDecor* child) { child->FlushDirtyRects(m_pendingRects, local, clip); });
  if (!m_pendingRects.empty()) NoteChange();
}

void CDecor::FlushDirtyRects(std::vector<CIntRect>& target, const CTransform2D& transform,
                             const CIntRect* clip) {
  FlushChildRects(nullptr);
  if (!m_previousRect.IsEmpty()) AppendMapped(target, m_previousRect, transform, clip);
  m_previousRect = CIntRect();
  for (const CIntRect& pending : m_pendingRects) AppendMapped(target, pending, transform, clip);
  m_pendingRects.clear();
}

void CDecor::TakeChildRects(CDecor* child) {
  CIntRect extra;
  const bool clipped = GetExtraDirtyRect(extra);
  if (clipped) MarkDirty();
  CTransform2D local;
  GetLocalTransform(local);
  child->FlushDirtyRects(m_pendingRects, local, clipped ? &extra : nullptr);
  if (!m_pendingRects.empty()) NoteChange();
}

void CDecor::EndFrame() {
  // The mark goes first, so that a decor class that keeps redraw state for the next frame (and
  // notes it again) marks the ancestors again too. Children without the mark have nothing to roll
  // over: no dirty flag, no current, pending or update rectangle.
  m_changed = false;
  // Each field is written only when it changes: most decors of a frame have nothing to roll
  // over, and a walk that only reads them leaves their memory clean.
  if (m_dirty) {
    m_previousRect = m_currentRect;
    m_dirty = false;
  }
  if (m_currentRect != CIntRect()) m_currentRect = CIntRect();
  if (!m_pendingRects.empty()) m_pendingRects.clear();
  // The update lists were drawn by now (RedrawDirty emptied what it drew): the rest goes here.
  m_updateRects.Clear();
  m_drawShare = false;
  for (CDecor* child : ZOrder()) {
    if (child->m_changed || child->m_drawShare) child->EndFrame();
  }
}

// ---- Update region ----

void CDecor::CollectUpdates(CUpdateRegion& region, const CTransform2D& transform,
                            const CIntRect* clip) {
  if (region.NeedsNothingMore()) {
    // Everything is redrawn anyway, but a dirty decor still learns where it now draws: the next
    // frame repaints that area when it moves away from there.
    UpdateDirtyAreasOnly(transform, clip);
    return;
  }
  // Without the mark the decor has nothing to add (no dirty flag, no pending rectangle), but an
  // opaque decor still covers what lies behind it, which counts only while something behind it
  // has a change to add.
  if (!m_changed && !region.HasChangesBehind()) return;
  if (m_changed) AddUpdateRects(region, transform, clip);
  CollectChildUpdates(region, transform, clip);
  if (!IsOpaque(transform)) return;
  CIntRect cover;
  GetLocalRect(cover);
  ContentTransform(transform).MapRect(cover);
  if (clip && !ClipRect(cover, cover, *clip)) return;
  region.CoverRect(cover);
}

void CDecor::UpdateDirtyAreasOnly(const CTransform2D& transform, const CIntRect* clip) {
  if (!m_changed) return;
  if (m_dirty) UpdateDirtyArea(transform, clip);
  if (m_children.empty()) return;
  const CTransform2D childTransform = ChildTransform(transform);
  for (const auto& entry : m_children)
    entry.second->UpdateDirtyAreasOnly(LayeredFor(*entry.second, childTransform), clip);
}

void CDecor::AddUpdateRects(CUpdateRegion& region, const CTransform2D& transform,
                            const CIntRect* clip) {
  auto add = [&](CIntRect r) {
    if (MapToScreen(r, transform, clip)) region.AddRect(r);
  };
  if (m_dirty) {
    UpdateDirtyArea(transform, clip);
    if (!m_previousRect.IsEmpty()) add(m_previousRect);
    if (!m_currentRect.IsEmpty()) add(m_currentRect);
  }
  for (const CIntRect& pending : m_pendingRects) add(pending);
}

void CDecor::CollectChildUpdates(CUpdateRegion& region, const CTransform2D& transform,
                                 const CIntRect* clip) {
  const std::vector<CDecor*>& zOrder = ZOrder();
  if (zOrder.empty()) return;
  const CTransform2D childTransform = ChildTransform(transform);
  CChildTransforms children(*this, childTransform);
  // The backmost child with a change: the children behind it add nothing, and their covers
  // count only when something behind this decor changed.
  const bool changesBehindThis = region.HasChangesBehind();
  size_t backmost = zOrder.size();
  for (size_t i = 0; i < zOrder.size(); ++i) {
    if (zOrder[i]->m_changed) {
      backmost = i;
      break;
    }
  }
  for (size_t i = zOrder.size(); i-- > 0;) {
    if (!changesBehindThis && i < backmost) break;
    region.SetChangesBehind(changesBehindThis || backmost < i);
    zOrder[i]->CollectUpdates(region, children.At(*zOrder[i]), clip);
  }
  region.SetChangesBehind(changesBehindThis);
}

// ---- Redraw ----

void CDecor::CollectDrawRegions(const CTransform2D& transform, CDrawRegion& remaining,
                                const CIntRect* clip) {
  if (!IsEffectivelyVisible() || remaining.IsEmpty()) return;
  if (!ZOrder().empty()) {
    const CTransform2D childTransform = ChildTransform(transform);
    CChildTransforms children(*this, childTransform);
    for (auto it = ZOrder().rbegin(); it != ZOrder().rend(); ++it) {
      (*it)->CollectDrawRegions(children.At(**it), remaining, clip);
    }
  }
  CollectOwnDrawRegion(transform, remaining, clip);
}

void CDecor::CollectOwnDrawRegion(const CTransform2D& transform, CDrawRegion& remaining,
                                  const CIntRect* clip) {
  if (!HasContent(transform)) return;
  CIntRect bounds;
  GetDrawBounds(bounds);
  if (remaining.IsScreenPass() && m_screenBoxKnown && bounds == m_screenBoxSource) {
    bounds = m_screenBox;
  } else {
    const CIntRect source = bounds;
    if (!bounds.IsEmpty()) ContentTransform(transform).MapRect(bounds);
    if (remaining.IsScreenPass()) {
      m_screenBoxSource = source;
      m_screenBox = bounds;
      m_screenBoxKnown = true;
    }
  }
  // Empty draw bounds take nothing; mapped ones that collapse take nothing either.
  if (bounds.IsEmpty()) return;
  m_updateRects.AddVisiblePart(IsOpaque(transform), remaining, bounds, clip);
  if (!m_updateRects.IsEmpty()) NoteDrawShare();
}

void CDecor::CollectRegionsForRect(const CTransform2D& transform, const CIntRect& rect,
                                   const CIntRect* clip) {
  CDrawRegion remaining(std::vector<CIntRect>{rect});
  CollectDrawRegions(transform, remaining, clip);
}

void CDecor::RedrawDirty(CSurface& target, const CTransform2D& transform) {
  // A subtree without the mark took no update rectangle, and a leaf without update rectangles
  // has nothing to draw, whatever its visibility (only decors that are effectively visible take
  // rectangles in CollectDrawRegions).
  if (!m_drawShare || (m_updateRects.IsEmpty() && ZOrder().empty())) return;
  if (!IsEffectivelyVisible()) return;
  for (const CIntRect& rect : m_updateRects) {
    if (!rect.IsEmpty()) DrawSelf(target, transform, &rect);
  }
  if (ZOrder().empty()) return;
  const CTransform2D childTransform = ChildTransform(transform);
  CChildTransforms children(*this, childTransform);
  for (CDecor* child : ZOrder()) {
    if (!child->m_drawShare) continue;
    child->RedrawDirty(target, children.At(*child));
    SettleDrawShare(*child);
  }
}

void CDecor::SettleDrawShare(CDecor& child) {
  child.m_updateRects.Clear();
  if (!child.AnyChildCarries(&CDecor::m_drawShare)) child.m_drawShare = false;
}

void CDecor::Draw(CSurface& target, const CTransform2D& transform, const CIntRect* clip) {
  if (!IsEffectivelyVisible()) return;
  DrawSelf(target, transform, clip);
  if (ZOrder().empty()) return;
  const CTransform2D childTransform = ChildTransform(transform);
  for (CDecor* child : ZOrder()) child->Draw(target, LayeredFor(*child, childTransform), clip);
}

// ---- Bounds ----

void CDecor::GetDrawnBounds(CIntRect& rect, const CTransform2D& transform) {
  if (HasContent(transform)) {
    CIntRect bounds;
    GetDrawBounds(bounds);
    ContentTransform(transform).MapRectBounds(bounds);
    UnionRect(rect, rect, bounds);
  }
  if (m_children.empty()) return;
  const CTransform2D childTransform = ChildTransform(transform);
  for (const auto& entry : m_children)
    entry.second->GetDrawnBounds(rect, LayeredFor(*entry.second, childTransform));
}

bool CDecor::HasContentInTree(const CTransform2D& transform) {
  if (HasContent(transform)) return true;
  if (m_children.empty()) return false;
  const CTransform2D childTransform = ChildTransform(transform);
  for (const auto& entry : m_children) {
    if (entry.second->HasContentInTree(LayeredFor(*entry.second, childTransform))) return true;
  }
  return false;
}

namespace {

// Unites the local rectangles of the descendants of decor, each through transform (the chain
// of local transforms above it) and its own content transform.
void UniteDescendantRects(CDecor& decor, const CTransform2D& transform, CIntRect& rect) {
  for (CDecor* child : decor.GetZOrder()) {
    CTransform2D content;
    child->GetContentTransform(content);
    CTransform2D mapping = transform;
    mapping.Compose(content);
    CIntRect local;
    child->GetLocalRect(local);
    mapping.MapRectBounds(local);
    UnionRect(rect, rect, local);
    CTransform2D childLocal;
    child->GetLocalTransform(childLocal);
    CTransform2D below = transform;
    below.Compose(childLocal);
    UniteDescendantRects(*child, below, rect);
  }
}

}  // namespace

void CDecor::GetSubtreeBounds(CIntRect& rect) {
  // The decor's own rectangle goes through position, scale, angle and origin only.
  CTransform2D own;
  m_transform.GetTransform(own);
  if (m_originSet) {
    CTransform2D origin;
    m_origin.GetTransform(origin);
    own.Compose(origin);
  }
  CIntRect local;
  GetLocalRect(local);
  own.MapRectBounds(local);
  UnionRect(rect, rect, local);
  CTransform2D childLocal;
  GetLocalTransform(childLocal);
  UniteDescendantRects(*this, childLocal, rect);
}

// ---- Hit tests ----

bool CDecor::CanBeHit(bool force) {
  return (force || m_hitMode != kHitNone) && IsEffectivelyVisible();
}

bool CDecor::HitTest(double x, double y, const CTransform2D& transform, bool force) {
  if (!CanBeHit(force)) return false;
  if (!ZOrder().empty()) {
    const CTransform2D childTransform = ChildTransform(transform);
    for (auto it = ZOrder().rbegin(); it != ZOrder().rend(); ++it) {
      if ((*it)->HitTest(x, y, LayeredFor(**it, childTransform), force)) return true;
    }
  }
  return HitTestSelf(x, y, transform, force);
}

bool CDecor::HitTestPath(double x, double y, const CTransform2D& transform, bool force,
                         std::string& path) {
  if (!CanBeHit(force)) return false;
  if (!ZOrder().empty()) {
    const CTransform2D childTransform = ChildTransform(transform);
    for (auto it = ZOrder().rbegin(); it != ZOrder().rend(); ++it) {
      std::string below;
      if ((*it)->HitTestPath(x, y, LayeredFor(**it, childTransform), force, below)) {
        path = GetChildName(*it);
        if (!below.empty()) path += "/" + below;
        return true;
      }
    }
  }
  path.clear();
  return HitTestSelf(x, y, transform, force);
}
