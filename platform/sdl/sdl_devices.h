#pragma once
// The SDL backend's sound device and video-driver answer, installed with the backend.

namespace platform::sdl {

// Installs the sound device (SDL's audio subsystem) and the video-driver query.
void InstallSdlDevices();
// Closes the sound device and removes both again.
void ShutdownSdlDevices();

}  // namespace platform::sdl
