#pragma once
// The windows the engine sees: an opaque handle with a window procedure, and the window
// service every backend implements (the headless one for tests, SDL2 for the player).
//
// Coordinates: "screen" is the display's (in full screen, the logical display of the mode in
// use, so that a picture scaled onto a larger desktop still reads as that mode); "client" is the
// picture area of a window, below its menu strip when it has one.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window_messages.h"

namespace platform {

class CPlatformWindow;
using WindowHandle = CPlatformWindow*;

// Receives every message sent or dispatched to a window; its answer is the send's result.
using WindowProc = LPARAM (*)(WindowHandle window, uint32_t message, WPARAM wParam, LPARAM lParam);

// A window of whichever backend made it. Each backend derives its own window type from this
// one, so several backends can live in one program; the engine only passes handles around.
class CPlatformWindow {
 public:
  virtual ~CPlatformWindow() = default;

  WindowProc GetProc() const { return m_proc; }
  void SetProc(WindowProc proc) { m_proc = proc; }
  // One pointer the window's owner keeps with it (the main window object).
  void* GetUserData() const { return m_userData; }
  void SetUserData(void* data) { m_userData = data; }

 private:
  WindowProc m_proc = nullptr;
  void* m_userData = nullptr;
};

// Left, top, right, bottom; right and bottom exclusive.
struct WindowRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr bool Contains(int x, int y) const {
    return left <= x && x < right && top <= y && y < bottom;
  }
  friend constexpr bool operator==(const WindowRect&, const WindowRect&) = default;
};

// A display mode; the depth is bytes per pixel x 8 (a 24-bit desktop stored in 32-bit pixels
// counts as 32).
struct DisplayMode {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  friend constexpr bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

// Height in pixels of a window's menu strip above its client area (a 16-pixel font with
// padding).
inline constexpr int kMenuStripHeight = 22;

struct WindowCreateParams {
  std::string title;  // Shift-JIS
  int clientWidth = 0;
  int clientHeight = 0;
  bool resizable = false;
  bool menuStrip = false;
  WindowProc proc = nullptr;
};

enum class ShowCommand { Hide, Show, Minimise, Restore };

// Draws over the picture just before a frame reaches the screen (the menu bar and the dialogs).
using OverlayHook = std::function<void(WindowHandle window)>;

// The window system. The defaults answer as a machine without a display does: no window can be
// made, and every query of a missing window fails.
class IWindowService {
 public:
  virtual ~IWindowService() = default;
  // The program's main window, or null while none exists.
  virtual WindowHandle MainWindow() const = 0;
  virtual void SetMainWindow(WindowHandle window) = 0;
  // Asks for the whole client area of `window` to be repainted; null means every window.
  virtual void Invalidate(WindowHandle window, bool erase) = 0;
  // Shows `window` normally and brings it to the front. May be called from any thread; a
  // backend with an event thread queues the request there. Null does nothing.
  virtual void Raise(WindowHandle window) {}

  // Makes a hidden window of the client size, placed by the backend; null when it cannot.
  virtual WindowHandle CreateWindow(const WindowCreateParams& params) { return nullptr; }
  // Frees the window at once; no message is sent (platform::DestroyWindow sends WM_DESTROY).
  virtual void FreeWindow(WindowHandle window) {}

  // Placement. The window rectangle is the outer frame in screen coordinates, the window
  // manager's borders included; false when unknown.
  virtual bool GetWindowRect(WindowHandle window, WindowRect& out) { return false; }
  virtual bool GetClientSize(WindowHandle window, int& width, int& height) { return false; }
  // The screen position of the client area's top-left pixel.
  virtual bool GetClientOrigin(WindowHandle window, int& x, int& y) { return false; }
  // The borders the window manager adds around the client area and menu strip: left, top,
  // right, bottom thicknesses.
  virtual WindowRect GetFrameExtents(WindowHandle window) { return {}; }
  // Moves the outer frame's corner to (left, top).
  virtual bool MoveWindow(WindowHandle window, int left, int top) { return false; }
  virtual bool SetClientSize(WindowHandle window, int width, int height) { return false; }
  virtual void Show(WindowHandle window, ShowCommand command) {}
  virtual bool IsVisible(WindowHandle window) { return false; }
  virtual bool IsMinimised(WindowHandle window) { return false; }
  virtual bool IsMaximised(WindowHandle window) { return false; }
  virtual void Focus(WindowHandle window) {}
  virtual void SetResizable(WindowHandle window, bool resizable) {}
  virtual void SetMenuStrip(WindowHandle window, bool present) {}
  virtual void SetTitle(WindowHandle window, const std::string& title) {}

  // The display. Bounds of the display the window is on (the primary one without a window).
  virtual WindowRect GetDisplayBounds(WindowHandle window) { return {}; }
  virtual std::vector<DisplayMode> ListDisplayModes() { return {}; }
  virtual DisplayMode GetDesktopMode() { return {}; }
  // False where programs cannot change the display mode (Wayland): full screen is then always
  // the desktop's.
  virtual bool CanChangeDisplayMode() { return false; }
  // Full screen at a listed mode (mode given) or on the desktop with the picture of the
  // logical size scaled and centred (mode null). The client area then is the mode's size, or
  // the logical size, and pointer positions are reported in it.
  virtual bool EnterFullScreen(WindowHandle window, const DisplayMode* mode, int logicalWidth,
                               int logicalHeight) {
    return false;
  }
  virtual bool LeaveFullScreen(WindowHandle window) { return false; }
  virtual bool IsFullScreen(WindowHandle window) { return false; }

  // The picture. Copies a rectangle of 32-bit pixels (0xAARRGGBB words, pitch in pixels, the
  // pointer at the rectangle's first pixel) to (x, y) of the client area; nothing reaches the
  // screen before Flush.
  virtual void Present(WindowHandle window, int x, int y, int width, int height,
                       const uint32_t* pixels, int pitch) {}
  // Ends a frame: the presented picture, then the overlay, reach the screen.
  virtual void Flush(WindowHandle window) {}
  virtual void SetOverlayHook(OverlayHook hook) {}

  // Pointer and keyboard. Screen coordinates.
  virtual bool GetCursorPos(int& x, int& y) { return false; }
  virtual void SetCursorPos(int x, int y) {}
  virtual void ShowCursor(bool show) {}
  virtual void SetCapture(WindowHandle window) {}
  virtual void ReleaseCapture() {}
  // The key or mouse button (virtual-key code) is down as of the message being handled: as it
  // stood when the message taken last from the queue was made (between messages, after them all).
  virtual bool IsKeyDown(int virtualKey) { return false; }
  // The key or mouse button goes down or up by a message posted without an event of the
  // backend's own (a replayed record's): IsKeyDown follows it from the message posted next on,
  // once that message is taken.
  virtual void NoteKeyState(int virtualKey, bool down) {}
  // Whether the screen saver (and the display's power saving) may start while the program runs.
  virtual void SetScreenSaverAllowed(bool allowed) {}

  // Turns the events waiting for the program's windows into posted messages.
  virtual void PollEvents() {}
};

// Where the engine reads the pointer (screen coordinates, as GetCursorPos answers them): the
// window service's GetCursorPos, or the reader installed in its place (a run's record notes
// what its run read, and its replay answers the same). Installing answers the reader replaced;
// an empty one brings the window service back.
using PointerReader = std::function<bool(int& x, int& y)>;
PointerReader SetPointerReader(PointerReader reader);
bool ReadPointer(int& x, int& y);

}  // namespace platform
