/*
 * Turns pointer, wheel, key and message input into one clamped integer and moves the child named
 * "Head" to match. Steps from keys, wheel and messages pass through StepBy, ChangeValue and
 * SetValue, while drags and bar clicks pass through ValueAt and TakePointerValue; both paths round
 * in Quantize and show the result with PlaceHead. A press holds the mouse capture until a release,
 * an activation message or DropPresses ends it. Code that may change what lies under the pointer
 * sets m_hoverPending, and a later tick retests.
 */
#include "decor/library/controls/slider.h"

#include <cmath>

#include "decor/core/decor_kind.h"
#include "decor/core/decor_path.h"
#include "decor/core/stage.h"
#include "decor/core/stage_services.h"
#include "decor/core/wheel_notches.h"
#include "foundation/sjis_string.h"
#include "script/values/variant.h"

namespace {

const char* const kHeadName = "Head";
const char* const kBarName = "Bar";

// A real value truncated toward zero into the 64-bit range (NaN gives 0), so that later
// arithmetic on it cannot overflow before the clamp to the slider's range.
int64_t TruncateToInt64(double value) {
  // 4.0e18 lies below the 64-bit limit of about 9.2e18, so the cast is defined and sums with
  // int-sized numbers still fit: 1e30 becomes 4e18, and -2.7 becomes -2.
  constexpr double kLimit = 4.0e18;
  if (std::isnan(value)) return 0;
  if (value >= kLimit) return static_cast<int64_t>(kLimit);
  if (value <= -kLimit) return -static_cast<int64_t>(kLimit);
  return static_cast<int64_t>(value);
}

}  // namespace

CSlider::CSlider(int x, int y, int orderKey, const CFilePath& scriptFile,
                 const CCommandValue& classCommand, bool tabValid, int tabIndex,
                 const std::string& notify, const CSliderRange& range, bool vertical, bool reverse)
    : CControl(x, y, orderKey, scriptFile, classCommand, tabValid, tabIndex),
      m_notify(notify),
      m_range(range),
      m_vertical(vertical),
      m_reverse(reverse) {}

CSlider::CSlider(const CSlider& other)
    : CControl(other),
      m_notify(other.m_notify),
      m_range(other.m_range),
      m_vertical(other.m_vertical),
      m_reverse(other.m_reverse) {}

CSlider::~CSlider() {
  if (IsStarted()) DropPresses();
}

CDecor* CSlider::Clone() const { return new CSlider(*this); }

int CSlider::GetKind() const { return kDecorSlider; }

void CSlider::Raise(const char* event) { ReceiveMessage(NamedMessage(event)); }

void CSlider::Notify(const char* event) {
  CCommandValue command(event);
  command.AddStringParam("name", GetName());
  command.AddIntParam("value", m_value);
  CVariant message;
  message.SetCommand(command);
  SendMessageTo(m_notify, message);
}

// ---- The value ----

int CSlider::Pitch() const { return m_range.pitch > 0 ? m_range.pitch : 1; }

int CSlider::Quantize(int64_t value) const {
  const int pitch = Pitch();
  // Multiples count from zero, not from min, and the clamp follows the rounding, so min and max
  // can be reached even when they are no multiples. With pitch 10 and range 5..95, 14 gives 10, 3
  // rounds to 0 and becomes 5, and 97 rounds to 100 and becomes 95.
  const int64_t q = static_cast<int64_t>(RoundToInt(static_cast<double>(value) / pitch)) * pitch;
  if (q < m_range.min) return m_range.min;
  if (q > m_range.max) return m_range.max;
  return static_cast<int>(q);
}

