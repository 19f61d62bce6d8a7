/*
 * Keeps a group of children rendered in one picture and shows that picture as a single layer. A
 * derived class builds the picture with CreatePicture, which marks it as due for rendering;
 * PropagateTransform marks it again when a child needs a redraw. The next DrawSelf calls the
 * derived Render, clears the mark and shows the picture, through the effect if one is held. The
 * effect arrives through RunAction, advances in TickContent and ends on release or destruction.
 */
#include "decor/library/offscreen_decor.h"

#include <cmath>

#include "decor/core/decor_bound.h"
#include "decor/core/decor_kind.h"
#include "decor/core/picture_decor.h"
#include "decor/core/update_region.h"
#include "decor/library/picture_support.h"
#include "raster/draw_image.h"

COffscreenDecor::COffscreenDecor(int x, int y, int orderKey, int blendMode, std::uint8_t sampling)
    : CSurfaceDecor(x, y, orderKey, blendMode, sampling) {
  m_picture.ChargeTo(&DecorBytes());
}

COffscreenDecor::COffscreenDecor(const COffscreenDecor& other) : CSurfaceDecor(other) {
  // The base copy knows nothing of the picture, so the copy's own one has to be charged to the
  // decor byte count here.
  m_picture.ChargeTo(&DecorBytes());
}

COffscreenDecor::~COffscreenDecor() { FinishAction(*this, m_effect); }

void COffscreenDecor::CreatePicture(int width, int height, int fileId, int line) {
  // Set first, so that Start does not try again after a failed creation. The size is checked
  // before the pixels are allocated.
  m_prepared = true;
  if (!IsSaneSurfaceSize(width, height) ||
      m_picture.CreateFilled(width, height, 0) != CSurface::kOk) {
    RaiseGraphicError(fileId, line);
  }
  m_needsRender = true;
}

void COffscreenDecor::Start() {
  if (!m_prepared) Prepare();
  CNode::Start();
}

void COffscreenDecor::ReleaseActions() {
  m_picture.Free();
  FinishAction(*this, m_effect);
  CSurfaceDecor::ReleaseActions();
}

void COffscreenDecor::PropagateTransform(const CTransform2D& transform) {
  CNode::PropagateTransform(transform);
  // Asked after the propagation, so that changes it brings to the children are seen in the same
  // pass.
  if (!ChildrenNeedRedraw()) return;
  InvalidateTree();
  m_needsRender = true;
}

void COffscreenDecor::Draw(CSurface& target, const CTransform2D& transform, const CIntRect* clip) {
  if (IsEffectivelyVisible()) DrawSelf(target, transform, clip);
}

void COffscreenDecor::RedrawDirty(CSurface& target, const CTransform2D& transform) {
  if (!IsEffectivelyVisible()) return;
  // Each dirty rectangle serves as the clip of one draw; only the first of these can render the
  // picture, since DrawSelf clears the mark.
  for (const CIntRect& rect : GetUpdateRects()) {
    if (!rect.IsEmpty()) DrawSelf(target, transform, &rect);
  }
}

void COffscreenDecor::RunAction(CAction& request) {
  if (request.GetCategory() == kCategoryPictureEffect) {
    TakePictureEffect(*this, m_effect, request);
    return;
  }
  CSurfaceDecor::RunAction(request);
}

void COffscreenDecor::GetDrawBounds(CIntRect& out) {
  int width, height;
  GetSize(width, height);
  GetEffectBounds(m_effect.get(), width, height, out);
}

bool COffscreenDecor::HasContent(const CTransform2D& transform) {
  return ContentTransform(transform).IsVisible();
}

bool COffscreenDecor::IsActionRunning(int channel) {
  return CSurfaceDecor::IsActionRunning(channel) || IsSlotRunning(channel, m_effect);
}

unsigned COffscreenDecor::GetRestActionTime(int channel) {
  return SlotRestTime(channel, m_effect, CSurfaceDecor::GetRestActionTime(channel));
}

bool COffscreenDecor::HitTest(double x, double y, const CTransform2D& transform, bool force) {
  // The path is thrown away; only the yes or no of the shared test counts.
  std::string path;
  return HitTestPath(x, y, transform, force, path);
}

