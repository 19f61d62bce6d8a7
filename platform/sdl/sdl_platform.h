#pragma once
// The SDL2 backend: real windows, the picture through an SDL_Renderer, input, display modes,
// message boxes and the input method. The clock and the launcher stay the console backend's.
//
// Only platform/ includes SDL; this header names SDL's types without including them.

#include <functional>
#include <string>

#include "platform/window.h"

struct SDL_Renderer;

namespace platform::sdl {

// Starts SDL's video and installs the backend's services. False with a reason when no display
// can be opened; the services in force are then left as they were.
bool InstallSdl(std::string& error);
// Frees the windows and stops SDL; the console backend's services serve again.
void ShutdownSdl();

// The renderer of a window of this backend (the overlay draws with it), null for another
// backend's window.
SDL_Renderer* RendererOf(WindowHandle window);
class CSdlDialogs;
// The backend's menus and dialogs while it is installed, else null.
CSdlDialogs* SdlDialogs();

// While on, the windows' keys, pointer, wheel, text and focus changes are dropped before they
// become messages (a replay shown in the window takes its input from its record alone).
void IgnorePlayerInput(bool ignore);

// The rectangle the input method was last told the composed line stands in (SDL's text input
// rectangle, in the window's pixels); false before any.
bool LastTextInputRect(WindowRect& out);

// The X11 window id of a window of this backend, 0 when not on X11.
unsigned long X11WindowOf(WindowHandle window);

// What ends the run when the display goes away under it (the X server ends or its connection
// breaks, or another program destroys a window of the game's). Called once, on the thread that
// found the loss, with the backend already inert (no window, event or drawing call reaches the
// display any more; message boxes go to standard error), and told whether a window was destroyed
// (it existed then) rather than the connection broken: it saves what must be saved and answers
// the exit code, with which the process then ends at once, since the call that found the loss
// cannot go on. Without one, the process ends with `fallbackCode`.
using DisplayLostHandler = std::function<int(bool windowDestroyed)>;
void SetDisplayLostHandler(DisplayLostHandler handler, int fallbackCode);
// The display went away during this run.
bool IsDisplayLost();

}  // namespace platform::sdl
