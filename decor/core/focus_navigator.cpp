/*
 * Keeps the keyboard focus among registered controls and moves it by tab order, by arrow direction
 * or by name. Window messages come in through OnMessage; a key goes to the focused control first,
 * and Tab or an arrow moves the focus only if that control leaves it unhandled. Handled presses
 * are remembered, so the release reaches the same control after the focus has moved on. Controls
 * are held as plain pointers, so RemoveControl, which clears a control from the focus, the list
 * and the remembered presses, has to run before one is destroyed.
 */
#include "decor/core/focus_navigator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "decor/core/decor.h"
#include "decor/core/focus_score.h"
#include "decor/core/stage_services.h"
#include "foundation/math2d.h"
#include "foundation/sjis_string.h"

namespace {

// Truncated to an unsigned 32-bit value; what lies beyond its range becomes its largest value.
uint32_t TruncateUnsigned(double value) {
  constexpr double kLimit = 4294967295.0;
  return value >= kLimit ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(value);
}

}  // namespace

// Rates a control at offset (dx, dy), lower being better: the square of half the distance plus the
// square of the degrees off the wanted direction. From 90 degrees on there is no score. With angle
// 0, (100, 0) gives 2500, while (60, -80), equally far but about 53.13 degrees off, gives 5322.
std::optional<uint32_t> FocusDirectionScore(double dx, double dy, double angle) {
  const double direction = std::atan2(-dy, dx) * kDegreesPerRadian;
  double difference = std::fmod(std::fabs(angle - direction), 360.0);
  // Takes the short way round: angle 350 against direction 10 differs by 340, which becomes 20.
  if (difference > 180.0) difference = 360.0 - difference;
  if (!(difference < 90.0)) return std::nullopt;
  const double half = std::hypot(dx, dy) * 0.5;
  return TruncateUnsigned(half * half + difference * difference);
}

void CFocusNavigator::Forget() {
  m_focused = nullptr;
  m_controls.clear();
  m_keyTakers.clear();
}

void CFocusNavigator::Attach(platform::CMessageListenerList& list, CStageShell* shell) {
  Forget();
  m_shell = shell;
  m_active = shell == nullptr || shell->IsApplicationActive();
  list.AddListener(this, 0);
}

void CFocusNavigator::Detach(platform::CMessageListenerList& list) {
  Forget();
  list.RemoveListener(this);
}

// Compares addresses only, so it can be asked about a control that a handler has just removed.
bool CFocusNavigator::IsRegistered(const CFocusTarget* control) const {
  return std::any_of(m_controls.begin(), m_controls.end(),
                     [control](const SControl& entry) { return entry.control == control; });
}

// Inserts before the first greater index, so controls of equal index keep the order they were
// added in: into 1, 2, 5 a new 2 goes right before the 5. The index is copied, so a later change
// in the control does not reorder the list.
void CFocusNavigator::AddControl(CFocusTarget* control) {
  const int tabIndex = control->GetTabIndex();
  auto place =
      std::find_if(m_controls.begin(), m_controls.end(),
                   [tabIndex](const SControl& entry) { return entry.tabIndex > tabIndex; });
  m_controls.insert(place, SControl{control, tabIndex});
}

void CFocusNavigator::RemoveControl(CFocusTarget* control) {
  if (m_focused == control) m_focused = nullptr;
  m_controls.remove_if([control](const SControl& entry) { return entry.control == control; });
  std::erase_if(m_keyTakers,
                [control](const SKeyTaker& taker) { return taker.control == control; });
}

void CFocusNavigator::KillFocus() {
  CFocusTarget* old = m_focused;
  m_focused = nullptr;
  if (old != nullptr) old->KillFocus();
}

void CFocusNavigator::MoveFocusTo(CFocusTarget* control) {
  KillFocus();
  // Focused before its event runs, so that a handler that moves the focus on is not undone.
  m_focused = control;
  control->SetFocus();
}

// Gives the control the focus without the SetFocus call that MoveFocusTo makes. If it is
// unregistered or cannot take the focus, nothing is focused afterwards, since the old control has
// already lost it.
void CFocusNavigator::FocusControl(CFocusTarget* control) {
  if (control == m_focused) return;
  KillFocus();
  if (control != nullptr && IsRegistered(control) && control->CanFocus()) m_focused = control;
}