bool CSlider::PlaceHead() {
  CDecor* head = FindDescendant(kHeadName);
  if (head == nullptr) return false;
  const int64_t range = static_cast<int64_t>(m_range.max) - m_range.min;
  if (range <= 0) return false;
  // Position 0 stands for min and length for max: with -50..50 and length 200, value 0 lies at 50
  // * 200 / 100 = 100.
  const double along = static_cast<double>(static_cast<int64_t>(m_value) - m_range.min) *
                       m_range.length / static_cast<double>(range);
  double x = 0.0;
  double y = 0.0;
  head->GetPosition(x, y);
  if (m_vertical) {
    head->SetPosition(x, along);
  } else {
    head->SetPosition(along, y);
  }
  m_hoverPending = true;
  return true;
}

bool CSlider::SetValue(int value, bool force) {
  const int q = Quantize(value);
  if (!force && q == m_value) return false;
  // Stored even when the head cannot show it.
  m_value = q;
  // False can also mean that the value was stored but no head could show it; ChangeValue then
  // sends no "OnSlider_Changed".
  return PlaceHead();
}

void CSlider::ChangeValue(int value) {
  if (SetValue(value, false)) OnChanged();
}

void CSlider::StepBy(int64_t delta) {
  // Quantize clamps; the step itself must not wrap around the int range.
  const int64_t target = m_value + delta;
  // Cut to the int range before the cast: 2147483640 plus a pitch of 10 becomes 2147483647 instead
  // of wrapping, and Quantize then applies max.
  const int64_t clamped = target < INT32_MIN ? INT32_MIN : target > INT32_MAX ? INT32_MAX : target;
  ChangeValue(static_cast<int>(clamped));
}

void CSlider::Configure(const CSliderRange& range) {
  m_range = range;
  m_value = range.init;
  // Forced, since m_value may already equal the quantised init and the head would then stay where
  // the old range put it. No change event is sent.
  SetValue(range.init, true);
}

void CSlider::WheelStep(int notches) {
  const int64_t n = m_reverse ? -static_cast<int64_t>(notches) : notches;
  StepBy(-n * Pitch());
}

// ---- Life ----

void CSlider::Start() {
  m_headPressed = m_barPressed = m_headFocused = m_barFocused = m_inHoverTest = false;
  m_hoverPending = true;
  m_enabled = true;
  m_wheelRemainder = 0;
  m_value = m_range.init;
  CControl::Start();
  // Forced because m_value was just set to init; it comes before OnCreate so that the creation
  // event finds the value rounded and clamped.
  SetValue(m_value, true);
  OnCreate();
}

void CSlider::Stop() {
  OnStopped();
  DropPresses();
  CControl::Stop();
}

void CSlider::ReleaseActions() {
  if (IsStarted()) DropPresses();
  CControl::ReleaseActions();
}

void CSlider::Suspend() {
  DropPresses();
  CControl::Suspend();
}

void CSlider::Resume() {
  m_hoverPending = true;
  CControl::Resume();
}

void CSlider::ActivateGroup() {
  CControl::ActivateGroup();
  m_hoverPending = true;
}

void CSlider::TickContent(unsigned scaledMs) {
  if (TakeHoverRetest(*this, m_hoverPending)) HoverTest();
  CControl::TickContent(scaledMs);
}

// ---- Messages ----

void CSlider::ReceiveMessage(const CVariant& message) {
  const std::string name = MessageName(message);
  if (TakeLockMessage(*this, name)) return;
  if (name == "Enable") {
    Enable();
  } else if (name == "Disable") {
    Disable();
  } else if (name == "Dec" || name == "Down") {
    if (m_enabled) StepBy(-Pitch());
  } else if (name == "Inc" || name == "Up") {
    // The message names keep their direction whatever m_vertical and m_reverse say: "Up" adds a
    // pitch, while "PageUp" takes a page away.
    if (m_enabled) StepBy(Pitch());
  } else if (name == "PageUp") {
    if (m_enabled) StepBy(-static_cast<int64_t>(m_range.page));
  } else if (name == "PageDown") {
    if (m_enabled) StepBy(m_range.page);
  } else if (name == "SetHead") {
    int value = 0;
    // Works while disabled too and sends no change event. A message that is no command leaves
    // value at 0, which is then rounded and clamped.
    if (message.GetKind() == kKindCommand) message.GetCommand()->ReadParams({{"value", &value}});
    SetValue(value, false);
  } else {
    // Events come this way too, also while disabled.
    CControl::ReceiveMessage(message);
  }
}

