#include "decor/library/controls/button.h"

#include "decor/core/decor_path.h"
#include "decor/core/stage.h"
#include "decor/core/stage_services.h"
#include "foundation/clock.h"
#include "script/values/variant.h"

CButton::CButton(int x, int y, int orderKey, const CFilePath& scriptFile,
                 const CCommandValue& classCommand, bool tabValid, int tabIndex, int pressBegin,
                 int pressCycle)
    : CControl(x, y, orderKey, scriptFile, classCommand, tabValid, tabIndex),
      m_pressBegin(pressBegin),
      m_pressCycle(pressCycle) {}

CButton::CButton(const CButton& other)
    : CControl(other), m_pressBegin(other.m_pressBegin), m_pressCycle(other.m_pressCycle) {}

CButton::~CButton() {
  if (!IsStarted()) return;
  OnRelease();
  DropPress();
}

CDecor* CButton::Clone() const { return new CButton(*this); }

int CButton::GetKind() const { return kDecorButton; }

void CButton::Raise(const char* event) { ReceiveMessage(NamedMessage(event)); }

bool CButton::IsOperable() const { return m_enabled && !IsInputLocked() && !m_pressLocked; }

bool CButton::IsNavigatorFocus() {
  CFocusNavigator* navigator = GetNavigator();
  return navigator != nullptr && navigator->GetFocused() == this;
}

// ---- Life ----

void CButton::Start() {
  m_enabled = true;
  m_pressed = m_focused = m_pressLocked = m_hoverPending = m_inHoverTest = false;
  m_wheelRemainder = 0;
  CControl::Start();
  OnCreate();
}

void CButton::Stop() {
  OnDestroy();
  DropPress();
  CControl::Stop();
}

void CButton::ReleaseActions() {
  if (IsStarted()) {
    OnRelease();
    DropPress();
  }
  CControl::ReleaseActions();
}

void CButton::Suspend() {
  DropPress();
  CControl::Suspend();
}

void CButton::Resume() {
  m_hoverPending = true;
  CControl::Resume();
}

void CButton::PropagateTransform(const CTransform2D& transform) {
  CControl::PropagateTransform(transform);
  // A button that moved or changed may have come under the pointer or left it.
  if (NeedsRedraw()) m_hoverPending = true;
}

void CButton::ActivateGroup() {
  CControl::ActivateGroup();
  m_hoverPending = true;
}

// ---- Messages ----

void CButton::ReceiveMessage(const CVariant& message) {
  const std::string name = MessageName(message);
  if (TakeLockMessage(*this, name)) return;
  if (name == "Enable") {
    Enable();
  } else if (name == "Disable") {
    Disable();
  } else if (name == "ButtonPush") {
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
    CControl::ReceiveMessage(message);
  }
}

// ---- The state machine ----

void CButton::Down() {
  if (!IsOperable() || m_pressed) return;
  m_pressed = true;
  m_pressTime = GetTimeMs();
  m_repeatCount = 0;
  if (CStageShell* shell = FindStageShell(*this)) shell->SetMouseCapture();
  OnDown();
}

void CButton::DropPress() {
  if (!m_pressed) return;
  m_pressed = false;
  if (CStageShell* shell = FindStageShell(*this)) shell->ReleaseMouseCapture();
}

void CButton::Up() {
  if (!m_pressed) return;
  DropPress();
  if (!IsOperable()) return;
  // No hit test on release: the next tick finds out whether the pointer is still over it.
  m_hoverPending = true;
  OnUp();
}

void CButton::Focus() {
  if (!IsOperable() || m_focused) return;
  if (CFocusNavigator* navigator = GetNavigator()) navigator->FocusControl(this);
  m_focused = true;
  OnFocus();
}

void CButton::UnFocus() {
  if (!IsOperable() || !m_focused) return;
  if (CFocusNavigator* navigator = GetNavigator()) navigator->ClearIfFocused(this);
  m_focused = false;
  OnUnFocus();
}

void CButton::PressLock() {
  if (!IsOperable()) return;
  m_pressLocked = true;
  m_focused = false;
  DropPress();
  OnPressLock();
}

void CButton::PressRelease() {
  if (!m_enabled || IsInputLocked() || !m_pressLocked) return;
  m_pressLocked = false;
  m_hoverPending = true;
  OnPressRelease();
  if (IsNavigatorFocus()) Focus();
}

