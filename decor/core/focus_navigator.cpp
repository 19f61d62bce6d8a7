#include "decor/core/focus_navigator.h"

#include <algorithm>

void CFocusNavigator::Forget() {
  m_focused = nullptr;
  m_controls.clear();
}

void CFocusNavigator::Attach(platform::CMessageListenerList& list) {
  Forget();
  list.AddListener(this, 0);
}

void CFocusNavigator::Detach(platform::CMessageListenerList& list) {
  Forget();
  list.RemoveListener(this);
}

bool CFocusNavigator::IsRegistered(const CFocusTarget* control) const {
  return std::any_of(m_controls.begin(), m_controls.end(),
                     [control](const SControl& entry) { return entry.control == control; });
}

void CFocusNavigator::AddControl(CFocusTarget* control, int tabIndex) {
  auto place =
      std::find_if(m_controls.begin(), m_controls.end(),
                   [tabIndex](const SControl& entry) { return entry.tabIndex > tabIndex; });
  m_controls.insert(place, SControl{control, tabIndex});
}

void CFocusNavigator::RemoveControl(CFocusTarget* control) {
  if (m_focused == control) m_focused = nullptr;
  m_controls.remove_if([control](const SControl& entry) { return entry.control == control; });
}

void CFocusNavigator::FocusControl(CFocusTarget* control) {
  m_focused =
      control != nullptr && IsRegistered(control) && control->CanFocus() ? control : nullptr;
}

void CFocusNavigator::RememberFocus() {
  if (m_focused == nullptr) return;
  m_pendingFocus = m_focused->GetFocusPath();
  m_focused = nullptr;
}

void CFocusNavigator::RestoreFocus() {
  if (!m_pendingFocus.empty() && m_focused == nullptr) {
    for (const SControl& entry : m_controls) {
      if (entry.control->GetFocusPath() == m_pendingFocus && entry.control->CanFocus()) {
        m_focused = entry.control;
        break;
      }
    }
  }
  m_pendingFocus.clear();
}

int CFocusNavigator::OnMessage(platform::WindowHandle, uint32_t, platform::WPARAM,
                               platform::LPARAM) {
  return 0;
}
