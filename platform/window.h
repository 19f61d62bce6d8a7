#pragma once
// The main window as the engine sees it: an opaque handle, and the repaint request.

namespace platform {

// A window of whichever backend made it. Each backend derives its own window type from this
// one, so several backends can live in one program; the engine only passes handles around.
class CPlatformWindow {
 public:
  virtual ~CPlatformWindow() = default;
};
using WindowHandle = CPlatformWindow*;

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
};

}  // namespace platform
