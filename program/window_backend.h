#pragma once
// The window's backend (SDL2, platform/sdl/) as the program reaches it: a module opened from the
// program's own folder the first time a run asks for a window, so that a headless run never
// loads it or the libraries it brings.

#include <functional>
#include <string>

// Opens the module if needed and starts SDL's video with the backend's services (InstallSdl).
// False with a reason when the module cannot be opened or no display answers.
bool InstallWindowBackend(std::string& error);
// Frees the windows and stops SDL (ShutdownSdl); nothing when the backend is not installed.
void ShutdownWindowBackend();
// See platform::sdl::IgnorePlayerInput; nothing before the module is open.
void IgnoreWindowPlayerInput(bool ignore);
// See platform::sdl::SetDisplayLostHandler; nothing before the module is open (there is no
// display to lose then).
void SetWindowDisplayLostHandler(std::function<int(bool)> handler, int fallbackCode);
