#pragma once
// The X server's connection watched for its loss. Xlib calls its I/O error hook when the
// connection breaks (the server ended, a remote display went away), and ends the process with
// exit(1) if the hook returns, running static destructors under threads that still run. Ours
// does not return: it makes the backend inert, then hands the end of the run to the program's
// handler (sdl_platform.h), which saves and ends the process. A window of ours destroyed by
// another program ends the run in the same way, found by whichever comes first: the server's
// word that it was destroyed, taken as the events are read whoever reads them, or a request that
// fails on it (Xlib's own error hook would end the process with exit(1) from inside the call).
// The word is needed: a window that went is unmapped first, SDL then draws nothing into it and
// the game may stand idle, so that no request might fail for as long as the game runs.

#include <functional>

struct SDL_Window;

namespace platform::sdl {

// Installs the I/O error hook, the request error hook and the watch for destroyed windows (on
// X11; nothing elsewhere). Called once SDL's video is up.
void WatchDisplay();
// Called as soon as SDL has made the window: the connection of this window (SDL has one for all)
// gets the exit hook that lets an X call made after the loss fail instead of ending the process,
// and the window is watched: its X window destroyed by another program ends the run as the
// display's loss does. SDL may put a new X window in the first one's place while the window's
// renderer is made; the watch follows the window to it (call again once the renderer is made),
// and the replaced one, destroyed by SDL itself, is no loss.
void WatchWindowDisplay(SDL_Window* window);
// The window is about to be destroyed by the game itself: it is no longer watched, so a late
// request that finds it gone, or the server's word that it went, is no sign of another
// program's doing.
void ForgetWindowDisplay(SDL_Window* window);
// For its life a window of ours is being made (SDL's window, then its renderer): a request that
// finds a window or a drawable gone meanwhile finds that window's gone, and ends the run as
// another program's destroy does. SDL and the GL driver name no other windows while they make
// one, but SDL may put new X windows in the first one's place, and destroy them again, before
// the watch can be told of them.
class CMakingWindow {
 public:
  CMakingWindow();
  ~CMakingWindow();
  CMakingWindow(const CMakingWindow&) = delete;
  CMakingWindow& operator=(const CMakingWindow&) = delete;
};
// The display went away: every call of the backend that would reach it does nothing.
bool DisplayLost();
// Whom the hook hands the end of the run to (told whether a window of ours was destroyed by
// another program, rather than the connection broken; it answers the exit code), and the exit
// code without one.
void SetDisplayLostEnd(std::function<int(bool windowDestroyed)> handler, int fallbackCode);

}  // namespace platform::sdl
