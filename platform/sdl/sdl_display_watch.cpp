#include "platform/sdl/sdl_display_watch.h"

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

// Last: the X11 headers it brings define macros (None, Status) that clash with our names.
#include <SDL_syswm.h>

namespace platform::sdl {
namespace {

std::atomic<bool> g_lost{false};
std::function<int()> g_end;
int g_fallbackCode = 4;

#if defined(SDL_VIDEO_DRIVER_X11)
// The connection broke. The first call ends the run here and never returns into Xlib; a later
// one (an X call made while the run ends) returns, and the exit hook below lets that call fail.
int OnConnectionLost(Display* display) {
  if (g_lost.exchange(true)) return 0;
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  std::fprintf(stderr,
               "velmora: the connection to the display %s broke; the game ends as at the end "
               "of the session\n",
               name != nullptr ? name : "");
  const int code = g_end ? g_end() : g_fallbackCode;
  std::fflush(nullptr);
  _exit(code);
}

// Xlib's default exit hook ends the process; this one lets the failed call return.
void KeepRunning(Display*, void*) {}
#endif

}  // namespace

void WatchDisplay() {
#if defined(SDL_VIDEO_DRIVER_X11)
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(OnConnectionLost);
#endif
}

void WatchWindowDisplay(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return;
  XSetIOErrorExitHandler(info.info.x11.display, KeepRunning, nullptr);
#else
  (void)window;
#endif
}

bool DisplayLost() { return g_lost.load(); }

void SetDisplayLostEnd(std::function<int()> handler, int fallbackCode) {
  g_end = std::move(handler);
  g_fallbackCode = fallbackCode;
}

}  // namespace platform::sdl
