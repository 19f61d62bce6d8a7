/*
 * Maps points of the client area to window pixels. FitPicture reduces a placement to one scale and
 * one offset, and both public functions end up there, a rectangle by way of its two corners.
 * Nothing is kept between calls, so a result depends only on the placement passed in.
 */
#include "platform/client_placement.h"

#include <cmath>

namespace platform {
namespace {

// The scale of the picture and the top-left of the area it fills, in window pixels.
struct CFit {
  float scale = 1.0f;
  int left = 0;
  int top = 0;
};

CFit FitPicture(const ClientPlacement& placement) {
  CFit fit;
  if (!placement.fullScreen) {
    fit.top = placement.menuStrip;
    return fit;
  }
  // With a size of zero or less the divisions below have no usable result, so the identity fit
  // (scale 1, no offset) is returned.
  if (placement.logicalWidth <= 0 || placement.logicalHeight <= 0 || placement.windowWidth <= 0 ||
      placement.windowHeight <= 0) {
    return fit;
  }
  const float wanted = static_cast<float>(placement.logicalWidth) / placement.logicalHeight;
  const float real = static_cast<float>(placement.windowWidth) / placement.windowHeight;
  if (std::fabs(wanted - real) < 0.0001f) {
    fit.scale = static_cast<float>(placement.windowWidth) / placement.logicalWidth;
  } else if (wanted > real) {
    // Wider than the display: bars above and below.
    fit.scale = static_cast<float>(placement.windowWidth) / placement.logicalWidth;
    const int height = static_cast<int>(std::floor(placement.logicalHeight * fit.scale));
    fit.top = (placement.windowHeight - height) / 2;
  } else {
    // Narrower: bars left and right.
    fit.scale = static_cast<float>(placement.windowHeight) / placement.logicalHeight;
    // A 640x480 picture on a 1920x1080 display: scale 1080 / 480 = 2.25, width 1440, left (1920 -
    // 1440) / 2 = 240.
    const int width = static_cast<int>(std::floor(placement.logicalWidth * fit.scale));
    fit.left = (placement.windowWidth - width) / 2;
  }
  return fit;
}

}  // namespace

void ClientToWindowPixels(const ClientPlacement& placement, double x, double y, int& windowX,
                          int& windowY) {
  const CFit fit = FitPicture(placement);
  // With scale 2.25 and left 240, x = 101 gives 467.25 and so pixel 467.
  windowX = static_cast<int>(static_cast<float>(x) * fit.scale + static_cast<float>(fit.left));
  windowY = static_cast<int>(static_cast<float>(y) * fit.scale + static_cast<float>(fit.top));
}

WindowRect ClientRectToWindowPixels(const ClientPlacement& placement, const WindowRect& client) {
  WindowRect out;
  ClientToWindowPixels(placement, client.left, client.top, out.left, out.top);
  ClientToWindowPixels(placement, client.right, client.bottom, out.right, out.bottom);
  return out;
}

}  // namespace platform
