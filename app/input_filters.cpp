/*
 * Turns raw window messages into key-hold and pointer-idle state, and converts points between
 * screen, picture and client area. Both listeners get their messages from the list they were
 * started on; an answer of 1 ends a message there, 0 lets it go on. The key filter remembers one
 * hold across messages, while the pointer tracker combines messages, which clear its idle time,
 * with a per-frame Tick, which adds to it. Losing the focus resets both.
 */
#include "app/input_filters.h"

#include "app/main_window.h"
#include "app/system_config.h"
#include "platform/message_queue.h"
#include "platform/platform.h"

namespace {

// WM_ACTIVATE that leaves the window inactive or minimised.
bool IsDeactivation(platform::WPARAM wParam) {
  const uint16_t state = platform::LoWord(wParam);
  // A window activated while minimised has a non-zero high word and counts as leaving: 0x00010001
  // has state 1 and still answers true.
  return platform::HiWord(wParam) != 0 ||
         (state != platform::WA_ACTIVE && state != platform::WA_CLICKACTIVE);
}

}  // namespace

void CKeyFilter::Release(platform::WindowHandle window, platform::WPARAM key) {
  // Cleared before the send, which returns only after the listeners ran: a deactivation raised
  // inside it finds no hold and sends no second release.
  m_held = false;
  platform::SendMessage(window, platform::WM_KEY_RELEASED, key, 0);
}

int CKeyFilter::Press(platform::WindowHandle window, platform::WPARAM key) {
  if (m_held)
    return static_cast<int>(platform::SendMessage(window, platform::WM_KEY_REPEATED, key, 0));
  m_held = true;
  // A repeat leaves this value alone, so it names the key that began the hold; deactivation needs
  // it because its wParam carries no key.
  m_heldKey = static_cast<uint32_t>(key);
  return static_cast<int>(platform::SendMessage(window, platform::WM_KEY_PRESSED, key, 0));
}

int CKeyFilter::OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                          platform::LPARAM) {
  switch (message) {
    case platform::WM_KEYDOWN: Press(window, wParam); return 1;
    case platform::WM_KEYUP:
      // Any key's release ends the hold.
      if (m_held) Release(window, wParam);
      return 1;
    case platform::WM_SYSKEYDOWN:
      // F10 is a key like any other; other keys with Alt belong to the window's menu.
      if (wParam != static_cast<platform::WPARAM>(platform::VK_F10)) return 0;
      // Unlike WM_KEYDOWN, the answer to the sent message decides here whether F10 goes further: 0
      // passes it on.
      return Press(window, wParam) != 0 ? 1 : 0;
    case platform::WM_SYSKEYUP:
      // A key pressed alone but let go while Alt is down arrives here, so any key ends the hold,
      // not just F10.
      if (m_held) Release(window, wParam);
      return 0;
    case platform::WM_ACTIVATE:
      // The key-up would go to another window, so the hold ends here; m_held keeps a following
      // WM_ACTIVATEAPP from releasing again.
      if (m_held && IsDeactivation(wParam)) Release(window, m_heldKey);
      return 0;
    case platform::WM_ACTIVATEAPP:
      if (m_held && wParam == 0) Release(window, m_heldKey);
      return 0;
    default: return 0;
  }
}

void CMouseStateTracker::Start(platform::CMessageListenerList& list) {
  m_idleTime = 0;
  m_hidden = false;
  list.AddListener(this, 0);
}

void CMouseStateTracker::ShowCursor(bool show) {
  if (m_window != nullptr) m_window->ShowCursor(show);
}

void CMouseStateTracker::ResetIdle() {
  if (m_hidden) {
    ShowCursor(true);
    m_hidden = false;
  }
  m_idleTime = 0;
}

void CMouseStateTracker::Tick(uint32_t elapsedMs) {
  if (!SystemConfig().IsHideCursor() || m_hidden) {
    m_idleTime = 0;
    return;
  }
  platform::IWindowService& windows = platform::Windows();
  int x = 0;
  int y = 0;
  platform::WindowRect rect;
  // Off the window's outer rectangle the count pauses at its value instead of restarting.
  if (m_window == nullptr || !platform::ReadPointer(x, y) ||
      !windows.GetWindowRect(m_window->GetHandle(), rect) || !rect.Contains(x, y)) {
    return;
  }
  m_idleTime += elapsedMs;
  // With 16 ms frames the count is 2992 after 187 calls and 3008 on the 188th, which hides the
  // pointer.
  if (m_idleTime >= kHideAfterMs) {
    ShowCursor(false);
    m_hidden = true;
  }
}

int CMouseStateTracker::OnMessage(platform::WindowHandle, uint32_t message, platform::WPARAM wParam,
                                  platform::LPARAM) {
  switch (message) {
    case platform::WM_ACTIVATE:
    case platform::WM_ACTIVATEAPP: {
      const bool leaving = message == platform::WM_ACTIVATE ? IsDeactivation(wParam) : wParam == 0;
      if (leaving) {
        // Asked for even when this tracker hid nothing, since other code can hide the pointer
        // through the same window; the window ignores the call if it is already shown.
        ShowCursor(true);
      }
      ResetIdle();
      return 0;
    }
    case platform::WM_NCACTIVATE:
    case platform::WM_NCMOUSEMOVE:
    case platform::WM_MOUSEMOVE:
    case platform::WM_MOUSEWHEEL:
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONUP:
    case platform::WM_LBUTTONDBLCLK:
    case platform::WM_RBUTTONDOWN:
    case platform::WM_RBUTTONUP:
    case platform::WM_RBUTTONDBLCLK:
    case platform::WM_MBUTTONDOWN:
    case platform::WM_MBUTTONUP:
    case platform::WM_MBUTTONDBLCLK:
    case platform::WM_NCLBUTTONDOWN:
    case platform::WM_NCLBUTTONUP:
    case platform::WM_NCLBUTTONDBLCLK:
    case platform::WM_NCRBUTTONDOWN:
    case platform::WM_NCRBUTTONUP:
    case platform::WM_NCRBUTTONDBLCLK:
    case platform::WM_NCMBUTTONDOWN:
    case platform::WM_NCMBUTTONUP:
    case platform::WM_NCMBUTTONDBLCLK: ResetIdle(); return 0;
    default: return 0;
  }
}

void ScreenToPicture(const CMainWindow* window, int& x, int& y) {
  if (!IsFullScreen() && window != nullptr) {
    int originX = 0;
    int originY = 0;
    platform::Windows().GetClientOrigin(window->GetHandle(), originX, originY);
    x -= originX;
    y -= originY;
  }
  double sx = 1.0;
  double sy = 1.0;
  if (window != nullptr) window->GetWindowScale(sx, sy);
  if (sx == 0.0 || sy == 0.0) {
    x = y = 0;
    return;
  }
  // The cast drops the fraction: at a client width of 1000 the scale is 1.25, and 501 / 1.25 =
  // 400.8 becomes 400.
  x = static_cast<int>(x / sx);
  y = static_cast<int>(y / sy);
}

void PictureToClient(const CMainWindow* window, double& x, double& y) {
  double sx = 1.0;
  double sy = 1.0;
  if (window != nullptr) window->GetWindowScale(sx, sy);
  x *= sx;
  y *= sy;
}

void GetCursorStagePos(const CMainWindow* window, int out[2]) {
  int x = 0;
  int y = 0;
  platform::ReadPointer(x, y);
  ScreenToPicture(window, x, y);
  out[0] = x;
  out[1] = y;
}

bool IsVirtualKeyDown(int virtualKey) { return platform::Windows().IsKeyDown(virtualKey); }