void CFocusNavigator::ClearIfFocused(CFocusTarget* control) {
  if (m_focused == control) m_focused = nullptr;
}

bool CFocusNavigator::IsPaused() const {
  return !m_active && m_shell != nullptr && m_shell->IsAutoPause();
}

// ---- Keys ----

int CFocusNavigator::OnMessage(platform::WindowHandle, uint32_t message, platform::WPARAM wParam,
                               platform::LPARAM) {
  switch (message) {
    case platform::WM_ACTIVATE: {
      // Active when not minimised (high word 0) and activated by any means or by a click.
      const uint16_t state = platform::LoWord(wParam);
      m_active = platform::HiWord(wParam) == 0 &&
                 (state == platform::WA_ACTIVE || state == platform::WA_CLICKACTIVE);
      return 0;
    }
    case platform::WM_KEY_PRESSED:
    case platform::WM_KEY_REPEATED: return OnKey(static_cast<int>(wParam));
    case platform::WM_KEY_RELEASED: return OnKeyUp(static_cast<int>(wParam));
    default: return 0;
  }
}

int CFocusNavigator::OnKey(int virtualKey) {
  if (IsPaused()) return 0;
  if (CFocusTarget* focused = m_focused) {
    // A nonzero answer ends the key here, so a control that uses Tab or the arrows keeps them from
    // moving the focus.
    if (const int handled = focused->OnKeyDown(*this, virtualKey)) {
      // Unless the press removed the control that took it.
      const bool taken =
          std::any_of(m_keyTakers.begin(), m_keyTakers.end(), [&](const SKeyTaker& taker) {
            return taker.control == focused && taker.virtualKey == virtualKey;
          });
      if (!taken && IsRegistered(focused)) m_keyTakers.push_back({focused, virtualKey});
      return handled;
    }
  }
  switch (virtualKey) {
    case platform::VK_TAB: {
      const bool shift = m_shell != nullptr && m_shell->IsVirtualKeyDown(platform::VK_SHIFT);
      return shift ? FocusPrevious() : FocusNext();
    }
    // Shift alone is swallowed while a control has the focus.
    case platform::VK_SHIFT: return m_focused != nullptr ? 1 : 0;
    case platform::VK_LEFT: return MoveFocus(kAngleLeft);
    case platform::VK_UP: return MoveFocus(kAngleUp);
    case platform::VK_RIGHT: return MoveFocus(kAngleRight);
    case platform::VK_DOWN: return MoveFocus(kAngleDown);
    default: return 0;
  }
}

int CFocusNavigator::OnKeyUp(int virtualKey) {
  std::vector<SKeyTaker> takers;
  // Taken out before the pause test and the calls: a release while paused still discards them, and
  // the handlers start with an empty m_keyTakers.
  takers.swap(m_keyTakers);
  if (IsPaused()) return 0;
  if (takers.empty()) return m_focused != nullptr ? m_focused->OnKeyUp(virtualKey) : 0;
  int answer = 0;
  // Each taker gets the key recorded for its press, not the one released now; the last nonzero
  // answer is returned.
  for (const SKeyTaker& taker : takers) {
    // A release may remove a later taker.
    if (!IsRegistered(taker.control)) continue;
    if (const int used = taker.control->OnKeyUp(taker.virtualKey)) answer = used;
  }
  return answer;
}

// ---- Tab order ----

template <class Iterator>
CFocusTarget* CFocusNavigator::FindFocusable(Iterator begin, Iterator end) const {
  for (Iterator it = begin; it != end; ++it) {
    if (it->control != m_focused && it->control->CanFocus()) return it->control;
  }
  return nullptr;
}

// Searches from behind the focused control to the end, then wraps to the part before it; reverse
// iterators make the same code walk backwards. With A, B, C, D and the focus on B, forward tries
// C, D, A and backward A, D, C. Without a focused control in the list the search covers it from
// the start.
template <class Iterator>
int CFocusNavigator::FocusFollowing(Iterator begin, Iterator end) {
  if (begin == end) return 0;
  const CFocusTarget* old = m_focused;
  const Iterator current = std::find_if(
      begin, end, [old](const SControl& entry) { return old != nullptr && entry.control == old; });
  CFocusTarget* found = nullptr;
  if (current == end) {
    found = FindFocusable(begin, end);
  } else {
    found = FindFocusable(std::next(current), end);
    if (found == nullptr) found = FindFocusable(begin, current);
  }
  if (found != nullptr && found != old) MoveFocusTo(found);
  return m_focused != nullptr ? 1 : 0;
}

