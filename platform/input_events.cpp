/*
 * Turns batches of input events into the Windows messages a window procedure expects. Translate
 * walks a batch in order and posts window events directly, while keys, text and the pointer go
 * through their own helpers. These share m_down, the keys and buttons held according to the
 * events, from which mouse flags and Alt handling are derived, so events must arrive in the order
 * they happened. Key and button messages are posted together with the key and its new state.
 * KeyOfMessage goes the other way and reads the key back out of a message.
 */
#include "platform/input_events.h"

#include <algorithm>

#include "platform/input_method.h"
#include "platform/message_queue.h"
#include "platform/platform.h"
#include "platform/sjis_conversion.h"

namespace platform {
namespace {

struct ButtonMessages {
  int virtualKey;
  uint32_t clientDown, clientUp, frameDown, frameUp;
};

// TranslatePointer indexes this table with the event's button value, so the rows must stay in the
// order of that enumeration.
constexpr ButtonMessages kButtons[] = {
    {VK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_NCLBUTTONDOWN, WM_NCLBUTTONUP},
    {VK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_NCRBUTTONDOWN, WM_NCRBUTTONUP},
    {VK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_NCMBUTTONDOWN, WM_NCMBUTTONUP},
};

// The key message's lParam: repeat count 1, scan code in bits 16-23, bit 29 with Alt, bit 30
// when the key was already down, bit 31 on release.
LPARAM KeyLParam(int scanCode, bool alt, bool wasDown, bool release) {
  uint32_t bits = 1u | ((static_cast<uint32_t>(scanCode) & 0xFF) << 16);
  if (alt) bits |= 1u << 29;
  if (wasDown) bits |= 1u << 30;
  if (release) bits |= 1u << 31;
  // Going through int32_t makes bit 31 the sign, so a release is negative even where LPARAM is
  // wider. Scan code 0x1C gives 0x001C0001 on a first press and 0xC01C0001 on release without Alt.
  return static_cast<LPARAM>(static_cast<int32_t>(bits));
}

LPARAM ScreenPoint(WindowHandle window, int x, int y) {
  int originX = 0;
  int originY = 0;
  Windows().GetClientOrigin(window, originX, originY);
  return MakeLParam(x + originX, y + originY);
}

// The keys whose press also types a control character, as the character.
constexpr int kCharacterKeys[] = {VK_RETURN, VK_BACK, VK_TAB, VK_ESCAPE};

// Shift-JIS lead bytes fail this test whether char is signed or not: they are either negative or
// above 0x7E.
bool IsPrintableAscii(char c) { return c >= 0x20 && c <= 0x7E; }

// A press of the same batch after the focus arrived, before the focus left again.
bool ClickFollows(const std::vector<InputEvent>& events, size_t from) {
  for (size_t i = from + 1; i < events.size(); ++i) {
    if (events[i].kind == InputEventKind::ButtonDown) return true;
    if (events[i].kind == InputEventKind::FocusLost) return false;
  }
  return false;
}

}  // namespace

bool CEventTranslator::IsKeyDown(int virtualKey) const { return IsKeyDownAsTaken(virtualKey); }

// Reads m_down, which changes as soon as an event is translated, before its message has been
// handled. IsKeyDown asks IsKeyDownAsTaken instead.
bool CEventTranslator::IsKeyDownByEvents(int virtualKey) const {
  return virtualKey >= 0 && virtualKey < kVirtualKeyCount && m_down[virtualKey];
}

void CEventTranslator::NoteKey(int virtualKey, bool down) {
  if (virtualKey <= 0 || virtualKey >= kVirtualKeyCount) return;
  m_down[virtualKey] = down;
  // A release noted here also ends the key's system state, so a later release is not reported as
  // WM_SYSKEYUP because of an old press.
  if (!down) m_systemDown[virtualKey] = false;
  PostKeyMessage(nullptr, 0, 0, 0, virtualKey, down);
}

WPARAM CEventTranslator::MouseFlags() const {
  WPARAM flags = 0;
  if (m_down[VK_LBUTTON]) flags |= MK_LBUTTON;
  if (m_down[VK_RBUTTON]) flags |= MK_RBUTTON;
  if (m_down[VK_MBUTTON]) flags |= MK_MBUTTON;
  if (m_down[VK_SHIFT]) flags |= MK_SHIFT;
  if (m_down[VK_CONTROL]) flags |= MK_CONTROL;
  return flags;
}

void CEventTranslator::TranslateKey(WindowHandle window, const InputEvent& event) {
  const int key = event.virtualKey;
  if (key <= 0 || key >= kVirtualKeyCount) return;
  const bool down = event.kind == InputEventKind::KeyDown;
  // Read before m_down is updated below; afterwards a first press could not be told from a repeat.
  const bool wasDown = m_down[key];
  const bool alt = m_down[VK_MENU] || key == VK_MENU;
  const bool control = m_down[VK_CONTROL] || key == VK_CONTROL;
  // Alt makes a key a system key unless Control is held too, and F10 is one by itself. The last
  // term pairs releases with presses: after Alt down, F4 down, Alt up, the release of F4 is still
  // WM_SYSKEYUP.
  const bool system = (alt && !control) || key == VK_F10 || (!down && m_systemDown[key]);
  m_down[key] = down;
  m_systemDown[key] = down && system;
  uint32_t message =
      down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  const LPARAM lParam =
      KeyLParam(event.scanCode, alt, down ? (wasDown || event.repeat) : true, !down);
  PostKeyMessage(window, message, static_cast<WPARAM>(key), lParam, key, down);
  // Only WM_KEYDOWN types a character, so Alt+Return does not. The key code serves as the
  // character because the two agree for these keys, for example 13 for Return and 8 for Backspace.
  if (message == WM_KEYDOWN && std::find(std::begin(kCharacterKeys), std::end(kCharacterKeys),
                                         key) != std::end(kCharacterKeys)) {
    PostMessage(window, WM_CHAR, static_cast<WPARAM>(key), lParam);
  }
}

void CEventTranslator::TranslateText(WindowHandle window, const InputEvent& event) {
  if (event.kind == InputEventKind::TextEditing) {
    // The start message is posted only when a composition begins; later edits just replace the
    // shown text.
    if (!event.text.empty() && !m_composing) PostMessage(window, WM_IME_STARTCOMPOSITION, 0, 0);
    // Shown from the next frame on, once the start message has placed the composition window.
    if (!event.text.empty() || m_composing) InputMethods().ShowComposition(window, event.text);
    m_composing = !event.text.empty();
    return;
  }
  // Committed text ends the composition. This comes before the conversion, so it also happens when
  // no character survives in Shift-JIS.
  if (m_composing) InputMethods().ShowComposition(window, std::string());
  m_composing = false;
  const std::string text = ShiftJisFromUtf8Dropping(event.text);
  if (text.empty()) return;
  // Plain ASCII is posted as one WM_CHAR per character. One other byte sends the whole text as a
  // composition result, which keeps double-byte characters together.
  if (std::all_of(text.begin(), text.end(), IsPrintableAscii)) {
    for (const char c : text) PostMessage(window, WM_CHAR, static_cast<unsigned char>(c), 1);
  } else {
    PostCompositionResult(window, text);
  }
}

void CEventTranslator::TranslatePointer(WindowHandle window, const InputEvent& event) {
  // The client origin lies below the menu strip, so a negative y is over the strip and is reported
  // as a frame message with screen coordinates.
  const bool overStrip = event.y < 0;
  if (event.kind == InputEventKind::PointerMove) {
    if (overStrip) {
      PostMessage(window, WM_NCMOUSEMOVE, 0, ScreenPoint(window, event.x, event.y));
    } else {
      PostMessage(window, WM_MOUSEMOVE, MouseFlags(), MakeLParam(event.x, event.y));
    }
    return;
  }
  if (event.kind == InputEventKind::Wheel) {
    // The wheel message carries screen coordinates wherever the pointer is. The high word holds
    // the distance: two steps give 240 and one step back gives -120.
    PostMessage(window, WM_MOUSEWHEEL,
                MakeWParam(static_cast<int>(MouseFlags()), event.wheelSteps * WHEEL_DELTA),
                ScreenPoint(window, event.x, event.y));
    return;
  }
  const ButtonMessages& button = kButtons[static_cast<int>(event.button)];
  const bool down = event.kind == InputEventKind::ButtonDown;
  // Updated before MouseFlags is called, so a press message includes its own button and a release
  // message no longer does.
  m_down[button.virtualKey] = down;
  if (overStrip) {
    PostKeyMessage(window, down ? button.frameDown : button.frameUp, 0,
                   ScreenPoint(window, event.x, event.y), button.virtualKey, down);
  } else {
    PostKeyMessage(window, down ? button.clientDown : button.clientUp, MouseFlags(),
                   MakeLParam(event.x, event.y), button.virtualKey, down);
  }
}

void CEventTranslator::Translate(WindowHandle window, const std::vector<InputEvent>& events) {
  for (size_t i = 0; i < events.size(); ++i) {
    const InputEvent& event = events[i];
    switch (event.kind) {
      case InputEventKind::FocusGained:
        PostMessage(window, WM_ACTIVATEAPP, 1, 0);
        // Only this batch is searched. Focus, move, press gives WA_CLICKACTIVE; a press that
        // arrives in a later batch gives WA_ACTIVE.
        PostMessage(window, WM_ACTIVATE, ClickFollows(events, i) ? WA_CLICKACTIVE : WA_ACTIVE, 0);
        break;
      case InputEventKind::FocusLost:
        // The reverse of the order on gaining focus: the window is deactivated first, then the
        // application.
        PostMessage(window, WM_ACTIVATE, WA_INACTIVE, 0);
        PostMessage(window, WM_ACTIVATEAPP, 0, 0);
        break;
      case InputEventKind::Minimised:
        PostMessage(window, WM_SIZE, SIZE_MINIMIZED, 0);
        // The 1 in the high word tells the window that it is minimised while being deactivated.
        PostMessage(window, WM_ACTIVATE, MakeWParam(WA_INACTIVE, 1), 0);
        break;
      case InputEventKind::Restored:
      case InputEventKind::Resized:
        PostMessage(window, WM_SIZE, SIZE_RESTORED, MakeLParam(event.x, event.y));
        break;
      // lParam is 0, so the handler gets no WINDOWPOS to read and must ask the window for its
      // placement.
      case InputEventKind::Maximised: PostMessage(window, WM_WINDOWPOSCHANGED, 0, 0); break;
      case InputEventKind::Moved:
        PostMessage(window, WM_MOVE, 0, MakeLParam(event.x, event.y));
        break;
      case InputEventKind::Exposed: PostMessage(window, WM_PAINT, 0, 0); break;
      // Posted as a system command, so the window procedure decides whether the window closes.
      case InputEventKind::CloseRequested: PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
      case InputEventKind::Terminate: PostMessage(window, WM_ENDSESSION, 1, 0); break;
      case InputEventKind::KeyDown:
      case InputEventKind::KeyUp: TranslateKey(window, event); break;
      case InputEventKind::PointerMove:
      case InputEventKind::ButtonDown:
      case InputEventKind::ButtonUp:
      case InputEventKind::Wheel: TranslatePointer(window, event); break;
      case InputEventKind::TextInput:
      case InputEventKind::TextEditing: TranslateText(window, event); break;
    }
  }
}

bool KeyOfMessage(uint32_t message, WPARAM wParam, int& virtualKey, bool& down) {
  if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
      message == WM_SYSKEYUP) {
    virtualKey = static_cast<int>(wParam);
    down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    return true;
  }
  for (const ButtonMessages& button : kButtons) {
    // The outputs are written only on a match; when the function returns false they keep the
    // caller's values.
    if (message != button.clientDown && message != button.clientUp) continue;
    virtualKey = button.virtualKey;
    down = message == button.clientDown;
    return true;
  }
  return false;
}

}  // namespace platform
