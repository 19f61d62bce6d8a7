#pragma once
// Showing a window without waiting on the window manager for ever. SDL's X11 backend maps a
// window and then blocks until the server says it is mapped; with a window manager the map is
// only a request to it, and one that drops the request (one that is still starting does) leaves
// the program stuck in that wait before its first frame: the game never opens and no signal
// ends it. Here the map is asked of the server first, asked again while it goes unanswered, and
// the window goes to SDL's show only once it is mapped, when SDL has nothing to wait for.
// Elsewhere than on X11, SDL's show is used as it is.

#include <SDL.h>

namespace platform::sdl {

// A show asked for a window and not carried out yet.
struct CPendingShow {
  bool pending = false;
  // When the map was last asked of the server (SDL's ticks); 0 before the first time.
  Uint64 askedAt = 0;
};

// How long a show waits for the window manager before the program goes on without the window
// showing yet, and how long a map request goes unanswered before it is asked again, in
// milliseconds.
inline constexpr Uint32 kShowPatienceMs = 2000;
inline constexpr Uint32 kMapAskAgainMs = 250;

// Shows the window, waiting up to `patienceMs` for it to be mapped: true once it shows. False
// when it did not map within the time; the show then stays pending in `show` for AdvanceShow.
bool ShowWindowWhenMapped(SDL_Window* window, CPendingShow& show, Uint32 patienceMs);
// Carries a pending show on without waiting: true when this call showed the window (it was
// mapped meanwhile); otherwise asks for the map again once the last request has gone unanswered
// for kMapAskAgainMs.
bool AdvanceShow(SDL_Window* window, CPendingShow& show);

}  // namespace platform::sdl
