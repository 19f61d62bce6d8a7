#include "platform/sdl/sdl_renderer_choice.h"

#include <cstring>

namespace platform::sdl {
namespace {

// What the renderer strings of processor-side OpenGL drivers contain: Mesa's llvmpipe, softpipe,
// classic swrast ("Software Rasterizer") and OpenSWR, and the Direct3D 12 driver over WARP, the
// processor's stand-in for a GPU that a Linux desktop under Windows may get.
constexpr const char* kSoftwareRasterisers[] = {"llvmpipe", "softpipe", "swrast",
                                                "software rasterizer", " swr ",
                                                "basic render driver"};

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

bool ContainsIgnoringCase(const char* text, const char* part) {
  const size_t length = std::strlen(part);
  for (const char* at = text; *at != '\0'; ++at) {
    if (SDL_strncasecmp(at, part, length) == 0) return true;
  }
  return false;
}

// The GL renderer string of the context an OpenGL renderer just made current; null for a
// renderer of another kind.
const char* GlRendererString(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
    return nullptr;
  if (SDL_GL_GetCurrentContext() == nullptr) return nullptr;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return nullptr;
  return reinterpret_cast<const char*>(getString(kGlRenderer));
}

}  // namespace

bool IsSoftwareRasteriser(const char* glRenderer) {
  if (glRenderer == nullptr) return false;
  // The renderer string padded with spaces, so that a name given as a whole word ("SWR") is found
  // at either end.
  char padded[256];
  SDL_snprintf(padded, sizeof padded, " %s ", glRenderer);
  for (const char* name : kSoftwareRasterisers) {
    if (ContainsIgnoringCase(padded, name)) return true;
  }
  return false;
}

SDL_Renderer* CreateWindowRenderer(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool chosen = named != nullptr && *named != '\0';
  if (renderer != nullptr && !chosen && IsSoftwareRasteriser(GlRendererString(renderer))) {
    SDL_DestroyRenderer(renderer);
    // The window's image goes to the display as it is: SDL would otherwise hand it to an OpenGL
    // texture, drawn by the same software rasteriser.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  return renderer;
}

bool IsSoftwareRenderer(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  return renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0 &&
         (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

}  // namespace platform::sdl
