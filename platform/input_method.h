#pragma once
// The input method (the text-composition window of Japanese input) of a window: detached while
// the game has the keyboard, attached again while an edit box takes text.
//
// A finished composition reaches the window as WM_IME_COMPOSITION with GCS_RESULTSTR in lParam
// and, in wParam, the key under which its result (CP932 bytes) waits to be read with
// IInputMethodService::GetResultString while the message is handled.
//
// The composition window shows the text being composed: the engine gives it a font and a point
// of the client area; the backend places it (and tells the input method where the composed
// line stands, in the window's own pixels) and shows the composition there.

#include <cstdint>
#include <string>

#include "platform/client_placement.h"
#include "platform/window.h"
#include "platform/window_messages.h"

namespace platform {

// An input-method context detached from a window; 0 means none.
using InputMethodContext = uintptr_t;

// The character set of Japanese text (a logical font's lfCharSet).
inline constexpr int SHIFTJIS_CHARSET = 128;

// The font of the composition window: a logical font's face, height and character set.
struct CompositionFont {
  std::string face;  // Shift-JIS face name
  int height = 0;    // pixels of the client area
  int charSet = 0;
  friend bool operator==(const CompositionFont&, const CompositionFont&) = default;
};

class IInputMethodService {
 public:
  virtual ~IInputMethodService() = default;
  // Detaches the window's context and returns it (0 when the window had none).
  virtual InputMethodContext Detach(WindowHandle window) = 0;
  // Attaches a context returned by Detach to the window again.
  virtual void Attach(WindowHandle window, InputMethodContext context) = 0;
  // Places the composition window's top-left corner at a point of the window's client area.
  virtual void SetCompositionWindow(WindowHandle window, int x, int y) {}
  // The font the composition window shows its text in.
  virtual void SetCompositionFont(WindowHandle window, const CompositionFont& font) {}
  // The composition so far (UTF-8) while the player composes; empty once it was taken or
  // cancelled.
  virtual void ShowComposition(WindowHandle window, const std::string& text) {}
  // The result the WM_IME_COMPOSITION with this wParam announced; empty when it is not known
  // (any more).
  virtual std::string GetResultString(WindowHandle window, WPARAM key);
};

// The composed line as the input method is told of it, in the window's own pixels: one client
// pixel wide at the composition window's point, the font's height tall (at least one pixel).
WindowRect CompositionTextRect(const ClientPlacement& placement, int x, int y, int fontHeight);

// Keeps the result under a new key and posts the WM_IME_COMPOSITION that announces it. The
// most recent results are kept (kKeptCompositionResults), which covers every message still
// queued. False when the window is not alive.
inline constexpr int kKeptCompositionResults = 64;
bool PostCompositionResult(WindowHandle window, const std::string& result);

}  // namespace platform
