#pragma once
// Which SDL_Renderer draws a window. SDL offers OpenGL first wherever an OpenGL driver loads, and
// without a GPU (a virtual machine, a remote desktop, a laptop without its driver) that driver is
// a software rasteriser, which scales and blends the whole picture on the processor every frame.
// There the window draws with SDL's software renderer instead, into the window's own image in
// shared memory with the X server, and sends the server only the rectangles that changed.

#include <SDL.h>

namespace platform::sdl {

// Whether an OpenGL renderer string (glGetString(GL_RENDERER)) names a rasteriser that runs on
// the processor.
bool IsSoftwareRasteriser(const char* glRenderer);

// The window's renderer: SDL's choice, or its software renderer where that choice is OpenGL on a
// software rasteriser. A renderer named by SDL_RENDER_DRIVER is kept as named. Null when none
// can be made.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window);

// Whether the renderer draws on the processor into the window's image.
bool IsSoftwareRenderer(SDL_Renderer* renderer);

}  // namespace platform::sdl
