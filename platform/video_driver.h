#pragma once
// What draws the program's picture: the display system's driver and the renderer of the main
// window. The diagnosis report tells them; a backend installs its own query.

#include <string>

namespace platform {

struct VideoDriverInfo {
  std::string driver;    // "x11", "wayland", "headless", ...; empty: no display can be used
  std::string renderer;  // the main window's renderer ("opengl", "software", ...); empty: none yet
  bool accelerated = false;  // the renderer draws with the graphics hardware
};

using VideoDriverQuery = VideoDriverInfo (*)();

// The answer of the query in force; without one, no display.
VideoDriverInfo QueryVideoDriver();
// Replaces the query in force; null brings back the answer of a program without a display.
void InstallVideoDriverQuery(VideoDriverQuery query);

}  // namespace platform