void CSlider::Enable() {
  if (m_enabled) return;
  m_enabled = true;
  OnEnable();
  m_hoverPending = true;
}

void CSlider::Disable() {
  // Cleared without "OnSlider_BarUnFocus". HoverTest does nothing while disabled, so a pointer
  // still on the bar can raise "OnSlider_BarFocus" again after Enable.
  m_barFocused = false;
  if (!m_enabled) return;
  m_enabled = false;
  // Started directly, as the other events; held presses stay until their release.
  CControl::ReceiveMessage(NamedMessage("OnSlider_Disable"));
  OnDisabled();
}

// ---- The pointer ----

bool CSlider::TakesPointer() { return m_enabled && !IsInputLocked() && IsEffectivelyVisible(); }

void CSlider::PictureToLocal(double& x, double& y) {
  CTransform2D global;
  ComputeGlobalTransform(global);
  global.InverseMapPoint(x, y);
}

double CSlider::PointerAlongAxis() {
  int cursorX = 0;
  int cursorY = 0;
  if (CStageShell* shell = FindStageShell(*this)) shell->GetCursorStagePos(cursorX, cursorY);
  double x = cursorX;
  double y = cursorY;
  PictureToLocal(x, y);
  return m_vertical ? y : x;
}

bool CSlider::ValueAt(double along, int64_t& value) const {
  if (m_range.length <= 0) return false;
  const double range = static_cast<double>(static_cast<int64_t>(m_range.max) - m_range.min);
  // The inverse of PlaceHead, left unclamped for Quantize. With 0..100 and length 200, position 51
  // gives 25.5 and so 25; position 300 gives 150, which Quantize cuts to 100.
  value = TruncateToInt64(along * range / m_range.length + m_range.min);
  return true;
}

void CSlider::TakePointerValue(int64_t value) {
  const int q = Quantize(value);
  // A drag inside one step ends here, so the events come once per new value and not per mouse
  // move.
  if (q == m_value) return;
  m_value = q;
  // The result is ignored: unlike ChangeValue, a pointer change is announced even without a head.
  PlaceHead();
  m_hoverPending = true;
  OnChangedByControl();
  OnChanged();
}

void CSlider::DragHead() {
  double along = PointerAlongAxis();
  // The offset taken at the press keeps the grabbed spot under the pointer: a head at 50 grabbed
  // at 54 gives 4, so a pointer at 74 asks for 70. Moves during a bar press come here too, with no
  // offset and no snap.
  if (m_headPressed) along -= m_vertical ? m_grabY : m_grabX;
  int64_t value = 0;
  if (ValueAt(along, value)) TakePointerValue(value);
}

void CSlider::ClickBar() {
  int64_t value = 0;
  if (!ValueAt(PointerAlongAxis(), value)) return;
  if (m_range.snap != 0) {
    // Snap rounds first and pitch again in TakePointerValue, so the value stays on a snap multiple
    // only where the pitch allows it. In 0..100 with snap 25 and pitch 10, 37 goes to 25 and then,
    // 2.5 rounding up, to 30.
    value =
        static_cast<int64_t>(RoundToInt(static_cast<double>(value) / m_range.snap)) * m_range.snap;
  }
  TakePointerValue(value);
}

