/*
 * Turns window messages, keys, navigator calls and script commands into changes of a few state
 * flags. A transition checks its conditions, sets the flags and then calls its hook, so a handler
 * already sees the new state; the hook sends the event name back through ReceiveMessage to the
 * script class. Down takes the pointer capture and DropPress returns it, with m_pressed keeping
 * the two paired. Hover changes that cannot be judged on the spot are left in m_hoverPending for
 * the next TickContent.
 */
#pragma once
// The members of the button template (button.h). Included only by the files that instantiate it
// for a control class.

#include "decor/core/decor_path.h"
#include "decor/core/stage.h"
#include "decor/core/stage_services.h"
#include "decor/library/controls/button.h"
#include "foundation/clock.h"
#include "script/values/variant.h"

// A copy of a held button starts unpressed, so it owes no capture release.
template <class TControl>
CButtonOn<TControl>::CButtonOn(const CButtonOn& other)
    : TControl(other), m_pressBegin(other.m_pressBegin), m_pressCycle(other.m_pressCycle) {}

template <class TControl>
CButtonOn<TControl>::~CButtonOn() {
  if (!this->IsStarted()) return;
  OnRelease();
  DropPress();
}

// Event names match none of the commands ReceiveMessage handles itself, so they reach its last
// branch, which needs m_enabled.
template <class TControl>
void CButtonOn<TControl>::Raise(const char* event) {
  ReceiveMessage(NamedMessage(event));
}

template <class TControl>
bool CButtonOn<TControl>::IsOperable() const {
  return m_enabled && !this->IsInputLocked() && !m_pressLocked;
}

// The navigator may still point here while m_focused is false, as after Disable or PressLock;
// Enable and PressRelease use this to restore the focus.
template <class TControl>
bool CButtonOn<TControl>::IsNavigatorFocus() {
  CFocusNavigator* navigator = this->GetNavigator();
  return navigator != nullptr && navigator->GetFocused() == this;
}

// ---- Life ----

template <class TControl>
void CButtonOn<TControl>::Start() {
  // Must be set before OnCreate, or ReceiveMessage would drop "OnButton_Create".
  m_enabled = true;
  m_pressed = m_focused = m_pressLocked = m_hoverPending = m_inHoverTest = false;
  m_wheelRemainder = 0;
  TControl::Start();
  OnCreate();
}

template <class TControl>
void CButtonOn<TControl>::Stop() {
  // Raised before the control stops, while the script object is still started.
  OnDestroy();
  DropPress();
  TControl::Stop();
}

template <class TControl>
void CButtonOn<TControl>::ReleaseActions() {
  if (this->IsStarted()) {
    OnRelease();
    DropPress();
  }
  TControl::ReleaseActions();
}

template <class TControl>
void CButtonOn<TControl>::Suspend() {
  // The press ends without "OnButton_Up", and the capture does not stay held through the
  // suspension.
  DropPress();
  TControl::Suspend();
}

template <class TControl>
void CButtonOn<TControl>::Resume() {
  m_hoverPending = true;
  TControl::Resume();
}

template <class TControl>
void CButtonOn<TControl>::PropagateTransform(const CTransform2D& transform) {
  TControl::PropagateTransform(transform);
  // A button that moved or changed may have come under the pointer or left it.
  if (this->NeedsRedraw()) m_hoverPending = true;
}

template <class TControl>
void CButtonOn<TControl>::ActivateGroup() {
  TControl::ActivateGroup();
  m_hoverPending = true;
}

// ---- Messages ----

template <class TControl>
void CButtonOn<TControl>::ReceiveMessage(const CVariant& message) {
  const std::string name = MessageName(message);
  if (TakeLockMessage(*this, name)) return;
  // The commands are tested before m_enabled, so "Enable" gets through to a disabled button.
  if (name == "Enable") {
    Enable();
  } else if (name == "Disable") {
    Disable();
  } else if (name == "ButtonPush") {
    // If the button is already held, Down does nothing and Up ends that earlier press.
    Down();
    Up();
  } else if (name == "ButtonDown") {
    Down();
  } else if (name == "ButtonUp") {
    Up();
  } else if (name == "ButtonFocus") {
    Focus();
  } else if (name == "ButtonUnFocus") {
    UnFocus();
  } else if (name == "ButtonPressLock") {
    PressLock();
  } else if (name == "ButtonPressRelease") {
    PressRelease();
  } else if (name == "HoverTest") {
    HoverTest();
  } else if (m_enabled) {
    // Events and other messages start the class's method of that name.
    TControl::ReceiveMessage(message);
  }
}

// ---- The state machine ----

