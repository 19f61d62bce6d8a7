#pragma once
// SDL's idea of the pointer under X kept true across pointer grabs. SDL's X11 backend keeps its
// own idea of whether the pointer is over a window and where, from the X server's crossings. It
// takes a grab's crossing into a window (the grab window gets one as the grab begins while the
// pointer lies outside it) as the pointer coming in, at its point outside, but leaves the grab's
// crossing out unheard (the grab ends, or another grab begins, with the pointer outside). A
// button pressed by a key takes the pointer as one pressed by the mouse does, and a press dragged
// out of the window is released outside it: either way SDL then believes the pointer is still
// over the window. When the pointer comes into the window in one motion, SDL reports nothing (it
// believes the pointer there), and the first press there, checked against the point outside, is
// reported as a press of no window, which no listener gets; only a motion inside puts SDL right.

#include <SDL.h>

namespace platform::sdl {

// Finds the window of ours that shows in an X window; null for any other X window.
using XWindowOwner = SDL_Window* (*)(unsigned long xWindow);

// Takes each X event SDL reads (an SDL_SYSWMEVENT, which the display watch's event filter hands
// it, on X11 only; a crossing before SDL handles it). A grab's crossing out of a window of ours
// that leaves the pointer outside it is given to SDL again as a plain crossing out, right after
// this one, so that SDL knows the pointer left.
void FollowGrabCrossing(const SDL_Event& event, XWindowOwner ownerOf);
// Takes each other event as SDL queues it: false for the motion SDL reports as it handles a
// grab's crossing or the plain one given to it, which is left out of the queue: the pointer did
// not move (SDL would report the point outside, or a point of the window's edge it clamped it to).
bool KeepsPointerEvent(const SDL_Event& event);

}  // namespace platform::sdl
