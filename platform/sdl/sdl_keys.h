#pragma once
// Keys by their position on the board (SDL scan codes) to the virtual-key codes the engine's
// listeners know.

#include <SDL.h>

namespace platform::sdl {

// 0 for a key the engine has no code for.
int VirtualKeyFromScancode(SDL_Scancode scancode);

}  // namespace platform::sdl
