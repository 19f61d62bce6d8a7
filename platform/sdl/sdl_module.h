#pragma once
// The SDL backend as a module of its own (a shared object beside the program), which the program
// opens only when a run asks for a window or a sound device: a headless run never loads SDL,
// Dear ImGui, ALSA and X11, nor the libraries they bring. The module's one exported symbol
// answers a table of the backend's entry points (sdl_platform.h); the module resolves the
// engine's platform layer against the program that opened it.

#include <functional>
#include <string>

namespace platform::sdl {

// The layout of the table; a module whose table has another version is refused.
constexpr int kSdlModuleVersion = 2;

struct SdlModuleEntry {
  int version;
  bool (*install)(std::string& error);
  void (*shutdown)();
  void (*ignorePlayerInput)(bool ignore);
  void (*setDisplayLostHandler)(std::function<int(bool)> handler, int fallbackCode);
};

}  // namespace platform::sdl

// The name of the module's file, looked for in the program's own folder, and of its entry.
#define VELMORA_SDL_MODULE_FILE "velmora-sdl.so"
#define VELMORA_SDL_MODULE_ENTRY "VelmoraSdlModule"
