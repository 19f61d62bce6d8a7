/*
 * Supplies what the 3D controls add to the shared control templates: their kinds, cloning, a focus
 * point taken from the node, and taking the focus again on resume.
 */
#include "scene3d/button3d.h"

#include "decor/core/decor_kind.h"
#include "decor/core/script_object_impl.h"
#include "decor/library/controls/button_impl.h"
#include "decor/library/controls/control_impl.h"
#include "scene3d/model3d.h"

// The header declares both instantiations extern, so their code is generated here.
template class CControlOn<C3DConfigObject>;
template class CButtonOn<C3DControl>;

int C3DControl::GetKind() const { return kDecor3DControl; }

void C3DControl::GetFocusPosition(double& x, double& y) {
  const CNode3D* node = GetNode3D();
  x = node != nullptr ? node->projectedOrigin.x : 0.0;
  y = node != nullptr ? node->projectedOrigin.y : 0.0;
}

CDecor* C3DButton::Clone() const { return new C3DButton(*this); }

int C3DButton::GetKind() const { return kDecor3DButton; }

void C3DButton::Resume() {
  if (IsFocused()) {
    if (CFocusNavigator* navigator = GetNavigator()) navigator->FocusControl(this);
  }
  CButtonOn::Resume();
}
