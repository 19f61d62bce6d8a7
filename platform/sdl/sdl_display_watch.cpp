#include "platform/sdl/sdl_display_watch.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Last: the X11 headers it brings define macros (None, Status) that clash with our names.
#include <SDL_syswm.h>

namespace platform::sdl {
namespace {

std::atomic<bool> g_lost{false};
std::function<int()> g_end;
int g_fallbackCode = 4;

#if defined(SDL_VIDEO_DRIVER_X11)
// The X windows of ours (the game's window, the dialogs'), kept for the run's life: the
// connection never gives an id out again, and a window we destroyed ourselves is not asked for
// again.
std::mutex g_windowsLock;
std::vector<unsigned long> g_windows;
XErrorHandler g_previousErrorHandler = nullptr;

bool IsOurWindow(unsigned long id) {
  std::lock_guard<std::mutex> guard(g_windowsLock);
  return std::find(g_windows.begin(), g_windows.end(), id) != g_windows.end();
}

// The display is gone for the run: says why on standard error, then ends the run here through the
// program's handler, never returning into Xlib. False when it has ended already (a later call
// made while the run ends), which the caller then lets fail.
bool EndWithoutDisplay(const std::string& why) {
  if (g_lost.exchange(true)) return false;
  std::fprintf(stderr, "velmora: %s; the game ends as at the end of the session\n", why.c_str());
  const int code = g_end ? g_end() : g_fallbackCode;
  std::fflush(nullptr);
  _exit(code);
}

// The connection broke. The first call ends the run here; a later one returns, and the exit hook
// below lets that call fail.
int OnConnectionLost(Display* display) {
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  EndWithoutDisplay(std::string("the connection to the display ") + (name != nullptr ? name : "") +
                    " broke");
  return 0;
}

// A request failed. One that names a window of ours as gone (another program destroyed it: a
// window manager's kill, xdotool windowclose) ends the run as the display's loss does, since the
// game has nowhere left to show itself; Xlib's own handler would end the process with exit()
// from inside the call. Other errors go to the handler that was there before.
int OnRequestFailed(Display* display, XErrorEvent* error) {
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
      IsOurWindow(error->resourceid)) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "the game's window (0x%lx) was destroyed by another program (X error %d, "
                  "request %d)",
                  error->resourceid, error->error_code, error->request_code);
    EndWithoutDisplay(text);
    return 0;
  }
  if (g_lost.load()) return 0;
  return g_previousErrorHandler != nullptr ? g_previousErrorHandler(display, error) : 0;
}

// Xlib's default exit hook ends the process; this one lets the failed call return.
void KeepRunning(Display*, void*) {}
#endif

}  // namespace

void WatchDisplay() {
#if defined(SDL_VIDEO_DRIVER_X11)
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  XSetIOErrorHandler(OnConnectionLost);
  XErrorHandler previous = XSetErrorHandler(OnRequestFailed);

  if (previous != OnRequestFailed) g_previousErrorHandler = previous;
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The window's X window and connection; false when it has none.
bool X11InfoOf(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return window != nullptr && SDL_GetWindowWMInfo(window, &info) &&
         info.subsystem == SDL_SYSWM_X11;
}

}  // namespace
#endif

void WatchWindowDisplay(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  if (!X11InfoOf(window, info)) return;
  {
    std::lock_guard<std::mutex> guard(g_windowsLock);
    if (std::find(g_windows.begin(), g_windows.end(), info.info.x11.window) == g_windows.end())
      g_windows.push_back(info.info.x11.window);
  }
  XSetIOErrorExitHandler(info.info.x11.display, KeepRunning, nullptr);
#else
  (void)window;
#endif
}

void ForgetWindowDisplay(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  if (!X11InfoOf(window, info)) return;
  std::lock_guard<std::mutex> guard(g_windowsLock);
  g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), info.info.x11.window),
                  g_windows.end());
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
