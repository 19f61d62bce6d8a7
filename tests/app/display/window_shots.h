#pragma once
// What the real-window tests of the shell read back from the X server: a window's picture, and
// its comparison with a golden screenshot under tests/app/display/goldens/.
//
// Xlib is not included here: its macros (None, Status, Bool) clash with names in other headers.

#include <string>

class CSurface;

namespace app_display {

// The X window's top-left width x height pixels as a picture; false when they cannot be read.
bool GrabWindow(unsigned long window, int width, int height, CSurface& out);
// True once the X window has that size (the window manager resizes in its own time), waiting
// up to 10 seconds.
bool WaitForWindowSize(unsigned long window, int width, int height);
// Empty when the shot equals the golden of that name (or the golden was rewritten, with
// VELMORA_UPDATE_GOLDENS=1), else what differs; a differing shot is kept in the temporary folder
// ($TMPDIR, else /tmp) for a look.
std::string CompareWithGolden(const CSurface& shot, const std::string& name);

}  // namespace app_display
