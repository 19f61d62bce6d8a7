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

#include "platform/sdl/sdl_pointer_events.h"

// Last: the X11 headers it brings define macros (None, Status) that clash with our names.
#include <SDL_syswm.h>

namespace platform::sdl {
namespace {

std::atomic<bool> g_lost{false};
// How many CMakingWindow scopes are open.
std::atomic<int> g_makingWindows{0};
std::function<int(bool)> g_end;
int g_fallbackCode = 4;

#if defined(SDL_VIDEO_DRIVER_X11)
// The windows of ours (the game's window, the dialogs'), and the X windows they have shown in:
// the connection never gives an id out again, and an X window that SDL replaced is asked for
// again only by SDL's own destroy, which fails only when another program destroyed it first. The
// X window a window shows in last goes from the list when the game destroys the window itself.
std::mutex g_windowsLock;
std::vector<SDL_Window*> g_watched;
std::vector<unsigned long> g_windows;
XErrorHandler g_previousErrorHandler = nullptr;
SDL_EventFilter g_previousFilter = nullptr;
void* g_previousFilterData = nullptr;
// The GLX extension's first error code on the connection (SDL's GL renderer, or the GL texture
// SDL may present a window's image through, draw into our windows with it); 0 before it is
// known, -1 without GLX. Its errors for a drawable and a window gone, as offsets from it.
std::atomic<int> g_glxFirstError{0};
constexpr int kGlxBadDrawable = 2;
constexpr int kGlxBadWindow = 12;

// The error says the window or drawable the request named is gone.
bool FindsAWindowGone(int errorCode) {
  if (errorCode == BadWindow || errorCode == BadDrawable) return true;
  const int glx = g_glxFirstError.load();
  return glx > 0 && (errorCode == glx + kGlxBadDrawable || errorCode == glx + kGlxBadWindow);
}

// The window's X window and connection; false when it has none (SDL is putting a new X window
// in the first one's place).
bool X11InfoOf(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return window != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

// The watched window that shows in the X window now; null for an X window that SDL replaced by
// another while the window's renderer was made (SDL destroyed that one itself), or any other.
SDL_Window* WatchedWindowIn(unsigned long id) {
  std::lock_guard<std::mutex> guard(g_windowsLock);
  for (SDL_Window* window : g_watched) {
    SDL_SysWMinfo info;
    if (X11InfoOf(window, info) && info.info.x11.window == id) return window;
  }
  return nullptr;
}

bool IsOurWindow(unsigned long id) {
  std::lock_guard<std::mutex> guard(g_windowsLock);
  return std::find(g_windows.begin(), g_windows.end(), id) != g_windows.end();
}

// The display is gone for the run: says why on standard error, then ends the run here through the
// program's handler, never returning into Xlib. False when it has ended already (a later call
// made while the run ends), which the caller then lets fail.
bool EndWithoutDisplay(const std::string& why, bool windowDestroyed) {
  if (g_lost.exchange(true)) return false;
  std::fprintf(stderr, "velmora: %s; the game ends as at the end of the session\n", why.c_str());
  const int code = g_end ? g_end(windowDestroyed) : g_fallbackCode;
  std::fflush(nullptr);
  _exit(code);
}

// The connection broke. The first call ends the run here; a later one returns, and the exit hook
// below lets that call fail.
int OnConnectionLost(Display* display) {
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  EndWithoutDisplay(
      std::string("the connection to the display ") + (name != nullptr ? name : "") + " broke",
      false);
  return 0;
}

// A request failed. One that finds a window of ours gone (in the core protocol's words or in
// GLX's), or any window or drawable gone while a window of ours is being made (another program
// destroyed it: a window manager's kill, xdotool windowclose) ends the run as the display's loss
// does, since the game has nowhere left to show itself; Xlib's own handler would end the process
// with exit() from inside the call. Other errors go to the handler that was there before.
int OnRequestFailed(Display* display, XErrorEvent* error) {
  if (FindsAWindowGone(error->error_code) &&
      (g_makingWindows.load() > 0 || IsOurWindow(error->resourceid))) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "the game's window (0x%lx) was destroyed by another program (X error %d, "
                  "request %d)",
                  error->resourceid, error->error_code, error->request_code);
    EndWithoutDisplay(text, true);
    return 0;
  }
  if (g_lost.load()) return 0;
  return g_previousErrorHandler != nullptr ? g_previousErrorHandler(display, error) : 0;
}

// SDL hands each X event it reads to this filter as it reads it, whoever reads the events (the
// game's pump, a dialog's loop, the start-up check's look for the session's end); an event of the
// core protocol before SDL handles it. The server's word that the X window a watched window shows
// in was destroyed ends the run. A grab's crossing out of a window is followed
// (sdl_pointer_events.h). SDL's X events go no further: nothing else asks for them.
int OnEvent(void* data, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT) {
    if (!KeepsPointerEvent(*event)) return 0;
    return g_previousFilter != nullptr ? g_previousFilter(g_previousFilterData, event) : 1;
  }
  const SDL_SysWMmsg* message = event->syswm.msg;
  if (message != nullptr && message->subsystem == SDL_SYSWM_X11 &&
      message->msg.x11.event.type == DestroyNotify &&
      WatchedWindowIn(message->msg.x11.event.xdestroywindow.window) != nullptr) {
    char text[120];
    std::snprintf(text, sizeof text, "the game's window (0x%lx) was destroyed by another program",
                  message->msg.x11.event.xdestroywindow.window);
    EndWithoutDisplay(text, true);
  }
  FollowGrabCrossing(*event, WatchedWindowIn);
  return 0;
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
  SDL_EventFilter filter = nullptr;
  void* filterData = nullptr;
  if (SDL_GetEventFilter(&filter, &filterData) && filter != OnEvent) {
    g_previousFilter = filter;
    g_previousFilterData = filterData;
  }
  SDL_SetEventFilter(OnEvent, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
}

void WatchWindowDisplay(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  if (!X11InfoOf(window, info)) return;
  {
    std::lock_guard<std::mutex> guard(g_windowsLock);
    if (std::find(g_watched.begin(), g_watched.end(), window) == g_watched.end())
      g_watched.push_back(window);
    if (std::find(g_windows.begin(), g_windows.end(), info.info.x11.window) == g_windows.end())
      g_windows.push_back(info.info.x11.window);
  }
  XSetIOErrorExitHandler(info.info.x11.display, KeepRunning, nullptr);
  if (g_glxFirstError.load() == 0) {
    int opcode = 0, firstEvent = 0, firstError = 0;
    const bool glx =
        XQueryExtension(info.info.x11.display, "GLX", &opcode, &firstEvent, &firstError) != 0;
    g_glxFirstError.store(glx ? firstError : -1);
  }
#else
  (void)window;
#endif
}

void ForgetWindowDisplay(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  std::lock_guard<std::mutex> guard(g_windowsLock);
  g_watched.erase(std::remove(g_watched.begin(), g_watched.end(), window), g_watched.end());
  SDL_SysWMinfo info;
  if (!X11InfoOf(window, info)) return;
  g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), info.info.x11.window),
                  g_windows.end());
#else
  (void)window;
#endif
}

CMakingWindow::CMakingWindow() { ++g_makingWindows; }

CMakingWindow::~CMakingWindow() { --g_makingWindows; }

bool DisplayLost() { return g_lost.load(); }

void SetDisplayLostEnd(std::function<int(bool)> handler, int fallbackCode) {
  g_end = std::move(handler);
  g_fallbackCode = fallbackCode;
}

}  // namespace platform::sdl
