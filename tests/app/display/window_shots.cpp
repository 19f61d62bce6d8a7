/*
 * Reads a live X window back for the tests: one function polls until the window has a given size,
 * one copies its pixels into a surface, one compares that surface with a stored picture. The first
 * two each open and close their own X connection, so a caller passes just the window id. Wait for
 * the size before grabbing, because XGetImage raises a BadMatch error for a rectangle that reaches
 * outside the window.
 */
#include "tests/app/display/window_shots.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/file_path.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/support/golden_pictures.h"
#include "tests/support/patience.h"

// Last: Xlib defines macros (None, Status, Bool) that clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace app_display {

bool GrabWindow(unsigned long window, int width, int height, CSurface& out) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XSync(display, False);
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image != nullptr) {
    out.Create(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x)
        out.GetRow(y)[x] = 0xFF000000u | (XGetPixel(image, x, y) & 0xFFFFFFu);
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  // The image is already freed here; its pointer is just tested for null, never followed.
  return image != nullptr;
}

bool WaitForWindowSize(unsigned long window, int width, int height) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  bool sized = false;
  test_support::CPatience waiting(std::chrono::seconds(10));
  while (!sized && waiting.Lasts()) {
    XSync(display, False);
    XWindowAttributes attributes{};
    sized = XGetWindowAttributes(display, window, &attributes) != 0 && attributes.width == width &&
            attributes.height == height;
    if (!sized) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XCloseDisplay(display);
  return sized;
}

std::string CompareWithGolden(const CSurface& shot, const std::string& name) {
  const std::string difference =
      velmora_test::CompareWithGolden(shot, "app/display/goldens/" + name);
  if (difference.empty()) return difference;
  const std::string kept = (std::filesystem::temp_directory_path() / name).string();
  SavePngFile(&shot, CFilePath(kept));
  return difference + " (shot kept in " + kept + ")";
}

}  // namespace app_display
