// The decor's state: position, scale, angle, opacity, origin, extra matrix, tempo; the local,
// content and global transforms built from them; visibility and invalidation.

#include <algorithm>
#include <cmath>

#include "decor/core/decor.h"

void CDecor::GetPosition(double& x, double& y) const {
  x = m_transform.x;
  y = m_transform.y;
}

// Callers run this before they write a new value, so the children's rects are still flushed under
// the old transform.
void CDecor::BeginTransformChange() {
  // Without children there is nothing to take over, whatever clip a decor class adds.
  if (!m_children.empty()) FlushChildRects(nullptr);
}

// Takes references to two fields of m_transform and compares both exactly; equal values end here
// without a flush or an invalidation. Setters of a single value pass the same field twice.
void CDecor::ChangeTransformValues(double& first, double firstValue, double& second,
                                   double secondValue) {
  if (first == firstValue && second == secondValue) return;
  BeginTransformChange();
  first = firstValue;
  second = secondValue;
  m_transform.dirty = true;
  InvalidateTree();
}

void CDecor::SetPosition(double x, double y) {
  ChangeTransformValues(m_transform.x, x, m_transform.y, y);
}

void CDecor::GetScale(double& scaleX, double& scaleY) const {
  scaleX = m_transform.scaleX;
  scaleY = m_transform.scaleY;
}

void CDecor::SetScale(double scaleX, double scaleY) {
  // Below kEngineSpaceKind a negative scale is cut to 0, so (-1, 2) becomes (0, 2); the other
  // kinds keep the sign.
  if (m_spaceKind < kEngineSpaceKind) {
    scaleX = std::max(scaleX, 0.0);
    scaleY = std::max(scaleY, 0.0);
  }
  ChangeTransformValues(m_transform.scaleX, scaleX, m_transform.scaleY, scaleY);
}

void CDecor::SetAngle(double degrees) {
  ChangeTransformValues(m_transform.rotation, degrees, m_transform.rotation, degrees);
}

void CDecor::SetOpacity(double opacity) {
  opacity = std::clamp(opacity, 0.0, 1.0);
  ChangeTransformValues(m_transform.alpha, opacity, m_transform.alpha, opacity);
}

// The origin is kept negated, so that m_origin can be composed into the content transform as it
// stands; the getter turns the sign back.
void CDecor::GetOrigin(double& x, double& y) const {
  x = -m_origin.x;
  y = -m_origin.y;
}

void CDecor::SetOrigin(double x, double y) {
  double oldX, oldY;
  GetOrigin(oldX, oldY);
  if (x == oldX && y == oldY) return;
  BeginTransformChange();
  m_originSet = x != 0.0 || y != 0.0;
  m_origin.x = -x;
  m_origin.y = -y;
  m_origin.dirty = true;
  InvalidateTree();
  // The origin enters the content transform but not the local one that children inherit, so they
  // have to be moved explicitly. When it goes from (0, 0) to (10, 5), a child at (30, 20) moves to
  // (20, 15).
  if (!m_propagation[0]) return;
  // The children keep their place relative to the content.
  ForEachChildSafely([&](CDecor* child) {
    double childX, childY;
    child->GetPosition(childX, childY);
    child->SetPosition(childX + oldX - x, childY + oldY - y);
  });
}

void CDecor::SetTempo(double tempo) { m_tempo = std::max(tempo, 0.0); }

void CDecor::EnableExtraTransform(bool enable) {
  if (enable == m_extraEnabled) return;
  BeginTransformChange();
  m_extraEnabled = enable;
  InvalidateTree();
}

void CDecor::SetExtraTransform(const CTransform2D& extra) {
  if (!m_extraEnabled) {
    m_extraMatrix = extra;
    return;
  }
  BeginTransformChange();
  m_extraMatrix = extra;
  InvalidateTree();
}

void CDecor::SetPropagation(bool a, bool b, bool c, bool d) {
  // Whether the opacity reaches the children (and counts for the decor itself) may change.
  if (a != m_propagation[0] || b != m_propagation[1] || c != m_propagation[2] ||
      d != m_propagation[3]) {
    ForgetOpacityTree();
  }
  m_propagation[0] = a;
  m_propagation[1] = b;
  m_propagation[2] = c;
  m_propagation[3] = d;
}

// One flag off is enough for GetLocalTransform to hand out a default transform and for
// GetLocalAlpha to answer 1.
bool CDecor::HasFullTransform() const {
  return m_propagation[0] && m_propagation[1] && m_propagation[2] && m_propagation[3];
}

void CDecor::GetLocalTransform(CTransform2D& out) {
  if (!HasFullTransform()) {
    out = CTransform2D();
    return;
  }
  m_transform.GetTransform(out);
  if (m_extraEnabled) out.Compose(m_extraMatrix);
}

