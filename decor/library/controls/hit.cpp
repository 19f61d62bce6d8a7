/*
 * Raises focus events for a rectangular or elliptic area as the pointer enters and leaves it.
 * Pointer moves test at once, while resuming, activation and transform changes set m_hoverPending,
 * which the next tick takes up. The test compares the cursor with the area's own shape, not with
 * the stage's hover path. Its events pass through ReceiveMessage, where a locked or disabled area
 * drops them.
 */
#include "decor/library/controls/hit.h"

#include <cmath>

#include "decor/core/stage_services.h"
#include "decor/library/controls/control.h"
#include "foundation/curves.h"
#include "script/values/variant.h"

CHit::CHit(int x, int y, int orderKey, int width, int height, const CFilePath& scriptFile,
           const CCommandValue& classCommand, bool hold)
    : CObject(x, y, orderKey, scriptFile, classCommand),
      m_width(width),
      m_height(height),
      m_hold(hold) {}

CHit::CHit(const CHit& other)
    : CObject(other),
      m_width(other.m_width),
      m_height(other.m_height),
      m_enabled(other.m_enabled),
      m_focused(other.m_focused),
      m_hold(other.m_hold) {}

CDecor* CHit::Clone() const { return new CHit(*this); }

int CHit::GetKind() const { return kDecorHit; }

void CHit::GetSize(int& width, int& height) {
  width = m_width;
  height = m_height;
}

void CHit::GetDrawBounds(CIntRect& out) { out = CIntRect(0, 0, m_width, m_height); }

void CHit::Start() {
  m_enabled = true;
  m_focused = m_hoverPending = m_inHoverTest = false;
  CObject::Start();
}

void CHit::Suspend() {
  // Comes before the base suspends, so the script hears of the lost focus while the area still
  // runs.
  UnFocus();
  CObject::Suspend();
}

void CHit::Resume() {
  m_hoverPending = true;
  CObject::Resume();
}

void CHit::PropagateTransform(const CTransform2D& transform) {
  CObject::PropagateTransform(transform);
  // The area may have moved under a resting pointer, which sends no mouse message.
  if (NeedsRedraw()) m_hoverPending = true;
}

void CHit::Raise(const char* event) { ReceiveMessage(NamedMessage(event)); }

void CHit::ReceiveMessage(const CVariant& message) {
  const std::string name = MessageName(message);
  // Comes first, so while the input is locked even "Enable" and "Disable" have no effect.
  if (TakeLockMessage(*this, name)) return;
  if (name == "Enable") {
    if (m_enabled) return;
    // Must precede the event, which the m_enabled test below would otherwise drop.
    m_enabled = true;
    Raise("OnHit_Enable");
  } else if (name == "Disable") {
    if (!m_enabled) return;
    m_enabled = false;
    // Started directly: a disabled area passes no events on.
    CObject::ReceiveMessage(NamedMessage("OnHit_Disable"));
  } else if (name == "HoverTest") {
    HoverTest();
  } else if (m_enabled) {
    CObject::ReceiveMessage(message);
  }
}

void CHit::Focus() {
  if (m_focused) return;
  m_focused = true;
  Raise("OnHit_Focus");
}

void CHit::UnFocus() {
  if (!m_focused) return;
  m_focused = false;
  Raise("OnHit_UnFocus");
}

bool CHit::IsTestable() {
  if (!IsShownInTree()) return false;
  CTransform2D global;
  ComputeGlobalTransform(global);
  // Leaves transparency out of the question, so a faded area is still tested. ContainsCursor then
  // finds no point in it, and the area loses its focus instead of keeping it.
  global.alpha = 1.0;
  return global.IsVisible();
}

void CHit::HoverTest() {
  if (!m_enabled || IsInputLocked() || m_inHoverTest || GetClassCommand().GetName().empty()) return;
  if (!IsTestable() || ShellForPointerTest(*this) == nullptr) return;
  // Focus and UnFocus run script handlers, which may send "HoverTest" again.
  m_inHoverTest = true;
  if (ContainsCursor()) {
    Focus();
  } else {
    UnFocus();
  }
  m_inHoverTest = false;
}

bool CHit::ContainsLocal(double x, double y, int hitMode) const {
  const CIntRect area(0, 0, m_width, m_height);
  // Rounds down, not toward zero: -0.5 becomes -1 and lies outside, where a cast would give 0,
  // inside the area.
  const double px = std::floor(x);
  const double py = std::floor(y);
  switch (hitMode) {
    case kHitRect:
    case kHitDetail: return PointInRectF(area, px, py);
    case kHitEllipse: return PointInEllipseF(area, px, py);
    default: return false;
  }
}

bool CHit::ContainsCursor() {
  // m_hold is not asked, so an area that takes no hits still follows the pointer.
  if (GetHitMode() == kHitNone || !IsShown()) return false;
  CStageShell* shell = FindStageShell(*this);
  if (shell == nullptr) return false;
  int cursorX = 0;
  int cursorY = 0;
  shell->GetCursorStagePos(cursorX, cursorY);
  CTransform2D content;
  ComputeGlobalContentTransform(content);
  // A transparent or collapsed area holds no point.
  if (!content.IsVisible()) return false;
  double x = cursorX;
  double y = cursorY;
  content.InverseMapPoint(x, y);
  return ContainsLocal(x, y, GetHitMode());
}

bool CHit::HitTestSelf(double x, double y, const CTransform2D& transform, bool force) {
  // A forced test skips both conditions and uses the whole rectangle, even for an ellipse.
  if (!force && (!m_hold || GetHitMode() == kHitNone)) return false;
  if (!IsShown()) return false;
  const CTransform2D content = ContentTransform(transform);
  if (!content.IsVisible()) return false;
  content.InverseMapPoint(x, y);
  return ContainsLocal(x, y, force ? kHitRect : GetHitMode());
}

void CHit::TickContent(unsigned scaledMs) {
  // Several causes since the last tick share one flag and lead to a single test.
  if (TakeHoverRetest(*this, m_hoverPending)) HoverTest();
  CObject::TickContent(scaledMs);
}

int CHit::OnWindowMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                          platform::LPARAM lParam) {
  if (message == platform::WM_ACTIVATE || message == platform::WM_ACTIVATEAPP) {
    // Only marks the test as due, leaving it to a tick after the activation message has been
    // handled.
    m_hoverPending = true;
  } else if (message == platform::WM_MOUSEMOVE) {
    HoverTest();
  }
  return CObject::OnWindowMessage(window, message, wParam, lParam);
}
