#pragma once
// The window service over SDL2. One SDL window per engine window: the menu strip (when the
// window has one) is the window's top kMenuStripHeight rows, the client area the rest. The
// picture goes through one streaming texture of the client's size, updated by the presented
// rectangles and drawn once per frame at Flush.

#include <SDL.h>

#include <atomic>
#include <memory>
#include <vector>

#include "platform/client_placement.h"
#include "platform/input_events.h"
#include "platform/sdl/sdl_composition.h"
#include "platform/sdl/sdl_window_map.h"
#include "platform/window.h"

namespace platform::sdl {

class CSdlWindow final : public CPlatformWindow {
 public:
  ~CSdlWindow() override;

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;
  // The menus and dialogs composed at the picture's size in full screen (made on first use).
  SDL_Texture* overlay = nullptr;
  int overlayWidth = 0;
  int overlayHeight = 0;
  bool menuStrip = false;
  bool fullScreen = false;
  int logicalWidth = 0;  // the client size in full screen
  int logicalHeight = 0;
  // The pointer as the window's own events last placed it, in window pixels (the picture's in
  // full screen); not inside before the first event tells where it is.
  bool pointerInside = false;
  int pointerX = 0;
  int pointerY = 0;
  // The input method's composition, drawn over the picture while the player composes.
  CSdlComposition composition;
  // The screen no longer shows the latest overlay or the window changed: the next flush draws
  // everything.
  bool stale = true;
  // The picture's rectangles presented since the last flush, as one box in client pixels.
  SDL_Rect damage{0, 0, 0, 0};
  // Drawn by SDL's software renderer into the window's own image, which keeps what was drawn:
  // a flush that has only new picture to show copies and sends just the damaged box.
  bool softwareRenderer = false;
  Uint32 lastDrawnTicks = 0;
  // A show the window manager has not carried out yet: asked again at every poll until it is.
  CPendingShow show;
};

class CSdlWindows final : public IWindowService {
 public:
  CSdlWindows();
  ~CSdlWindows() override;

  WindowHandle MainWindow() const override { return m_main.load(); }
  void SetMainWindow(WindowHandle window) override { m_main.store(window); }
  void Invalidate(WindowHandle window, bool erase) override {}
  void Raise(WindowHandle window) override;

  WindowHandle CreateWindow(const WindowCreateParams& params) override;
  void FreeWindow(WindowHandle window) override;
  bool GetWindowRect(WindowHandle window, WindowRect& out) override;
  bool GetClientSize(WindowHandle window, int& width, int& height) override;
  bool GetClientOrigin(WindowHandle window, int& x, int& y) override;
  WindowRect GetFrameExtents(WindowHandle window) override;
  bool MoveWindow(WindowHandle window, int left, int top) override;
  bool SetClientSize(WindowHandle window, int width, int height) override;
  void Show(WindowHandle window, ShowCommand command) override;
  bool IsVisible(WindowHandle window) override;
  bool IsMinimised(WindowHandle window) override;
  bool IsMaximised(WindowHandle window) override;
  void Focus(WindowHandle window) override;
  void SetResizable(WindowHandle window, bool resizable) override;
  void SetMenuStrip(WindowHandle window, bool present) override;
  void SetTitle(WindowHandle window, const std::string& title) override;
  WindowRect GetDisplayBounds(WindowHandle window) override;
  std::vector<DisplayMode> ListDisplayModes() override;
  DisplayMode GetDesktopMode() override;
  bool CanChangeDisplayMode() override;
  bool EnterFullScreen(WindowHandle window, const DisplayMode* mode, int logicalWidth,
                       int logicalHeight) override;
  bool LeaveFullScreen(WindowHandle window) override;
  bool IsFullScreen(WindowHandle window) override;
  // Where the window's client area lies in its own pixels, as pointer positions are reported in
  // them; false for an unknown window.
  bool GetClientPlacement(WindowHandle window, ClientPlacement& out);
  // The window's composition window; null for an unknown window.
  CSdlComposition* CompositionOf(WindowHandle window);
  void Present(WindowHandle window, int x, int y, int width, int height, const uint32_t* pixels,
               int pitch) override;
  // Draws only when something changed since the last flush (a presented rectangle, the
  // window shown, moved to full screen or exposed, the overlay told to change, the pointer
  // moved over it), and at least every kOverlayRefreshMs for an overlay that changed
  // unannounced: an idle game leaves the processor alone. Where only the picture changed and
  // the window draws with the software renderer, only the damaged box is copied and sent.
  void Flush(WindowHandle window) override;
  // The next flush of the window draws even though no picture changed (the overlay did).
  void MarkStale(WindowHandle window);
  // Follows the pointer through the window's motion, button and enter/leave events; every
  // event taken from SDL passes here, whoever takes it.
  void TrackPointer(const SDL_Event& event);
  // A key or button released while a modal loop takes the events. When its press went to the
  // program (the press that opened a box, a menu or a dialog), the release is kept for
  // HandBackModalReleases; a release of a press the loop took itself concerns the program not.
  void NoteModalRelease(const SDL_Event& event);
  // Once a modal loop is over, the program hears the releases kept by NoteModalRelease, as it
  // heard their presses: a key or button it saw go down never stays down for it, so that the
  // control that such a press held and the key filter's hold are free for the next press.
  void HandBackModalReleases();
  void SetOverlayHook(OverlayHook hook) override { m_overlay = std::move(hook); }
  bool GetCursorPos(int& x, int& y) override;
  void SetCursorPos(int x, int y) override;
  void ShowCursor(bool show) override;
  void SetCapture(WindowHandle window) override;
  void ReleaseCapture() override;
  bool IsKeyDown(int virtualKey) override { return m_translator.IsKeyDown(virtualKey); }
  void NoteKeyState(int virtualKey, bool down) override { m_translator.NoteKey(virtualKey, down); }
  void SetScreenSaverAllowed(bool allowed) override;
  void PollEvents() override;
  // While on, the player's input (keys, pointer, wheel, text, focus) is dropped as it comes.
  void IgnorePlayerInput(bool ignore) { m_ignoreInput = ignore; }

  void FreeAll();

 private:
  CSdlWindow* Find(WindowHandle window) const;
  CSdlWindow* FindById(Uint32 id) const;
  // The texture holds the client area's picture; remade (black) when the client size changed.
  bool EnsureTexture(CSdlWindow& window);
  // Draws the strip, the whole picture, the composition and the overlay, and presents them.
  void DrawWhole(CSdlWindow& window);
  // Copies the picture's damaged box into the window's image and sends only that box.
  void DrawDamage(CSdlWindow& window);
  void AppendEvent(const SDL_Event& event, std::vector<InputEvent>& batch, CSdlWindow*& target);

  std::atomic<WindowHandle> m_main{nullptr};
  std::atomic<WindowHandle> m_raiseRequest{nullptr};
  std::vector<std::unique_ptr<CSdlWindow>> m_windows;
  CEventTranslator m_translator;
  OverlayHook m_overlay;
  bool m_ignoreInput = false;
  // The releases NoteModalRelease kept, one per key or button, in the order they came.
  std::vector<SDL_Event> m_modalReleases;
};

}  // namespace platform::sdl
