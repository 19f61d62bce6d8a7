#include "platform/sdl/sdl_window_map.h"

// Last: the X11 headers it brings define macros (None, Status) that clash with other names.
#include <SDL_syswm.h>

namespace platform::sdl {
namespace {

// How often a show that waits looks whether the window is mapped, in milliseconds.
constexpr Uint32 kMapPollMs = 10;

enum class EMapState { kMapped, kUnmapped, kGone, kNotX11 };

#if defined(SDL_VIDEO_DRIVER_X11)
// The window's state on the X server; asks for its map when it is unmapped and `ask` is set.
EMapState MapStateOf(SDL_Window* window, bool ask) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return EMapState::kNotX11;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0)
    return EMapState::kGone;
  // SDL's own test: a window that is mapped, even under an unmapped parent, is not waited for.
  if (attributes.map_state != IsUnmapped) return EMapState::kMapped;
  if (ask) {
    XMapRaised(display, info.info.x11.window);
    XFlush(display);
  }
  return EMapState::kUnmapped;
}
#else
EMapState MapStateOf(SDL_Window*, bool) { return EMapState::kNotX11; }
#endif

}  // namespace

bool AdvanceShow(SDL_Window* window, CPendingShow& show) {
  if (!show.pending) return false;
  const Uint64 now = SDL_GetTicks64();
  const bool ask = show.askedAt == 0 || now - show.askedAt >= kMapAskAgainMs;
  switch (MapStateOf(window, ask)) {
    case EMapState::kUnmapped:
      if (ask) show.askedAt = now;
      return false;
    case EMapState::kGone: show.pending = false; return false;
    case EMapState::kMapped:
    case EMapState::kNotX11: break;
  }
  show.pending = false;
  SDL_ShowWindow(window);
  return true;
}

bool ShowWindowWhenMapped(SDL_Window* window, CPendingShow& show, Uint32 patienceMs) {
  // SDL asks nothing of a window it counts as shown.
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0) {
    show.pending = false;
    return true;
  }
  show.pending = true;
  show.askedAt = 0;
  const Uint64 deadline = SDL_GetTicks64() + patienceMs;
  for (;;) {
    if (AdvanceShow(window, show)) return true;
    if (!show.pending || SDL_GetTicks64() >= deadline) return false;
    SDL_Delay(kMapPollMs);
  }
}

}  // namespace platform::sdl
