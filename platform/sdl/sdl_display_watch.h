#pragma once
// The X server's connection watched for its loss. Xlib calls its I/O error hook when the
// connection breaks (the server ended, a remote display went away), and ends the process with
// exit(1) if the hook returns, running static destructors under threads that still run. Ours
// does not return: it makes the backend inert, then hands the end of the run to the program's
// handler (sdl_platform.h), which saves and ends the process. A request that fails because
// another program destroyed a window of ours (Xlib's own error hook would end the process with
// exit(1) from inside the call) ends the run in the same way.

#include <functional>

struct SDL_Window;

namespace platform::sdl {

// Installs the I/O error hook (on X11; nothing elsewhere). Called once SDL's video is up.
void WatchDisplay();
// The connection of this window (SDL has one for all) gets the exit hook that lets an X call
// made after the loss fail instead of ending the process, and the window's X window is known as
// ours: a request that finds it destroyed by another program ends the run as the display's loss
// does. Called again once the window's renderer is made, which may put a new X window in the
// first one's place.
void WatchWindowDisplay(SDL_Window* window);
// The window is about to be destroyed by the game itself: its X window is no longer ours, so a
// late request that finds it gone is no sign of another program's doing.
void ForgetWindowDisplay(SDL_Window* window);
// The display went away: every call of the backend that would reach it does nothing.
bool DisplayLost();
// Whom the hook hands the end of the run to (it answers the exit code), and the exit code
// without one.
void SetDisplayLostEnd(std::function<int()> handler, int fallbackCode);

}  // namespace platform::sdl
