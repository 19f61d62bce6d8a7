#pragma once
// Three small pieces between the window and the scripts: the key filter that turns key
// messages into clean press, repeat and release messages (0x800A, 0x800B, 0x800C), the
// mouse-state tracker that hides an idle pointer, and the pointer and key queries in picture
// coordinates.

#include <cstdint>

#include "platform/message_listener.h"

class CMainWindow;

// One held key at a time. The private messages are sent to the window that received the key
// message, so they travel the whole chain before the send returns. WM_KEYDOWN and WM_KEYUP
// stop here: listeners behind the filter see only the private messages.
class CKeyFilter : public platform::CMessageListener {
 public:
  void Start(platform::CMessageListenerList& list) { list.AddListener(this, 0); }
  void Stop(platform::CMessageListenerList& list) { list.RemoveListener(this); }
  int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                platform::LPARAM lParam) override;

 private:
  // Ends the hold with a release of the key (sent to the window).
  void Release(platform::WindowHandle window, platform::WPARAM key);
  // The press of a key: a new hold, or a repeat while another is held. The send's answer.
  int Press(platform::WindowHandle window, platform::WPARAM key);

  bool m_held = false;
  uint32_t m_heldKey = 0;
};

// Hides the pointer after 3000 ms of stillness over the main window while IsHideCursor is on,
// and shows it again at any mouse activity or when the window loses the focus.
class CMouseStateTracker : public platform::CMessageListener {
 public:
  static constexpr uint32_t kHideAfterMs = 3000;

  // The window whose pointer it hides (null: none; it then only keeps the state).
  explicit CMouseStateTracker(CMainWindow* window) : m_window(window) {}

  void Start(platform::CMessageListenerList& list);
  void Stop(platform::CMessageListenerList& list) { list.RemoveListener(this); }
  // Advances the idle time by a frame's milliseconds.
  void Tick(uint32_t elapsedMs);
  void ResetIdle();
  // Always 0: every listener behind still sees the message.
  int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                platform::LPARAM lParam) override;

  bool IsCursorHidden() const { return m_hidden; }
  uint32_t GetIdleTime() const { return m_idleTime; }

 private:
  // Shows or hides the window's pointer.
  void ShowCursor(bool show);

  CMainWindow* m_window;
  uint32_t m_idleTime = 0;
  bool m_hidden = false;
};

// The pointer in picture coordinates (not clipped: outside the client area it is negative or
// beyond 799 x 599); (0, 0) while the window has no size.
void GetCursorStagePos(const CMainWindow* window, int out[2]);
// A point on the screen in picture coordinates, as GetCursorStagePos maps the pointer.
void ScreenToPicture(const CMainWindow* window, int& x, int& y);
// A point of the picture in the client area, the reverse of the pointer's rescaling (not
// rounded).
void PictureToClient(const CMainWindow* window, double& x, double& y);
// The key or button (virtual-key code) is down as of the message being handled, as it stood when
// that message was made; between messages, as the last one taken left it.
bool IsVirtualKeyDown(int virtualKey);
