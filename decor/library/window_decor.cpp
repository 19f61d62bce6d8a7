/*
 * Limits what its children draw and receive to one rectangle. GetScreenRect maps that rectangle to
 * the screen and cuts it to the caller's clip; drawing and both collecting walks stop when it
 * fails and otherwise pass the result down as the children's clip. Hit testing checks the point in
 * the window's own coordinates instead, and dirty rectangles are limited in the parent's space.
 */
#include "decor/library/window_decor.h"

#include <cmath>

#include "decor/core/decor_kind.h"

CWindow::CWindow(int x, int y, int orderKey, int width, int height)
    : CNode(x, y, orderKey), m_width(width), m_height(height) {}

CDecor* CWindow::Clone() const { return new CWindow(*this); }

int CWindow::GetKind() const { return kDecorWindow; }

void CWindow::GetSize(int& width, int& height) {
  width = m_width;
  height = m_height;
}

void CWindow::GetDrawBounds(CIntRect& out) { out = CIntRect(0, 0, m_width, m_height); }

bool CWindow::GetScreenRect(const CTransform2D& transform, const CIntRect* clip, CIntRect& out) {
  const CTransform2D content = ContentTransform(transform);
  // The children get a single upright rectangle as their clip, which could not describe a rotated
  // window.
  if (!content.IsVisible() || content.IsRotated()) return false;
  out = CIntRect(0, 0, m_width, m_height);
  content.MapRect(out);
  // out is both source and result here; a null clip sets no further limit.
  if (clip && !ClipRect(out, out, *clip)) return false;
  return !out.IsEmpty();
}

void CWindow::Draw(CSurface& target, const CTransform2D& transform, const CIntRect* clip) {
  if (!IsEffectivelyVisible() || GetZOrder().empty()) return;
  CIntRect screen;
  if (!GetScreenRect(transform, clip, screen)) return;
  const CTransform2D childTransform = ChildTransform(transform);
  for (CDecor* child : GetZOrder())
    child->Draw(target, LayeredFor(*child, childTransform), &screen);
}

bool CWindow::HitTestPath(double x, double y, const CTransform2D& transform, bool force,
                          std::string& path) {
  if (GetZOrder().empty()) return false;
  const CTransform2D content = ContentTransform(transform);
  if (!content.IsVisible() || content.IsRotated()) return false;
  double localX = x, localY = y;
  content.InverseMapPoint(localX, localY);
  // With a width of 100, a local x of 99.9 becomes 99 and passes, while 100.0 is outside.
  const int px = static_cast<int>(std::trunc(localX));
  const int py = static_cast<int>(std::trunc(localY));
  if (px < 0 || px >= m_width || py < 0 || py >= m_height) return false;
  // The base gets the original point, not the local one, because it is handed the transform too.
  return CNode::HitTestPath(x, y, transform, force, path);
}

void CWindow::CollectUpdates(CUpdateRegion& region, const CTransform2D& transform,
                             const CIntRect* clip) {
  CIntRect screen;
  if (!GetScreenRect(transform, clip, screen)) return;
  CNode::CollectUpdates(region, transform, &screen);
}

void CWindow::CollectDrawRegions(const CTransform2D& transform, CDrawRegion& remaining,
                                 const CIntRect* clip) {
  CIntRect screen;
  if (!GetScreenRect(transform, clip, screen)) return;
  CNode::CollectDrawRegions(transform, remaining, &screen);
}

bool CWindow::GetExtraDirtyRect(CIntRect& out) {
  CTransform2D content;
  GetContentTransform(content);
  out = CIntRect(0, 0, m_width, m_height);
  // Rotation is not refused here as it is in GetScreenRect: the bounds of the mapped rectangle
  // stand for the window.
  content.MapRectBounds(out);
  return true;
}

void CWindow::FlushChildRects(const CIntRect* clip) {
  CIntRect window;
  GetExtraDirtyRect(window);
  // A window outside the clip lets nothing through.
  if (clip) ClipRect(window, window, *clip);
  CNode::FlushChildRects(&window);
}
