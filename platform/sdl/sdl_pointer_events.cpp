#include "platform/sdl/sdl_pointer_events.h"

// Last: the X11 headers it brings define macros (None, Status) that clash with other names.
#include <SDL_syswm.h>

namespace platform::sdl {

void FollowGrabCrossing(const SDL_Event& event, XWindowOwner ownerOf) {
#if defined(SDL_VIDEO_DRIVER_X11)
  const SDL_SysWMmsg* message = event.type == SDL_SYSWMEVENT ? event.syswm.msg : nullptr;
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return;
  const XEvent& x = message->msg.x11.event;
  if (x.type != LeaveNotify || (x.xcrossing.mode != NotifyGrab && x.xcrossing.mode != NotifyUngrab))
    return;
  SDL_Window* own = ownerOf(x.xcrossing.window);
  if (own == nullptr) return;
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
#else
  (void)event;
  (void)ownerOf;
#endif
}

}  // namespace platform::sdl