bool COffscreenDecor::LocatePoint(double x, double y, const CTransform2D& transform, bool force,
                                  int& px, int& py, double& opacity) {
  if ((!force && GetHitMode() == kHitNone) || !IsEffectivelyVisible()) return false;
  const CTransform2D content = ContentTransform(transform);
  if (!content.IsVisible()) return false;
  content.InverseMapPoint(x, y);
  // Truncation lets a point at -0.4 count as column 0. The outputs are written before the size
  // check, so they may be set even when the answer is false.
  px = static_cast<int>(std::trunc(x));
  py = static_cast<int>(std::trunc(y));
  opacity = content.alpha;
  int width, height;
  GetSize(width, height);
  return px >= 0 && px < width && py >= 0 && py < height;
}

void COffscreenDecor::GetParentRect(CIntRect& out) {
  int width, height;
  GetSize(width, height);
  out = CIntRect(0, 0, width, height);
  CTransform2D content;
  GetContentTransform(content);
  // Under a rotation this becomes the upright box around the turned picture.
  content.MapRectBounds(out);
}

void COffscreenDecor::CollectUpdates(CUpdateRegion& region, const CTransform2D& transform,
                                     const CIntRect* clip) {
  if (region.NeedsNothingMore()) {
    CSurfaceDecor::CollectUpdates(region, transform, clip);
    return;
  }
  AddUpdateRects(region, transform, clip);
  int width, height;
  GetSize(width, height);
  // Children show only inside the picture, so their updates are limited to its box on the target,
  // cut by the clip; when nothing is left, they are not visited.
  CIntRect screen(0, 0, width, height);
  ContentTransform(transform).MapRectBounds(screen);
  if (clip && !ClipRect(screen, screen, *clip)) return;
  if (screen.IsEmpty()) return;
  CollectChildUpdates(region, transform, &screen);
}

void COffscreenDecor::CollectDrawRegions(const CTransform2D& transform, CDrawRegion& remaining,
                                         const CIntRect* clip) {
  if (!IsEffectivelyVisible() || remaining.IsEmpty()) return;
  // The children are not visited: what they cover is part of the picture.
  CollectOwnDrawRegion(transform, remaining, clip);
}

bool COffscreenDecor::GetExtraDirtyRect(CIntRect& out) {
  GetParentRect(out);
  return true;
}

void COffscreenDecor::FlushChildRects(const CIntRect* clip) {
  CIntRect rect;
  GetParentRect(rect);
  if (clip) ClipRect(rect, rect, *clip);
  // The base always gets a rectangle, even when the caller passed no clip, so child changes
  // outside the picture are cut off.
  CSurfaceDecor::FlushChildRects(&rect);
}

void COffscreenDecor::TickContent(unsigned scaledMs) {
  CSurfaceDecor::TickContent(scaledMs);
  StepActionSlot(*this, m_effect, scaledMs);
}

void COffscreenDecor::DrawChildrenIntoPicture() {
  const std::vector<CDecor*>& children = GetZOrder();
  if (children.empty()) return;
  CTransform2D content;
  GetContentTransform(content);
  // Children are placed by the local transform, picture pixels by the content transform. Undoing
  // the second after applying the first takes child coordinates to picture pixels; where both are
  // equal, children are drawn at their own coordinates.
  CTransform2D childTransform = InvertedTransform(content);
  CTransform2D local;
  GetLocalTransform(local);
  childTransform.Compose(local);
  // The group's opacity takes effect once, when DrawSelf shows the finished picture.
  childTransform.alpha = 1.0;
  for (CDecor* child : children) {
    // No clip is passed, because the picture is kept and later draws may show other parts of it.
    child->Draw(m_picture, LayeredFor(*child, childTransform), nullptr);
  }
}

void COffscreenDecor::DrawSelf(CSurface& target, const CTransform2D& transform,
                               const CIntRect* clip) {
  if (!m_picture.IsAllocated()) return;
  // Rendering waits until the picture is needed, so several changes between two draws cost one
  // render.
  if (m_needsRender) {
    Render();
    m_needsRender = false;
  }
  const CTransform2D picture = ContentTransform(transform);
  const std::uint32_t tint = static_cast<std::uint32_t>(GetColor());
  const bool smooth = GetSampling() != 0;
  // The effect takes over the whole output; the plain draw below must not follow it.
  if (m_effect) {
    m_effect->DrawPicture(target, m_picture, picture, nullptr, clip, GetBlend(), smooth, tint);
    return;
  }
  DrawImage(target, m_picture, picture, nullptr, clip, GetBlend(), smooth, false, false, tint);
}

void COffscreenDecor::UpdateDirtyArea(const CTransform2D& transform, const CIntRect*) {
  AddContentDirtyRect(transform);
}