void CSlider::HoverTest() {
  if (IsGroupInactive() || !m_enabled || IsInputLocked() || m_inHoverTest) return;
  CStage* stage = GetStage();
  CStageShell* shell = ShellForPointerTest(*this);
  // While the mouse is captured, as in a drag, hover stays frozen; ending the press sets
  // m_hoverPending to catch up.
  if (stage == nullptr || shell == nullptr || shell->IsMouseCaptured()) return;
  m_inHoverTest = true;
  const std::string hover = stage->GetHoverPath();
  const std::string own = GetFullPath();
  const bool headHit = IsPathPrefix(own + "/" + kHeadName, hover);
  const bool barHit = IsPathPrefix(own + "/" + kBarName, hover);
  CFocusNavigator* navigator = GetNavigator();
  // Leaving is handled before entering, so a move from head to bar raises "OnSlider_HeadUnFocus"
  // before "OnSlider_BarFocus", and the navigator is not cleared after taking the new focus.
  if (!headHit && m_headFocused) {
    if (navigator != nullptr) navigator->ClearIfFocused(this);
    OnHeadUnFocus();
    m_headFocused = false;
  }
  if (!barHit && m_barFocused) {
    if (navigator != nullptr) navigator->ClearIfFocused(this);
    OnBarUnFocus();
    m_barFocused = false;
  }
  if (headHit && !m_headFocused) {
    if (navigator != nullptr) navigator->FocusControl(this);
    OnHeadFocus();
    m_headFocused = true;
  }
  if (barHit && !m_barFocused) {
    if (navigator != nullptr) navigator->FocusControl(this);
    OnBarFocus();
    m_barFocused = true;
  }
  m_inHoverTest = false;
}

int CSlider::PressTest(int message, int x, int y) {
  CExecutionContext* context = GetContext();
  if (context == nullptr || !context->IsButtonMessage(message)) return 0;
  // A second button during a press starts nothing, so at most one of the two press flags is set.
  if (!TakesPointer() || IsGroupInactive() || m_headPressed || m_barPressed) return 0;
  std::string hit;
  if (!HitPathAt(*this, x, y, hit)) return 0;
  const std::string own = GetFullPath();
  if (IsPathPrefix(own + "/" + kHeadName, hit)) {
    PressHead(x, y);
    return 1;
  }
  if (IsPathPrefix(own + "/" + kBarName, hit)) {
    PressBar();
    return 1;
  }
  return 0;
}

void CSlider::PressHead(int x, int y) {
  m_headPressed = true;
  if (CStageShell* shell = FindStageShell(*this)) shell->SetMouseCapture();
  double localX = x;
  double localY = y;
  PictureToLocal(localX, localY);
  double headX = 0.0;
  double headY = 0.0;
  if (CDecor* head = FindDescendant(kHeadName)) head->GetPosition(headX, headY);
  m_grabX = localX - headX;
  m_grabY = localY - headY;
  OnHeadDown();
  DragHead();
}

void CSlider::PressBar() {
  m_barPressed = true;
  if (CStageShell* shell = FindStageShell(*this)) shell->SetMouseCapture();
  OnBarDown();
  ClickBar();
}

void CSlider::EndHeadDrag() {
  m_headPressed = false;
  m_hoverPending = true;
  if (CStageShell* shell = FindStageShell(*this)) shell->ReleaseMouseCapture();
  // The capture is returned regardless, but a slider disabled, hidden or locked during the drag
  // sends no up event.
  if (TakesPointer()) OnHeadUp();
}

void CSlider::EndBarPress() {
  m_barPressed = false;
  m_hoverPending = true;
  if (CStageShell* shell = FindStageShell(*this)) shell->ReleaseMouseCapture();
  if (TakesPointer()) OnBarUp();
}

void CSlider::DropPresses() {
  // Without a held press the capture may belong to another decor and must not be released.
  if (!m_headPressed && !m_barPressed) return;
  m_headPressed = m_barPressed = false;
  if (CStageShell* shell = FindStageShell(*this)) shell->ReleaseMouseCapture();
}

