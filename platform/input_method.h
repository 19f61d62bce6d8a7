#pragma once
// The input method (the text-composition window of Japanese input) of a window: detached while
// the game has the keyboard, attached again while an edit box takes text.
//
// A finished composition reaches the window as WM_IME_COMPOSITION with GCS_RESULTSTR in lParam
// and, in wParam, the key under which its result (CP932 bytes) waits to be read with
// IInputMethodService::GetResultString while the message is handled.

#include <cstdint>
#include <string>

#include "platform/window.h"
#include "platform/window_messages.h"

namespace platform {

// An input-method context detached from a window; 0 means none.
using InputMethodContext = uintptr_t;

class IInputMethodService {
 public:
  virtual ~IInputMethodService() = default;
  // Detaches the window's context and returns it (0 when the window had none).
  virtual InputMethodContext Detach(WindowHandle window) = 0;
  // Attaches a context returned by Detach to the window again.
  virtual void Attach(WindowHandle window, InputMethodContext context) = 0;
  // Places the composition window at a point of the window's client area.
  virtual void SetCompositionWindow(WindowHandle window, int x, int y) {}
  // The result the WM_IME_COMPOSITION with this wParam announced; empty when it is not known
  // (any more).
  virtual std::string GetResultString(WindowHandle window, WPARAM key);
};

// Keeps the result under a new key and posts the WM_IME_COMPOSITION that announces it. The
// most recent results are kept (kKeptCompositionResults), which covers every message still
// queued. False when the window is not alive.
inline constexpr int kKeptCompositionResults = 64;
bool PostCompositionResult(WindowHandle window, const std::string& result);

}  // namespace platform