// Ignores the propagation flags, unlike GetLocalTransform. A composed matrix acts on a point
// before the one it is composed into, so the origin shift comes first: with origin (10, 5),
// content point (10, 5) moves to (0, 0) before the extra matrix and the decor's own transform
// apply.
void CDecor::GetContentTransform(CTransform2D& out) {
  m_transform.GetTransform(out);
  if (m_extraEnabled) out.Compose(m_extraMatrix);
  if (m_originSet) {
    CTransform2D origin;
    m_origin.GetTransform(origin);
    out.Compose(origin);
  }
}

CTransform2D CDecor::ChildTransform(const CTransform2D& transform) {
  CTransform2D local;
  GetLocalTransform(local);
  CTransform2D combined = transform;
  combined.Compose(local);
  return combined;
}

CTransform2D CDecor::LayeredFor(const CDecor& child, const CTransform2D& childTransform) {
  CTransform2D layered = childTransform;
  ApplyChildLayer(child, layered);
  return layered;
}

CTransform2D CDecor::ContentTransform(const CTransform2D& transform) {
  CTransform2D content;
  GetContentTransform(content);
  CTransform2D combined = transform;
  combined.Compose(content);
  return combined;
}

void CDecor::GetGlobalTransform(CTransform2D& out) { ComputeGlobalTransform(out); }

// Nothing is cached here: the call climbs to the root, and the local transforms are composed on
// the way back, outermost first.
void CDecor::ComputeGlobalTransform(CTransform2D& out) {
  CTransform2D parent;
  if (m_parent) m_parent->GetGlobalTransform(parent);
  out = ChildTransform(parent);
}

void CDecor::ComputeGlobalContentTransform(CTransform2D& out) {
  CTransform2D parent;
  if (m_parent) m_parent->GetGlobalTransform(parent);
  out = ContentTransform(parent);
}

void CDecor::MapToGlobal(CPoint2& point, CDecor*) {
  CTransform2D local;
  GetLocalTransform(local);
  double p[2] = {point.x, point.y};
  local.TransformPoint(p);
  point = CPoint2(p[0], p[1]);
  if (m_parent) m_parent->MapToGlobal(point, this);
}

void CDecor::GetGlobalPosition(CPoint2& out) {
  out = CPoint2(0.0, 0.0);
  MapToGlobal(out, nullptr);
}

double CDecor::GetLocalAlpha() const {
  if (!HasFullTransform()) return 1.0;
  return m_extraEnabled ? m_transform.alpha * m_extraMatrix.alpha : m_transform.alpha;
}

// Multiplies into value, so the caller has to start from 1.0.
void CDecor::GetGlobalOpacity(double& value, CDecor*) {
  value *= GetLocalAlpha();
  if (m_parent) m_parent->GetGlobalOpacity(value, this);
}

bool CDecor::IsEffectivelyVisible() {
  if (!m_effectivelyVisible) return false;
  if (!m_opacityKnown) {
    double opacity = 1.0;
    GetGlobalOpacity(opacity, nullptr);
    // The absolute value is taken because the extra matrix's alpha is not clamped when stored and
    // can make the product negative.
    m_opacityVisible = std::fabs(opacity) >= kGeometryEpsilon;
    m_opacityKnown = true;
  }
  return m_opacityVisible;
}

// Each descendant's cached result includes the alphas above it, so the whole subtree has to
// recompute.
void CDecor::ForgetOpacityTree() {
  m_opacityKnown = false;
  m_screenBoxKnown = false;
  for (const auto& entry : m_children) entry.second->ForgetOpacityTree();
}

void CDecor::InvalidateChildren() {
  ForEachChildSafely([](CDecor* child) { child->InvalidateTree(); });
}

// Children keep their own m_shown while an ancestor is hidden, so showing it again brings back
// just those that are shown themselves.
void CDecor::UpdateEffectiveVisibility(bool parentVisible) {
  m_effectivelyVisible = m_shown && parentVisible;
  ForEachChildSafely(
      [this](CDecor* child) { child->UpdateEffectiveVisibility(m_effectivelyVisible); });
}

void CDecor::SetVisible(bool visible, bool recursive) {
  if (visible != m_shown) {
    BeginTransformChange();
    // Hiding invalidates before m_shown drops and showing after it is set, so the invalidation
    // finds the decor shown in both cases.
    if (visible) {
      OnShown();
    } else {
      OnHidden();
      InvalidateTree();
    }
    m_shown = visible;
    UpdateEffectiveVisibility(!m_parent || m_parent->m_effectivelyVisible);
    if (visible) InvalidateTree();
  }
  if (recursive) {
    ForEachChildSafely([&](CDecor* child) { child->SetVisible(visible, recursive); });
  }
}

// Unlike SetVisible it also runs the enter hooks, and runs them last, once visibility is settled
// and the tree invalidated. A decor already shown gets neither hook.
void CDecor::Appear() {
  if (m_shown) return;
  BeginTransformChange();
  OnShown();
  m_shown = true;
  UpdateEffectiveVisibility(!m_parent || m_parent->m_effectivelyVisible);
  InvalidateTree();
  OnEnter(0);
  OnEnterEnd(0);
}
