#pragma once
// What a backend reports of the player and the window manager, and the one translation of those
// reports into the window messages the engine's listeners expect. Both backends feed it: SDL2
// from its event queue, the headless backend from what a test injects.

#include <array>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform {

enum class InputEventKind {
  FocusGained,
  FocusLost,
  Minimised,
  Restored,  // x, y: the client size
  Maximised,
  Moved,    // x, y: the client origin on the screen
  Resized,  // x, y: the client size
  Exposed,
  CloseRequested,  // the frame's close button
  Terminate,       // the session ends or the program was asked to stop
  KeyDown,
  KeyUp,
  PointerMove,  // x, y: client coordinates; above the client area is the menu strip
  ButtonDown,
  ButtonUp,
  Wheel,
  TextInput,    // text: finished text (UTF-8) the player typed or the input method composed
  TextEditing,  // text: the composition so far (UTF-8); empty when it was cancelled or taken
};

enum class MouseButton { Left, Right, Middle };

struct InputEvent {
  InputEventKind kind = InputEventKind::PointerMove;
  int x = 0;
  int y = 0;
  int virtualKey = 0;  // key events
  int scanCode = 0;
  bool repeat = false;  // a key held down repeating
  MouseButton button = MouseButton::Left;
  int wheelSteps = 0;  // notches; positive away from the player
  std::string text{};  // text events
};

// Turns batches of events into posted messages and keeps the key and button state they imply.
// Each key and client or frame button message carries its change of that state through the
// queue (PostKeyMessage): IsKeyDown answers as of the message being handled, so a key pressed and
// released within one batch is seen down while its own messages are handled and up after them.
//
// Keys held with Alt (without Ctrl), Alt itself and F10 become WM_SYSKEYDOWN / WM_SYSKEYUP,
// every other key WM_KEYDOWN / WM_KEYUP. Focus gained becomes WM_ACTIVATEAPP (1) then
// WM_ACTIVATE with WA_CLICKACTIVE when a button press follows in the same batch (the click that
// raised the window), else WA_ACTIVE. A pointer over the menu strip produces the non-client
// mouse messages. The wheel moves in steps of WHEEL_DELTA.
//
// Text as the input method delivers it: Return, Backspace, Tab and Escape pressed without Alt
// also give WM_CHAR 13, 8, 9, 27. Finished text is converted to CP932 (characters CP932 lacks
// are left out); printable ASCII becomes one WM_CHAR per byte, any other text one
// WM_IME_COMPOSITION carrying the whole result (PostCompositionResult). The first non-empty
// composition after none gives WM_IME_STARTCOMPOSITION; every composition, and its end (empty,
// also when finished text arrives), goes to the input method's ShowComposition.
class CEventTranslator {
 public:
  void Translate(WindowHandle window, const std::vector<InputEvent>& events);
  // The key or button is down as of the message being handled (IsKeyDownAsTaken).
  bool IsKeyDown(int virtualKey) const;
  // The key or button is down as the events translated so far left it, ahead of the messages
  // still queued.
  bool IsKeyDownByEvents(int virtualKey) const;
  // The key or button is up, without a message: its release went to a modal loop (a menu, a
  // dialog), which took its press's place.
  void NoteReleased(int virtualKey) { NoteKey(virtualKey, false); }
  // The key or button stands down or up as a message posted by someone else left it: from the
  // next event on, and for IsKeyDown once the messages queued before have been taken.
  void NoteKey(int virtualKey, bool down);
  // Everything up (a backend being installed anew).
  void Reset() {
    m_down.fill(false);
    m_systemDown.fill(false);
    m_composing = false;
  }

 private:
  void TranslateKey(WindowHandle window, const InputEvent& event);
  void TranslatePointer(WindowHandle window, const InputEvent& event);
  void TranslateText(WindowHandle window, const InputEvent& event);
  WPARAM MouseFlags() const;

  std::array<bool, kVirtualKeyCount> m_down{};
  // The keys that went down as system keys (with Alt, or F10): each comes up as one too, whether
  // Alt is still held or was released first (Alt+Enter released Alt first).
  std::array<bool, kVirtualKeyCount> m_systemDown{};
  bool m_composing = false;
};

// The key or button a key message or a client-area button message presses (down) or releases,
// as the translator posts them; false for any other message.
bool KeyOfMessage(uint32_t message, WPARAM wParam, int& virtualKey, bool& down);

}  // namespace platform