template <class TControl>
void CButtonOn<TControl>::Down() {
  if (!IsOperable() || m_pressed) return;
  m_pressed = true;
  // Time and repeat count restart together, since StepRepeat measures both from this moment.
  m_pressTime = GetTimeMs();
  m_repeatCount = 0;
  if (CStageShell* shell = FindStageShell(*this)) shell->SetMouseCapture();
  OnDown();
}

template <class TControl>
void CButtonOn<TControl>::DropPress() {
  if (!m_pressed) return;
  // Cleared first, so a second call, for example from Stop after Suspend, returns early and the
  // capture count is lowered once per press.
  m_pressed = false;
  if (CStageShell* shell = FindStageShell(*this)) shell->ReleaseMouseCapture();
}

template <class TControl>
void CButtonOn<TControl>::Up() {
  if (!m_pressed) return;
  // Comes before the operable check: if input was locked during the press, the capture is still
  // returned and only the event is left out.
  DropPress();
  if (!IsOperable()) return;
  // No hit test on release: the next tick finds out whether the pointer is still over it.
  m_hoverPending = true;
  OnUp();
}

template <class TControl>
void CButtonOn<TControl>::Focus() {
  if (!IsOperable() || m_focused) return;
  if (CFocusNavigator* navigator = this->GetNavigator()) navigator->FocusControl(this);
  m_focused = true;
  OnFocus();
}

template <class TControl>
void CButtonOn<TControl>::UnFocus() {
  if (!IsOperable() || !m_focused) return;
  if (CFocusNavigator* navigator = this->GetNavigator()) navigator->ClearIfFocused(this);
  m_focused = false;
  OnUnFocus();
}

template <class TControl>
void CButtonOn<TControl>::PressLock() {
  if (!IsOperable()) return;
  m_pressLocked = true;
  // Cleared without "OnButton_UnFocus" and without telling the navigator, so PressRelease can find
  // the focus again.
  m_focused = false;
  DropPress();
  OnPressLock();
}

template <class TControl>
void CButtonOn<TControl>::PressRelease() {
  // IsOperable cannot serve here because it is false while the press lock is on.
  if (!m_enabled || this->IsInputLocked() || !m_pressLocked) return;
  m_pressLocked = false;
  m_hoverPending = true;
  OnPressRelease();
  if (IsNavigatorFocus()) Focus();
}

template <class TControl>
void CButtonOn<TControl>::Enable() {
  if (this->IsInputLocked() || m_enabled) return;
  m_enabled = true;
  m_hoverPending = true;
  OnEnable();
  if (IsNavigatorFocus()) Focus();
}

template <class TControl>
void CButtonOn<TControl>::Disable() {
  if (this->IsInputLocked() || !m_enabled) return;
  m_focused = false;
  if (m_pressed) {
    DropPress();
    m_hoverPending = true;
  }
  // From here ReceiveMessage blocks events, so the next one has to go to the base class directly.
  m_enabled = false;
  // Started directly: the button no longer passes events on. The navigator keeps pointing at a
  // disabled button that had the focus.
  TControl::ReceiveMessage(NamedMessage("OnButton_Disable"));
  OnDisabled();
}

template <class TControl>
void CButtonOn<TControl>::HoverTest() {
  if (this->IsGroupInactive() || !this->IsEffectivelyVisible() || !IsOperable()) return;
  // While any press holds the pointer no button changes its hover state.
  RunHoverTest(
      *this, m_inHoverTest, [this] { Focus(); }, [this] { UnFocus(); });
}

template <class TControl>
int CButtonOn<TControl>::PressTest(int message, int x, int y) {
  CExecutionContext* context = this->GetContext();
  if (context == nullptr || !context->IsButtonMessage(message)) return 0;
  if (this->IsGroupInactive() || m_pressed || !IsOperable() || !this->IsEffectivelyVisible())
    return 0;
  if (!IsHitAt(*this, x, y)) return 0;
  Down();
  // A wheel notch has no button-up message to follow it, so the click is completed here.
  if (ClicksOnWheel() && (message == -1 || message == 1)) Up();
  return 1;
}

// ---- Frames and repeats ----

template <class TControl>
void CButtonOn<TControl>::TickContent(unsigned scaledMs) {
  // Hover is settled before the actions and repeats of the same tick. A retest refused during
  // keyboard use is used up, not postponed.
  if (TakeHoverRetest(*this, m_hoverPending)) HoverTest();
  TControl::TickContent(scaledMs);
  StepRepeat();
}

