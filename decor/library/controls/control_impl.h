/*
 * Keeps a control known to its stage's focus navigator and control-group index for as long as it
 * runs there. Start and Link call the base first and then Register; Stop and Unlink do the
 * reverse, because Unregister finds both registries through the execution context and does nothing
 * without one. The group names decide how the control joined the index, so leaving must see the
 * same names. Arrow keys go the other way, from the control to the navigator, through
 * FocusNeighbour.
 */
#pragma once
// The members of the control template (control.h). Included only by the files that instantiate
// it for an object class.

#include "decor/core/decor_path.h"
#include "decor/library/controls/control.h"
#include "platform/window_messages.h"

// The group member is not in the list: its initializer binds it to the new object, so a copy never
// enters the index under the source's entry.
template <class TObject>
CControlOn<TObject>::CControlOn(const CControlOn& other)
    : TObject(other),
      m_groups(other.m_groups),
      m_tabValid(other.m_tabValid),
      m_tabIndex(other.m_tabIndex),
      m_keyLeft(other.m_keyLeft),
      m_keyRight(other.m_keyRight),
      m_keyUp(other.m_keyUp),
      m_keyDown(other.m_keyDown),
      m_keyTargetKind(other.m_keyTargetKind),
      m_groupInactive(other.m_groupInactive) {}

template <class TObject>
CControlOn<TObject>::~CControlOn() {
  // Both registries were given plain pointers into this object, so they must let go of them before
  // it is destroyed.
  if (this->IsStarted()) Unregister();
}

template <class TObject>
void CControlOn<TObject>::SetKeyNeighbours(const std::string& left, const std::string& right,
                                           const std::string& up, const std::string& down) {
  m_keyLeft = left;
  m_keyRight = right;
  m_keyUp = up;
  m_keyDown = down;
}

template <class TObject>
void CControlOn<TObject>::JoinGroupIndex(CControlGroupIndex& index) {
  // No names means the ungrouped list. LeaveGroupIndex makes the same choice from the same string,
  // so m_groups must not change between a join and its leave.
  if (m_groups.empty()) {
    index.AddControl(&m_groupMember);
  } else {
    index.JoinGroups(m_groups, &m_groupMember);
  }
}

template <class TObject>
void CControlOn<TObject>::LeaveGroupIndex(CControlGroupIndex& index) {
  if (m_groups.empty()) {
    index.RemoveControl(&m_groupMember);
  } else {
    index.LeaveGroups(m_groups, &m_groupMember);
  }
}

template <class TObject>
void CControlOn<TObject>::SetGroups(const std::string& names) {
  // A null index means there is nothing to move: the names are only stored, and Register uses them
  // later.
  CControlGroupIndex* index = this->IsStarted() && this->GetContext() != nullptr
                                  ? this->GetContext()->GetControlGroupIndex()
                                  : nullptr;
  // Leaves under the old names, before they are overwritten.
  if (index != nullptr) LeaveGroupIndex(*index);
  m_groups = names;
  if (index != nullptr) JoinGroupIndex(*index);
}

template <class TObject>
CFocusNavigator* CControlOn<TObject>::GetNavigator() {
  return this->GetContext() != nullptr ? this->GetContext()->GetFocusNavigator() : nullptr;
}

template <class TObject>
void CControlOn<TObject>::Register() {
  CExecutionContext* context = this->GetContext();
  if (context == nullptr) return;
  // The two registries are looked up separately, so a context that has only one of them still gets
  // that one.
  if (CFocusNavigator* navigator = context->GetFocusNavigator()) navigator->AddControl(this);
  if (CControlGroupIndex* index = context->GetControlGroupIndex()) JoinGroupIndex(*index);
}

template <class TObject>
void CControlOn<TObject>::Unregister() {
  CExecutionContext* context = this->GetContext();
  if (context == nullptr) return;
  if (CFocusNavigator* navigator = context->GetFocusNavigator()) navigator->RemoveControl(this);
  if (CControlGroupIndex* index = context->GetControlGroupIndex()) LeaveGroupIndex(*index);
}

template <class TObject>
void CControlOn<TObject>::Start() {
  TObject::Start();
  Register();
}

template <class TObject>
void CControlOn<TObject>::Stop() {
  Unregister();
  TObject::Stop();
}

template <class TObject>
void CControlOn<TObject>::ReleaseActions() {
  if (this->IsStarted()) Unregister();
  TObject::ReleaseActions();
}

template <class TObject>
void CControlOn<TObject>::Link() {
  TObject::Link();
  Register();
}

template <class TObject>
void CControlOn<TObject>::Unlink() {
  Unregister();
  TObject::Unlink();
}

template <class TObject>
bool CControlOn<TObject>::CanFocus() {
  return m_tabValid && this->IsEffectivelyVisible() && !this->IsInputLocked() && !m_groupInactive;
}

template <class TObject>
bool CControlOn<TObject>::FocusNeighbour(CFocusNavigator& navigator, int virtualKey) {
  const std::string* name = nullptr;
  double angle = 0.0;
  switch (virtualKey) {
    case platform::VK_LEFT:
      name = &m_keyLeft;
      angle = CFocusNavigator::kAngleLeft;
      break;
    case platform::VK_UP:
      name = &m_keyUp;
      angle = CFocusNavigator::kAngleUp;
      break;
    case platform::VK_RIGHT:
      name = &m_keyRight;
      angle = CFocusNavigator::kAngleRight;
      break;
    case platform::VK_DOWN:
      name = &m_keyDown;
      angle = CFocusNavigator::kAngleDown;
      break;
    default: return false;
  }
  if (name->empty()) return false;
  // The names are anchored at the nearest script context above the control, not the control
  // itself (which is a script context of its own).
  CDecor* anchor = this->GetParent() != nullptr
                       ? ResolveTargetDecor(this->GetParent(), m_keyTargetKind)
                       : nullptr;
  // True means the arrow had a neighbour name, whatever SetFocus makes of the path; without a
  // parent the anchor passed is null.
  navigator.SetFocus(anchor, *name, angle);
  return true;
}
