/*
 * Answers key lookups from a table computed at compile time, so each costs one range check and one
 * array read. Text events take a separate path that fills an InputEvent from the event's own text.
 * Their order matters: the text must be read before ReleaseEventText, which frees an extended
 * composition's string. Nothing here keeps state between calls.
 */
#include "platform/sdl/sdl_keys.h"

#include <array>

#include "platform/window_messages.h"

namespace platform::sdl {
namespace {

struct KeyPair {
  SDL_Scancode scancode;
  int virtualKey;
};

// Keys whose code is not their letter or digit. Left and right modifiers share the generic
// code, as the key messages carry it.
constexpr KeyPair kKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
    {SDL_SCANCODE_INTERNATIONAL1, VK_OEM_102},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_APPLICATION, VK_APPS},
    {SDL_SCANCODE_LCTRL, VK_CONTROL},
    {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LALT, VK_MENU},
    {SDL_SCANCODE_RALT, VK_MENU},
    {SDL_SCANCODE_LGUI, VK_LWIN},
    {SDL_SCANCODE_RGUI, VK_RWIN},
    {SDL_SCANCODE_INTERNATIONAL2, VK_KANA},
    {SDL_SCANCODE_INTERNATIONAL4, VK_CONVERT},
    {SDL_SCANCODE_INTERNATIONAL5, VK_NONCONVERT},
    {SDL_SCANCODE_LANG5, VK_KANJI},
    {SDL_SCANCODE_INTERNATIONAL3, VK_OEM_5},
};

// Fills runs of keys by offset, relying on SDL and the virtual-key codes both numbering them
// consecutively: SDL_SCANCODE_A + 2 gets 'A' + 2, which is 'C'. Scan codes that nothing below sets
// stay 0, the answer for an unknown key.
constexpr std::array<int, SDL_NUM_SCANCODES> BuildTable() {
  std::array<int, SDL_NUM_SCANCODES> table{};
  for (int i = 0; i < 26; ++i) table[SDL_SCANCODE_A + i] = 'A' + i;
  for (int i = 0; i < 9; ++i) table[SDL_SCANCODE_1 + i] = '1' + i;
  // SDL numbers 0 after 9, here and on the keypad, so it cannot join the run starting at 1.
  table[SDL_SCANCODE_0] = '0';
  for (int i = 0; i < 12; ++i) table[SDL_SCANCODE_F1 + i] = VK_F1 + i;
  for (int i = 0; i < 9; ++i) table[SDL_SCANCODE_KP_1 + i] = VK_NUMPAD0 + 1 + i;
  table[SDL_SCANCODE_KP_0] = VK_NUMPAD0;
  // Written last, so an entry in kKeys overrides a run above; of two entries for one scan code the
  // later wins.
  for (const KeyPair& pair : kKeys) table[pair.scancode] = pair.virtualKey;
  return table;
}

constexpr std::array<int, SDL_NUM_SCANCODES> kTable = BuildTable();

}  // namespace

int VirtualKeyFromScancode(SDL_Scancode scancode) {
  return scancode >= 0 && scancode < SDL_NUM_SCANCODES ? kTable[scancode] : 0;
}

// When the answer is false, out is untouched; otherwise only its kind and text are set.
bool TextEventFromSdl(const SDL_Event& event, InputEvent& out) {
  if (event.type == SDL_TEXTINPUT) {
    out.kind = InputEventKind::TextInput;
    out.text = event.text.text;
  } else if (event.type == SDL_TEXTEDITING) {
    out.kind = InputEventKind::TextEditing;
    out.text = event.edit.text;
  } else if (event.type == SDL_TEXTEDITING_EXT) {
    out.kind = InputEventKind::TextEditing;
    // The pointer is null once ReleaseEventText has run on this event; that reads as an empty
    // composition.
    out.text = event.editExt.text != nullptr ? event.editExt.text : "";
  } else {
    return false;
  }
  return true;
}

Uint32 TextEventWindow(const SDL_Event& event) {
  switch (event.type) {
    case SDL_TEXTINPUT: return event.text.windowID;
    case SDL_TEXTEDITING: return event.edit.windowID;
    case SDL_TEXTEDITING_EXT: return event.editExt.windowID;
    default: return 0;
  }
}

void ReleaseEventText(SDL_Event& event) {
  // The other text events hold their characters in an array inside the event, so there is nothing
  // to free.
  if (event.type != SDL_TEXTEDITING_EXT) return;
  SDL_free(event.editExt.text);
  // Makes a second release of the same event harmless, since SDL_free ignores null; a copy made
  // earlier would still hold the freed pointer.
  event.editExt.text = nullptr;
}

}  // namespace platform::sdl