int CSlider::OnWindowMessage(platform::WindowHandle window, uint32_t message,
                             platform::WPARAM wParam, platform::LPARAM lParam) {
  const auto point = static_cast<platform::WPARAM>(lParam);
  switch (message) {
    case platform::WM_LBUTTONDOWN:
    case platform::WM_RBUTTONDOWN:
    case platform::WM_MBUTTONDOWN:
      return PressTest(static_cast<int>(message), platform::SignedLoWord(point),
                       platform::SignedHiWord(point));
    case platform::WM_ACTIVATE:
    // A change of activation ends a press as a release does, since the button may come up over
    // another window.
    case platform::WM_ACTIVATEAPP: m_hoverPending = true; [[fallthrough]];
    case platform::WM_LBUTTONUP:
    case platform::WM_RBUTTONUP:
    case platform::WM_MBUTTONUP:
      if (m_headPressed) {
        EndHeadDrag();
      } else if (m_barPressed) {
        EndBarPress();
      }
      break;
    case platform::WM_MOUSEMOVE:
      if (m_headPressed || m_barPressed) {
        DragHead();
      } else if (IsEffectivelyVisible()) {
        HoverTest();
      }
      break;
    case platform::WM_MOUSEWHEEL:
      if (TakesPointer() && !IsGroupInactive() && (m_headFocused || m_barFocused)) {
        WheelStep(WheelDeltaToNotches(platform::SignedHiWord(wParam), m_wheelRemainder));
        return 1;
      }
      break;
    default: break;
  }
  return CControl::OnWindowMessage(window, message, wParam, lParam);
}

// ---- Keys ----

bool CSlider::CanFocus() { return CControl::CanFocus() && m_enabled; }

void CSlider::SetFocus() {
  // Hover and keyboard focus share m_headFocused, so focus arriving while the head is hovered
  // raises no second event, and the wheel also works with keyboard focus alone.
  if (m_headFocused) return;
  m_headFocused = true;
  OnHeadFocus();
}

void CSlider::KillFocus() {
  if (!m_headFocused) return;
  m_headFocused = false;
  OnHeadUnFocus();
}

int CSlider::OnKeyDown(CFocusNavigator& navigator, int virtualKey) {
  // Neighbours come first: an arrow that moves the focus does not step the value.
  if (FocusNeighbour(navigator, virtualKey)) return 1;
  if (!CanFocus()) return 0;
  const int64_t page = m_range.page;
  const int64_t pitch = Pitch();
  switch (virtualKey) {
    // Reverse swaps the page keys but not the arrows below: with page 10, VK_PRIOR steps by -10,
    // or by +10 when reversed.
    case platform::VK_PRIOR: StepBy(m_reverse ? page : -page); return 1;
    case platform::VK_NEXT: StepBy(m_reverse ? -page : page); return 1;
    default: break;
  }
  const int decKey = m_vertical ? platform::VK_UP : platform::VK_LEFT;
  const int incKey = m_vertical ? platform::VK_DOWN : platform::VK_RIGHT;
  if (virtualKey == decKey) {
    StepBy(-pitch);
    return 1;
  }
  if (virtualKey == incKey) {
    StepBy(pitch);
    return 1;
  }
  CExecutionContext* context = GetContext();
  return context != nullptr && context->IsButtonKey(virtualKey) ? 1 : 0;
}

// ---- Events ----

void CSlider::OnCreate() { Raise("OnSlider_Create"); }
void CSlider::OnEnable() { Raise("OnSlider_Enable"); }
void CSlider::OnBarFocus() { Raise("OnSlider_BarFocus"); }
void CSlider::OnBarUnFocus() { Raise("OnSlider_BarUnFocus"); }
void CSlider::OnBarDown() { Raise("OnSlider_BarDown"); }
void CSlider::OnBarUp() { Raise("OnSlider_BarUp"); }
void CSlider::OnHeadFocus() { Raise("OnSlider_HeadFocus"); }
void CSlider::OnHeadUnFocus() { Raise("OnSlider_HeadUnFocus"); }
void CSlider::OnHeadDown() { Raise("OnSlider_HeadDown"); }
void CSlider::OnHeadUp() { Raise("OnSlider_HeadUp"); }
// Notify reads m_value when called, so the new value must be stored first.
void CSlider::OnChanged() { Notify("OnSlider_Changed"); }
void CSlider::OnChangedByControl() { Notify("OnSlider_ChangedByControl"); }
