#pragma once
// Where a window's client area lies in the window's own pixels (the coordinates the window
// system reports the pointer in, and the input method's text rectangle is given in). In a window
// the client area stands below the menu strip, pixel for pixel; in full screen it is the
// logical picture, scaled to fit the display with its proportions kept and centred, with bars
// on the two sides that are left over. The rule is the one the SDL renderer applies to a
// logical size (the scale as a float, the bars' width in whole pixels), so that this mapping is
// the reverse of the one pointer positions come back through.

#include "platform/window.h"

namespace platform {

struct ClientPlacement {
  bool fullScreen = false;
  // The window's size in its own pixels (in full screen, the display's or the mode's).
  int windowWidth = 0;
  int windowHeight = 0;
  // Rows above the client area (the menu strip; none in full screen).
  int menuStrip = 0;
  // Full screen: the size of the picture the client area is.
  int logicalWidth = 0;
  int logicalHeight = 0;
};

// The window pixel of a client point, truncated toward zero.
void ClientToWindowPixels(const ClientPlacement& placement, double x, double y, int& windowX,
                          int& windowY);
// A client rectangle's corners in window pixels.
WindowRect ClientRectToWindowPixels(const ClientPlacement& placement, const WindowRect& client);

}  // namespace platform