template <class TControl>
void CButtonOn<TControl>::StepRepeat() {
  if (!m_pressed || m_pressBegin <= 0) return;
  // On the engine's clock, not the decor's scaled time.
  const auto held = static_cast<int32_t>(GetTimeMs() - m_pressTime);
  if (m_pressCycle > 0) {
    // With begin 500 and cycle 100, held 599 gives 0 and held 600 gives 1, so the first repeat
    // comes at begin plus cycle. If the next tick is late, at held 850, due is 3 and two presses
    // are raised to catch up.
    const int32_t due = (held - m_pressBegin) / m_pressCycle;
    if (due <= 0 || due <= m_repeatCount) return;
    const int32_t count = due - m_repeatCount;
    m_repeatCount = due;
    for (int32_t i = 0; i < count; ++i) OnPress();
  } else if (held > m_pressBegin && m_repeatCount == 0) {
    // Serves as a once-only mark until the next Down resets it.
    m_repeatCount = 1;
    OnPress();
  }
}

// ---- Window messages and keys ----

template <class TControl>
int CButtonOn<TControl>::OnWindowMessage(platform::WindowHandle window, uint32_t message,
                                         platform::WPARAM wParam, platform::LPARAM lParam) {
  // The coordinates are signed 16-bit halves; with the mouse captured they can be negative, left
  // of or above the window.
  const auto point = static_cast<platform::WPARAM>(lParam);
  const int x = platform::SignedLoWord(point);
  const int y = platform::SignedHiWord(point);
  switch (message) {
    case platform::WM_ACTIVATE:
    case platform::WM_ACTIVATEAPP:
      // The button-up may go to another window after an activation change, so the press ends here.
      if (m_pressed) Up();
      m_hoverPending = true;
      break;
    case platform::WM_MOUSEMOVE: HoverTest(); break;
    case platform::WM_LBUTTONDOWN:
    case platform::WM_RBUTTONDOWN:
    case platform::WM_MBUTTONDOWN: return PressTest(static_cast<int>(message), x, y);
    case platform::WM_LBUTTONUP:
    case platform::WM_RBUTTONUP:
    case platform::WM_MBUTTONUP:
      // Any mouse button's release ends the press, whichever button or key began it.
      if (m_pressed) Up();
      break;
    case platform::WM_MOUSEWHEEL: {
      int px = 0;
      int py = 0;
      const int press = WheelPress(*this, wParam, lParam, m_wheelRemainder, px, py);
      if (press == 0) break;
      return PressTest(press, px, py);
    }
    default: break;
  }
  return TControl::OnWindowMessage(window, message, wParam, lParam);
}

template <class TControl>
bool CButtonOn<TControl>::CanFocus() {
  return TControl::CanFocus() && m_enabled && !m_pressLocked;
}

// The navigator's side of Focus: only the flag and the event, with no call back into the
// navigator.
template <class TControl>
void CButtonOn<TControl>::SetFocus() {
  if (m_focused) return;
  m_focused = true;
  OnFocus();
}

template <class TControl>
void CButtonOn<TControl>::KillFocus() {
  if (!m_focused) return;
  m_focused = false;
  OnUnFocus();
}

template <class TControl>
int CButtonOn<TControl>::OnKeyDown(CFocusNavigator& navigator, int virtualKey) {
  CExecutionContext* context = this->GetContext();
  // Key-downs repeated by a held key find m_pressed set and do not press again.
  if (CanFocus() && !m_pressed && context != nullptr && context->IsButtonKey(virtualKey)) {
    Down();
    return 1;
  }
  return this->FocusNeighbour(navigator, virtualKey) ? 1 : 0;
}

template <class TControl>
int CButtonOn<TControl>::OnKeyUp(int virtualKey) {
  CExecutionContext* context = this->GetContext();
  if (m_pressed && context != nullptr && context->IsButtonKey(virtualKey)) Up();
  return 0;
}

// ---- Events ----

template <class TControl>
void CButtonOn<TControl>::OnCreate() {
  Raise("OnButton_Create");
}
template <class TControl>
void CButtonOn<TControl>::OnDestroy() {
  Raise("OnButton_Destroy");
}
template <class TControl>
void CButtonOn<TControl>::OnEnable() {
  // Enable sets m_enabled before this hook; otherwise the event would be dropped.
  Raise("OnButton_Enable");
}
template <class TControl>
void CButtonOn<TControl>::OnFocus() {
  Raise("OnButton_Focus");
}
template <class TControl>
void CButtonOn<TControl>::OnUnFocus() {
  Raise("OnButton_UnFocus");
}
template <class TControl>
void CButtonOn<TControl>::OnDown() {
  Raise("OnButton_Down");
}
template <class TControl>
void CButtonOn<TControl>::OnUp() {
  Raise("OnButton_Up");
}
template <class TControl>
void CButtonOn<TControl>::OnPress() {
  // Raised for repeats only; the initial press raises "OnButton_Down".
  Raise("OnButton_Press");
}
template <class TControl>
void CButtonOn<TControl>::OnPressLock() {
  Raise("OnButton_PressLock");
}
template <class TControl>
void CButtonOn<TControl>::OnPressRelease() {
  Raise("OnButton_PressRelease");
}