void CButton::Enable() {
  if (IsInputLocked() || m_enabled) return;
  m_enabled = true;
  m_hoverPending = true;
  OnEnable();
  if (IsNavigatorFocus()) Focus();
}

void CButton::Disable() {
  if (IsInputLocked() || !m_enabled) return;
  m_focused = false;
  if (m_pressed) {
    DropPress();
    m_hoverPending = true;
  }
  m_enabled = false;
  // Started directly: the button no longer passes events on. The navigator keeps pointing at a
  // disabled button that had the focus.
  CControl::ReceiveMessage(NamedMessage("OnButton_Disable"));
  OnDisabled();
}

void CButton::HoverTest() {
  if (IsGroupInactive() || !IsEffectivelyVisible() || !IsOperable()) return;
  // While any press holds the pointer no button changes its hover state.
  RunHoverTest(
      *this, m_inHoverTest, [this] { Focus(); }, [this] { UnFocus(); });
}

int CButton::PressTest(int message, int x, int y) {
  CExecutionContext* context = GetContext();
  if (context == nullptr || !context->IsButtonMessage(message)) return 0;
  if (IsGroupInactive() || m_pressed || !IsOperable() || !IsEffectivelyVisible()) return 0;
  if (!IsHitAt(*this, x, y)) return 0;
  Down();
  return 1;
}

// ---- Frames and repeats ----

void CButton::TickContent(unsigned scaledMs) {
  if (TakeHoverRetest(*this, m_hoverPending)) HoverTest();
  CControl::TickContent(scaledMs);
  StepRepeat();
}

void CButton::StepRepeat() {
  if (!m_pressed || m_pressBegin <= 0) return;
  // On the engine's clock, not the decor's scaled time.
  const auto held = static_cast<int32_t>(GetTimeMs() - m_pressTime);
  if (m_pressCycle > 0) {
    const int32_t due = (held - m_pressBegin) / m_pressCycle;
    if (due <= 0 || due <= m_repeatCount) return;
    const int32_t count = due - m_repeatCount;
    m_repeatCount = due;
    for (int32_t i = 0; i < count; ++i) OnPress();
  } else if (held > m_pressBegin && m_repeatCount == 0) {
    m_repeatCount = 1;
    OnPress();
  }
}

// ---- Window messages and keys ----

int CButton::OnWindowMessage(platform::WindowHandle window, uint32_t message,
                             platform::WPARAM wParam, platform::LPARAM lParam) {
  const auto point = static_cast<platform::WPARAM>(lParam);
  const int x = platform::SignedLoWord(point);
  const int y = platform::SignedHiWord(point);
  switch (message) {
    case platform::WM_ACTIVATE:
    case platform::WM_ACTIVATEAPP:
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
  return CControl::OnWindowMessage(window, message, wParam, lParam);
}

bool CButton::CanFocus() { return CControl::CanFocus() && m_enabled && !m_pressLocked; }

void CButton::SetFocus() {
  if (m_focused) return;
  m_focused = true;
  OnFocus();
}

void CButton::KillFocus() {
  if (!m_focused) return;
  m_focused = false;
  OnUnFocus();
}

int CButton::OnKeyDown(CFocusNavigator& navigator, int virtualKey) {
  CExecutionContext* context = GetContext();
  if (CanFocus() && !m_pressed && context != nullptr && context->IsButtonKey(virtualKey)) {
    Down();
    return 1;
  }
  return FocusNeighbour(navigator, virtualKey) ? 1 : 0;
}

int CButton::OnKeyUp(int virtualKey) {
  CExecutionContext* context = GetContext();
  if (m_pressed && context != nullptr && context->IsButtonKey(virtualKey)) Up();
  return 0;
}

// ---- Events ----

void CButton::OnCreate() { Raise("OnButton_Create"); }
void CButton::OnDestroy() { Raise("OnButton_Destroy"); }
void CButton::OnEnable() { Raise("OnButton_Enable"); }
void CButton::OnFocus() { Raise("OnButton_Focus"); }
void CButton::OnUnFocus() { Raise("OnButton_UnFocus"); }
void CButton::OnDown() { Raise("OnButton_Down"); }
void CButton::OnUp() { Raise("OnButton_Up"); }
void CButton::OnPress() { Raise("OnButton_Press"); }
void CButton::OnPressLock() { Raise("OnButton_PressLock"); }
void CButton::OnPressRelease() { Raise("OnButton_PressRelease"); }
