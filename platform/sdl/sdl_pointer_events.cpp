#include "platform/sdl/sdl_pointer_events.h"

// Last: the X11 headers it brings define macros (None, Status) that clash with other names.
#include <SDL_syswm.h>

namespace platform::sdl {
namespace {

// The plain crossing out given to SDL is on its way. Events are taken on the thread that pumps
// them, the main one.
bool g_plainLeaveQueued = false;
// SDL is handling a crossing at which the pointer did not move (a grab's, or the plain one given
// to it): the one motion it may report there is left out.
bool g_stillCrossing = false;

}  // namespace

void FollowGrabCrossing(const SDL_Event& event, XWindowOwner ownerOf) {
#if defined(SDL_VIDEO_DRIVER_X11)
  g_stillCrossing = false;
  const SDL_SysWMmsg* message = event.type == SDL_SYSWMEVENT ? event.syswm.msg : nullptr;
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return;
  const XEvent& x = message->msg.x11.event;
  if (x.type != EnterNotify && x.type != LeaveNotify) return;
  SDL_Window* own = ownerOf(x.xcrossing.window);
  if (own == nullptr) return;
  if (x.xcrossing.mode == NotifyNormal) {
    g_stillCrossing = x.type == LeaveNotify && g_plainLeaveQueued;
    if (x.type == LeaveNotify) g_plainLeaveQueued = false;
    return;
  }
  if (x.xcrossing.mode != NotifyGrab && x.xcrossing.mode != NotifyUngrab) return;
  g_stillCrossing = true;
  if (x.type != LeaveNotify) return;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(own, &width, &height);
  const bool outside =
      x.xcrossing.x < 0 || x.xcrossing.y < 0 || x.xcrossing.x >= width || x.xcrossing.y >= height;
  if (!outside) return;
  // Xlib's queue gives it to SDL next, as the server's own crossing out would come.
  XEvent plain = x;
  plain.xcrossing.mode = NotifyNormal;
  XPutBackEvent(x.xcrossing.display, &plain);
  g_plainLeaveQueued = true;
#else
  (void)event;
  (void)ownerOf;
#endif
}

bool KeepsPointerEvent(const SDL_Event& event) {
  if (!g_stillCrossing || event.type != SDL_MOUSEMOTION) return true;
  g_stillCrossing = false;
  return false;
}

}  // namespace platform::sdl