int CFocusNavigator::FocusNext() { return FocusFollowing(m_controls.begin(), m_controls.end()); }

int CFocusNavigator::FocusPrevious() {
  return FocusFollowing(m_controls.rbegin(), m_controls.rend());
}

// ---- Directions ----

int CFocusNavigator::MoveFocus(double angle) {
  if (m_focused == nullptr) return FocusNext();
  CFocusTarget* found = FindNearestInDirection(angle);
  if (found != nullptr && found != m_focused) MoveFocusTo(found);
  return m_focused != nullptr ? 1 : 0;
}

CFocusTarget* CFocusNavigator::FindNearestInDirection(double angle) {
  if (m_focused == nullptr || !IsRegistered(m_focused)) return nullptr;
  double fx = 0.0;
  double fy = 0.0;
  m_focused->GetFocusPosition(fx, fy);
  CFocusTarget* best = nullptr;
  // Both start at the maximum, so a control whose score is capped there can still be chosen by its
  // distance.
  uint32_t bestScore = std::numeric_limits<uint32_t>::max();
  uint32_t bestDistance = std::numeric_limits<uint32_t>::max();
  for (const SControl& entry : m_controls) {
    CFocusTarget* control = entry.control;
    if (control == m_focused || !control->CanFocus()) continue;
    double cx = 0.0;
    double cy = 0.0;
    control->GetFocusPosition(cx, cy);
    const double dx = cx - fx;
    const double dy = cy - fy;
    const std::optional<uint32_t> score = FocusDirectionScore(dx, dy, angle);
    if (!score) continue;
    const double distance = std::hypot(dx, dy);
    // On an equal score the later control wins only when it is nearer.
    if (*score < bestScore || (*score == bestScore && distance < bestDistance)) {
      best = control;
      bestScore = *score;
      bestDistance = TruncateUnsigned(distance);
    }
  }
  return best;
}

// ---- By name ----

bool CFocusNavigator::SetFocus(CDecor* base, const std::string& names, double angle) {
  if (names.empty()) {
    KillFocus();
    return true;
  }
  std::vector<std::string> entries;
  SplitString(',', names, entries);
  if (entries.empty()) return false;
  const std::string prefix = base != nullptr ? base->GetFullPath() : std::string();
  // The first entry that settles the focus wins; a name that is missing or cannot take it passes
  // on to the next. An empty entry clears the focus and a dot leaves it as it is, both counting as
  // success.
  for (const std::string& entry : entries) {
    if (entry.empty()) {
      KillFocus();
      return true;
    }
    if (entry == ".") return true;
    if (entry == "*") {
      if (CFocusTarget* found = FindNearestInDirection(angle)) {
        MoveFocusTo(found);
        return true;
      }
    }
    // Paths are compared whole: base menu/main and entry ok look for menu/main/ok. With an empty
    // prefix, as a decor without a parent gives, the entry is the full path.
    const std::string path = prefix.empty() ? entry : prefix + "/" + entry;
    const auto match = std::find_if(m_controls.begin(), m_controls.end(), [&](const SControl& c) {
      return c.control->GetFocusPath() == path;
    });
    if (match == m_controls.end() || !match->control->CanFocus()) continue;
    // Also when it has the focus already: it loses it and takes it again.
    MoveFocusTo(match->control);
    return true;
  }
  return false;
}

// ---- Calls between stages ----

void CFocusNavigator::RememberFocus() {
  if (m_focused == nullptr) return;
  // A path stays usable after the control is gone, so a new control under the same path can be
  // found later. The old one gets no KillFocus call.
  m_pendingFocus = m_focused->GetFocusPath();
  m_focused = nullptr;
}

void CFocusNavigator::RestoreFocus() {
  // A focus taken in the meantime wins. The restored control gets no SetFocus call, and the path
  // is cleared either way, so it serves one restore only.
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
