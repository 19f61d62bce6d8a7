#pragma once
// Keys by their position on the board (SDL scan codes) to the virtual-key codes the engine's
// listeners know, and SDL's text events to the backends' text input events.

#include <SDL.h>

#include "platform/input_events.h"

namespace platform::sdl {

// 0 for a key the engine has no code for.
int VirtualKeyFromScancode(SDL_Scancode scancode);

// SDL_TEXTINPUT as TextInput and SDL_TEXTEDITING as TextEditing, with their UTF-8 text; false
// for any other event. A composition too long for SDL_TEXTEDITING's own room comes whole as
// SDL_TEXTEDITING_EXT (the backend asks for it), also TextEditing.
bool TextEventFromSdl(const SDL_Event& event, InputEvent& out);
// The window a text event is for.
Uint32 TextEventWindow(const SDL_Event& event);
// Frees the text an SDL_TEXTEDITING_EXT carries; every event taken from SDL passes here once
// it has been handled (nothing for other events).
void ReleaseEventText(SDL_Event& event);

}  // namespace platform::sdl
