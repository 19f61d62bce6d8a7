#include "platform/sdl/sdl_windows.h"

#include <algorithm>
#include <cstring>

#include "platform/sdl/sdl_display_watch.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_renderer_choice.h"
#include "platform/sjis_conversion.h"

namespace platform::sdl {
namespace {

// The menu strip's colour until the menu draws itself over it.
constexpr Uint8 kStripGrey = 0xE0;
// The longest an unchanged window goes without being drawn again, in milliseconds.
constexpr Uint32 kOverlayRefreshMs = 500;

int StripOf(const CSdlWindow& window) {
  return window.menuStrip && !window.fullScreen ? kMenuStripHeight : 0;
}

// Tells the window manager what the window allows (defined at the end of the file).
void ShowSizeLockInHints(SDL_Window* window, bool resizable);

int DepthOf(Uint32 format) { return SDL_BYTESPERPIXEL(format) * 8; }

// What the player does, as opposed to what befalls the window (exposed, moved, closed, ...).
bool IsPlayerInput(InputEventKind kind) {
  switch (kind) {
    case InputEventKind::FocusGained:
    case InputEventKind::FocusLost:
    case InputEventKind::KeyDown:
    case InputEventKind::KeyUp:
    case InputEventKind::PointerMove:
    case InputEventKind::ButtonDown:
    case InputEventKind::ButtonUp:
    case InputEventKind::Wheel:
    case InputEventKind::TextInput:
    case InputEventKind::TextEditing: return true;
    default: return false;
  }
}

}  // namespace

CSdlWindow::~CSdlWindow() {
  // A display that went away is not spoken to again; the process ends soon.
  if (DisplayLost()) return;
  composition.Release();
  if (overlay != nullptr) SDL_DestroyTexture(overlay);
  if (texture != nullptr) SDL_DestroyTexture(texture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) {
    ForgetWindowDisplay(window);
    SDL_DestroyWindow(window);
  }
}

CSdlWindows::CSdlWindows() = default;

CSdlWindows::~CSdlWindows() { FreeAll(); }

void CSdlWindows::FreeAll() {
  m_windows.clear();
  m_main.store(nullptr);
}

CSdlWindow* CSdlWindows::Find(WindowHandle window) const {
  for (const auto& own : m_windows) {
    if (own.get() == window) return own.get();
  }
  return nullptr;
}

CSdlWindow* CSdlWindows::FindById(Uint32 id) const {
  for (const auto& own : m_windows) {
    if (SDL_GetWindowID(own->window) == id) return own.get();
  }
  return nullptr;
}

void CSdlWindows::Raise(WindowHandle window) {
  // Called from the instance guard's thread: SDL's windows belong to the main thread, which
  // carries the request out at its next poll.
  if (window != nullptr) m_raiseRequest.store(window);
}

WindowHandle CSdlWindows::CreateWindow(const WindowCreateParams& params) {
  if (DisplayLost()) return nullptr;
  const CMakingWindow making;
  auto own = std::make_unique<CSdlWindow>();
  own->menuStrip = params.menuStrip;
  const int width = std::max(params.clientWidth, 1);
  const int height = std::max(params.clientHeight, 1) + StripOf(*own);
  Uint32 flags = SDL_WINDOW_HIDDEN | (params.resizable ? SDL_WINDOW_RESIZABLE : 0);
  own->window = SDL_CreateWindow(Utf8FromShiftJis(params.title).c_str(), SDL_WINDOWPOS_UNDEFINED,
                                 SDL_WINDOWPOS_UNDEFINED, width, height, flags);
  if (own->window == nullptr) return nullptr;
  WatchWindowDisplay(own->window);
  ShowSizeLockInHints(own->window, params.resizable);
  own->renderer = CreateWindowRenderer(own->window);
  if (own->renderer == nullptr) return nullptr;
  WatchWindowDisplay(own->window);
  own->softwareRenderer = IsSoftwareRenderer(own->renderer);
  SDL_SetRenderDrawBlendMode(own->renderer, SDL_BLENDMODE_NONE);
  m_windows.push_back(std::move(own));
  return m_windows.back().get();
}

void CSdlWindows::FreeWindow(WindowHandle window) {
  if (m_raiseRequest.load() == window) m_raiseRequest.store(nullptr);
  std::erase_if(m_windows, [window](const auto& own) { return own.get() == window; });
}

WindowRect CSdlWindows::GetFrameExtents(WindowHandle window) {
  CSdlWindow* own = Find(window);
  if (own == nullptr || own->fullScreen) return {};
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(own->window, &top, &left, &bottom, &right) != 0) return {};
  return {left, top, right, bottom};
}

bool CSdlWindows::GetWindowRect(WindowHandle window, WindowRect& out) {
  CSdlWindow* own = Find(window);
  if (own == nullptr) return false;
  if (own->fullScreen) {
    out = {0, 0, own->logicalWidth, own->logicalHeight};
    return true;
  }
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(own->window, &x, &y);
  SDL_GetWindowSize(own->window, &w, &h);
  const WindowRect borders = GetFrameExtents(window);
  out = {x - borders.left, y - borders.top, x + w + borders.right, y + h + borders.bottom};
  return true;
}

bool CSdlWindows::GetClientSize(WindowHandle window, int& width, int& height) {
  CSdlWindow* own = Find(window);
  if (own == nullptr) return false;
  if (own->fullScreen) {
    width = own->logicalWidth;
    height = own->logicalHeight;
    return true;
  }
  SDL_GetWindowSize(own->window, &width, &height);
  height = std::max(height - StripOf(*own), 0);
  return true;
}

bool CSdlWindows::GetClientOrigin(WindowHandle window, int& x, int& y) {
  CSdlWindow* own = Find(window);
  if (own == nullptr) return false;
  if (own->fullScreen) {
    x = y = 0;
    return true;
  }
  SDL_GetWindowPosition(own->window, &x, &y);
  y += StripOf(*own);
  return true;
}

bool CSdlWindows::MoveWindow(WindowHandle window, int left, int top) {
  CSdlWindow* own = Find(window);
  if (own == nullptr || DisplayLost() || own->fullScreen) return false;
  const WindowRect borders = GetFrameExtents(window);
  SDL_SetWindowPosition(own->window, left + borders.left, top + borders.top);
  return true;
}

bool CSdlWindows::SetClientSize(WindowHandle window, int width, int height) {
  CSdlWindow* own = Find(window);
  if (own == nullptr || DisplayLost() || own->fullScreen) return false;
  SDL_SetWindowSize(own->window, std::max(width, 1), std::max(height, 1) + StripOf(*own));
  return true;
}

void CSdlWindows::Show(WindowHandle window, ShowCommand command) {
  CSdlWindow* own = Find(window);
  if (own == nullptr || DisplayLost()) return;
  switch (command) {
    case ShowCommand::Hide:
      own->show.pending = false;
      SDL_HideWindow(own->window);
      break;
    case ShowCommand::Show: ShowWindowWhenMapped(own->window, own->show, kShowPatienceMs); break;
    case ShowCommand::Minimise: SDL_MinimizeWindow(own->window); break;
    case ShowCommand::Restore:
      // A minimised window is unmapped: restored only once it is mapped again.
      if (ShowWindowWhenMapped(own->window, own->show, kShowPatienceMs))
        SDL_RestoreWindow(own->window);
      break;
  }
}

bool CSdlWindows::IsVisible(WindowHandle window) {
  CSdlWindow* own = Find(window);
  return own != nullptr && (SDL_GetWindowFlags(own->window) & SDL_WINDOW_SHOWN) != 0;
}

bool CSdlWindows::IsMinimised(WindowHandle window) {
  CSdlWindow* own = Find(window);
  return own != nullptr && (SDL_GetWindowFlags(own->window) & SDL_WINDOW_MINIMIZED) != 0;
}

bool CSdlWindows::IsMaximised(WindowHandle window) {
  CSdlWindow* own = Find(window);
  return own != nullptr && (SDL_GetWindowFlags(own->window) & SDL_WINDOW_MAXIMIZED) != 0;
}

void CSdlWindows::Focus(WindowHandle window) {
  if (DisplayLost()) return;
  if (CSdlWindow* own = Find(window)) SDL_RaiseWindow(own->window);
}

void CSdlWindows::SetResizable(WindowHandle window, bool resizable) {
  if (DisplayLost()) return;
  if (CSdlWindow* own = Find(window)) {
    SDL_SetWindowResizable(own->window, resizable ? SDL_TRUE : SDL_FALSE);
    ShowSizeLockInHints(own->window, resizable);
  }
}

void CSdlWindows::SetMenuStrip(WindowHandle window, bool present) {
  CSdlWindow* own = Find(window);
  if (own == nullptr || own->menuStrip == present) return;
  int width = 0, height = 0;
  GetClientSize(window, width, height);
  own->menuStrip = present;
  own->stale = true;
  SetClientSize(window, width, height);
}

void CSdlWindows::SetTitle(WindowHandle window, const std::string& title) {
  if (DisplayLost()) return;
  if (CSdlWindow* own = Find(window))
    SDL_SetWindowTitle(own->window, Utf8FromShiftJis(title).c_str());
}

WindowRect CSdlWindows::GetDisplayBounds(WindowHandle window) {
  CSdlWindow* own = Find(window);
  if (own != nullptr && own->fullScreen) return {0, 0, own->logicalWidth, own->logicalHeight};
  int display = own != nullptr ? SDL_GetWindowDisplayIndex(own->window) : 0;
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(std::max(display, 0), &bounds) != 0) return {};
  return {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
}

std::vector<DisplayMode> CSdlWindows::ListDisplayModes() {
  std::vector<DisplayMode> modes;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
    DisplayMode ours{mode.w, mode.h, DepthOf(mode.format)};
    // One entry per size and depth; SDL lists each refresh rate apart.
    if (std::find(modes.begin(), modes.end(), ours) == modes.end()) modes.push_back(ours);
  }
  return modes;
}

DisplayMode CSdlWindows::GetDesktopMode() {
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return {};
  return {mode.w, mode.h, DepthOf(mode.format)};
}

bool CSdlWindows::CanChangeDisplayMode() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver == nullptr || std::strcmp(driver, "wayland") != 0;
}

bool CSdlWindows::EnterFullScreen(WindowHandle window, const DisplayMode* mode, int logicalWidth,
                                  int logicalHeight) {
  CSdlWindow* own = Find(window);
  if (own == nullptr || DisplayLost()) return false;
  if (mode != nullptr) {
    if (!CanChangeDisplayMode()) return false;
    SDL_DisplayMode wanted{};
    bool found = false;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count && !found; ++i) {
      found = SDL_GetDisplayMode(0, i, &wanted) == 0 && wanted.w == mode->width &&
              wanted.h == mode->height && DepthOf(wanted.format) == mode->bitsPerPixel;
    }
    if (!found || SDL_SetWindowDisplayMode(own->window, &wanted) != 0 ||
        SDL_SetWindowFullscreen(own->window, SDL_WINDOW_FULLSCREEN) != 0) {
      return false;
    }
    own->logicalWidth = mode->width;
    own->logicalHeight = mode->height;
  } else {
    if (SDL_SetWindowFullscreen(own->window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
    own->logicalWidth = logicalWidth;
    own->logicalHeight = logicalHeight;
  }
  own->fullScreen = true;
  own->stale = true;
  // The picture keeps its proportions, centred; pointer events come back in its coordinates.
  SDL_RenderSetLogicalSize(own->renderer, own->logicalWidth, own->logicalHeight);
  return true;
}

bool CSdlWindows::LeaveFullScreen(WindowHandle window) {
  CSdlWindow* own = Find(window);
  if (own == nullptr || DisplayLost()) return false;
  if (own->fullScreen && SDL_SetWindowFullscreen(own->window, 0) != 0) return false;
  own->fullScreen = false;
  own->stale = true;
  SDL_RenderSetLogicalSize(own->renderer, 0, 0);
  return true;
}

bool CSdlWindows::IsFullScreen(WindowHandle window) {
  CSdlWindow* own = Find(window);
  return own != nullptr && own->fullScreen;
}

bool CSdlWindows::GetClientPlacement(WindowHandle window, ClientPlacement& out) {
  CSdlWindow* own = Find(window);
  if (own == nullptr) return false;
  out = ClientPlacement();
  SDL_GetWindowSize(own->window, &out.windowWidth, &out.windowHeight);
  out.menuStrip = StripOf(*own);
  out.fullScreen = own->fullScreen;
  if (own->fullScreen) {
    out.logicalWidth = own->logicalWidth;
    out.logicalHeight = own->logicalHeight;
  }
  return true;
}

CSdlComposition* CSdlWindows::CompositionOf(WindowHandle window) {
  CSdlWindow* own = Find(window);
  return own != nullptr ? &own->composition : nullptr;
}

bool CSdlWindows::EnsureTexture(CSdlWindow& own) {
  int width = 0, height = 0;
  GetClientSize(&own, width, height);
  if (width <= 0 || height <= 0) return false;
  if (own.texture != nullptr && own.textureWidth == width && own.textureHeight == height)
    return true;
  if (own.texture != nullptr) SDL_DestroyTexture(own.texture);
  // The software renderer copies rows unchanged into the window's image when the texture has the
  // image's format; the picture's alpha byte is not shown either way.
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  if (own.softwareRenderer && SDL_GetWindowPixelFormat(own.window) == SDL_PIXELFORMAT_RGB888)
    format = SDL_PIXELFORMAT_RGB888;
  own.texture =
      SDL_CreateTexture(own.renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (own.texture == nullptr) return false;
  SDL_SetTextureBlendMode(own.texture, SDL_BLENDMODE_NONE);
  own.textureWidth = width;
  own.textureHeight = height;
  own.stale = true;
  // A new texture starts black, as a freshly shown window.
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(own.texture, nullptr, &pixels, &pitch) == 0) {
    for (int row = 0; row < height; ++row)
      std::memset(static_cast<char*>(pixels) + row * pitch, 0, width * 4u);
    SDL_UnlockTexture(own.texture);
  }
  return true;
}

void CSdlWindows::Present(WindowHandle window, int x, int y, int width, int height,
                          const uint32_t* pixels, int pitch) {
  CSdlWindow* own = Find(window);
  if (own == nullptr || DisplayLost() || !EnsureTexture(*own)) return;
  SDL_Rect area{x, y, width, height};
  SDL_Rect bounds{0, 0, own->textureWidth, own->textureHeight};
  SDL_Rect clipped{};
  if (!SDL_IntersectRect(&area, &bounds, &clipped)) return;
  const uint32_t* first = pixels + static_cast<ptrdiff_t>(clipped.y - y) * pitch + (clipped.x - x);
  SDL_UpdateTexture(own->texture, &clipped, first, pitch * 4);
  if (SDL_RectEmpty(&own->damage)) {
    own->damage = clipped;
  } else {
    SDL_UnionRect(&own->damage, &clipped, &own->damage);
  }
}

void CSdlWindows::MarkStale(WindowHandle window) {
  if (CSdlWindow* own = Find(window)) own->stale = true;
}

void CSdlWindows::Flush(WindowHandle window) {
  CSdlWindow* own = Find(window);
  if (own == nullptr || DisplayLost()) return;
  const Uint32 now = SDL_GetTicks();
  const bool pictureChanged = !SDL_RectEmpty(&own->damage);
  if (!own->stale && !pictureChanged && now - own->lastDrawnTicks < kOverlayRefreshMs) return;
  if (!EnsureTexture(*own)) return;
  // The overlay draws over the picture only in full screen or in a modal loop, which marks the
  // window stale every frame; the composition is drawn over it while shown.
  const bool damageOnly = own->softwareRenderer && !own->stale && pictureChanged &&
                          !own->fullScreen && !own->composition.IsShown() &&
                          now - own->lastDrawnTicks < kOverlayRefreshMs;
  if (damageOnly) {
    DrawDamage(*own);
  } else {
    DrawWhole(*own);
    own->stale = false;
    own->lastDrawnTicks = now;
  }
  own->damage = SDL_Rect{0, 0, 0, 0};
}

void CSdlWindows::DrawWhole(CSdlWindow& own) {
  const int strip = StripOf(own);
  // A window picture and strip cover the window whole; full screen shows bands beside them.
  if (own.fullScreen) {
    SDL_SetRenderDrawColor(own.renderer, 0, 0, 0, 0xFF);
    SDL_RenderClear(own.renderer);
  }
  if (strip > 0) {
    SDL_SetRenderDrawColor(own.renderer, kStripGrey, kStripGrey, kStripGrey, 0xFF);
    SDL_Rect band{0, 0, own.textureWidth, strip};
    SDL_RenderFillRect(own.renderer, &band);
  }
  SDL_Rect target{0, strip, own.textureWidth, own.textureHeight};
  SDL_RenderCopy(own.renderer, own.texture, nullptr, &target);
  own.composition.Draw(own.renderer, strip);
  if (m_overlay) m_overlay(&own);
  SDL_RenderPresent(own.renderer);
}

void CSdlWindows::DrawDamage(CSdlWindow& own) {
  SDL_Rect target = own.damage;
  target.y += StripOf(own);
  SDL_RenderCopy(own.renderer, own.texture, &own.damage, &target);
  // The software renderer's present sends the whole image; the same drawing, then only the box.
  SDL_RenderFlush(own.renderer);
  SDL_UpdateWindowSurfaceRects(own.window, &target, 1);
}

void CSdlWindows::SetScreenSaverAllowed(bool allowed) {
  if (DisplayLost()) return;
  if (allowed) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
}

bool CSdlWindows::GetCursorPos(int& x, int& y) {
  if (DisplayLost()) return false;
  CSdlWindow* own = Find(m_main.load());
  if (own != nullptr && own->fullScreen) {
    int windowX = 0, windowY = 0;
    SDL_GetMouseState(&windowX, &windowY);
    float logicalX = 0, logicalY = 0;
    SDL_RenderWindowToLogical(own->renderer, windowX, windowY, &logicalX, &logicalY);
    x = static_cast<int>(logicalX);
    y = static_cast<int>(logicalY);
    return true;
  }
  // Over the window, its own motion and button events tell where the pointer is, as they tell
  // the messages. SDL's global state can lag behind them (under X with XInput 2 it asks the
  // server anew only after some raw input events): a click that came after a move would be
  // placed where the pointer stood at the click before.
  if (own != nullptr && own->pointerInside) {
    SDL_GetWindowPosition(own->window, &x, &y);
    x += own->pointerX;
    y += own->pointerY;
    return true;
  }
  SDL_GetGlobalMouseState(&x, &y);
  return true;
}

void CSdlWindows::SetCursorPos(int x, int y) {
  if (DisplayLost()) return;
  CSdlWindow* own = Find(m_main.load());
  if (own != nullptr && own->fullScreen) {
    int windowX = 0, windowY = 0;
    SDL_RenderLogicalToWindow(own->renderer, static_cast<float>(x), static_cast<float>(y), &windowX,
                              &windowY);
    SDL_WarpMouseInWindow(own->window, windowX, windowY);
    return;
  }
  SDL_WarpMouseGlobal(x, y);
}

void CSdlWindows::ShowCursor(bool show) {
  if (!DisplayLost()) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void CSdlWindows::SetCapture(WindowHandle window) {
  if (!DisplayLost()) SDL_CaptureMouse(SDL_TRUE);
}

void CSdlWindows::ReleaseCapture() {
  if (!DisplayLost()) SDL_CaptureMouse(SDL_FALSE);
}

void CSdlWindows::AppendEvent(const SDL_Event& event, std::vector<InputEvent>& batch,
                              CSdlWindow*& target) {
  auto pointerWindow = [this, &target](Uint32 id) {
    CSdlWindow* own = FindById(id);
    if (own != nullptr) target = own;
    return own;
  };
  InputEvent out;
  switch (event.type) {
    case SDL_QUIT:
      // SDL raises it for SIGINT and SIGTERM only: closing the last window does not quit.
      out.kind = InputEventKind::Terminate;
      if (target == nullptr) target = Find(m_main.load());
      break;
    case SDL_WINDOWEVENT: {
      CSdlWindow* own = pointerWindow(event.window.windowID);
      if (own == nullptr) return;
      // Whatever happened to the window, what it shows is drawn anew.
      own->stale = true;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = InputEventKind::FocusGained; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.kind = InputEventKind::FocusLost; break;
        case SDL_WINDOWEVENT_MINIMIZED: out.kind = InputEventKind::Minimised; break;
        case SDL_WINDOWEVENT_MAXIMIZED: out.kind = InputEventKind::Maximised; break;
        case SDL_WINDOWEVENT_EXPOSED: out.kind = InputEventKind::Exposed; break;
        case SDL_WINDOWEVENT_CLOSE: out.kind = InputEventKind::CloseRequested; break;
        case SDL_WINDOWEVENT_RESTORED:
          out.kind = InputEventKind::Restored;
          GetClientSize(own, out.x, out.y);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (own->fullScreen) return;
          out.kind = InputEventKind::Resized;
          GetClientSize(own, out.x, out.y);
          break;
        case SDL_WINDOWEVENT_MOVED:
          if (own->fullScreen) return;
          out.kind = InputEventKind::Moved;
          GetClientOrigin(own, out.x, out.y);
          break;
        default: return;
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (pointerWindow(event.key.windowID) == nullptr) return;
      out.kind = event.type == SDL_KEYDOWN ? InputEventKind::KeyDown : InputEventKind::KeyUp;
      out.virtualKey = VirtualKeyFromScancode(event.key.keysym.scancode);
      out.scanCode = event.key.keysym.scancode;
      out.repeat = event.key.repeat != 0;
      if (out.virtualKey == 0) return;
      break;
    case SDL_MOUSEMOTION: {
      CSdlWindow* own = pointerWindow(event.motion.windowID);
      if (own == nullptr) return;
      out.kind = InputEventKind::PointerMove;
      out.x = event.motion.x;
      out.y = event.motion.y - StripOf(*own);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      CSdlWindow* own = pointerWindow(event.button.windowID);
      if (own == nullptr) return;
      switch (event.button.button) {
        case SDL_BUTTON_LEFT: out.button = MouseButton::Left; break;
        case SDL_BUTTON_RIGHT: out.button = MouseButton::Right; break;
        case SDL_BUTTON_MIDDLE: out.button = MouseButton::Middle; break;
        default: return;
      }
      out.kind =
          event.type == SDL_MOUSEBUTTONDOWN ? InputEventKind::ButtonDown : InputEventKind::ButtonUp;
      out.x = event.button.x;
      out.y = event.button.y - StripOf(*own);
      break;
    }
    case SDL_MOUSEWHEEL: {
      CSdlWindow* own = pointerWindow(event.wheel.windowID);
      if (own == nullptr || event.wheel.y == 0) return;
      out.kind = InputEventKind::Wheel;
      out.wheelSteps =
          event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      SDL_GetMouseState(&out.x, &out.y);
      out.y -= StripOf(*own);
      break;
    }
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_TEXTEDITING_EXT:
      if (pointerWindow(TextEventWindow(event)) == nullptr) return;
      TextEventFromSdl(event, out);
      break;
    default: return;
  }
  if (m_ignoreInput && IsPlayerInput(out.kind)) return;
  batch.push_back(out);
}

void CSdlWindows::TrackPointer(const SDL_Event& event) {
  const auto place = [this](Uint32 windowId, int x, int y) {
    if (CSdlWindow* own = FindById(windowId)) {
      own->pointerX = x;
      own->pointerY = y;
      own->pointerInside = true;
      // The overlay may light up what lies under the pointer.
      own->stale = true;
    }
  };
  switch (event.type) {
    case SDL_MOUSEMOTION: place(event.motion.windowID, event.motion.x, event.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: place(event.button.windowID, event.button.x, event.button.y); break;
    case SDL_WINDOWEVENT:
      if (event.window.event != SDL_WINDOWEVENT_LEAVE) break;
      if (CSdlWindow* own = FindById(event.window.windowID)) own->pointerInside = false;
      break;
    default: break;
  }
}

namespace {

// The virtual key a key's or button's release lets go of; 0 for any other event.
int ReleasedKey(const SDL_Event& event) {
  if (event.type == SDL_KEYUP) return VirtualKeyFromScancode(event.key.keysym.scancode);
  if (event.type != SDL_MOUSEBUTTONUP) return 0;
  switch (event.button.button) {
    case SDL_BUTTON_LEFT: return VK_LBUTTON;
    case SDL_BUTTON_RIGHT: return VK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return VK_MBUTTON;
    default: return 0;
  }
}

}  // namespace

void CSdlWindows::NoteModalRelease(const SDL_Event& event) {
  const int key = ReleasedKey(event);
  if (key == 0 || !m_translator.IsKeyDownByEvents(key)) return;
  const bool kept =
      std::any_of(m_modalReleases.begin(), m_modalReleases.end(),
                  [key](const SDL_Event& release) { return ReleasedKey(release) == key; });
  if (!kept) m_modalReleases.push_back(event);
}

void CSdlWindows::HandBackModalReleases() {
  std::vector<SDL_Event> releases;
  releases.swap(m_modalReleases);
  for (const SDL_Event& release : releases) {
    std::vector<InputEvent> batch;
    CSdlWindow* target = nullptr;
    AppendEvent(release, batch, target);
    if (target != nullptr && !batch.empty()) {
      m_translator.Translate(target, batch);
    } else {
      // No window of the program to tell (the release came to a box's own window, or input is
      // ignored): the key state follows without a message.
      m_translator.NoteReleased(ReleasedKey(release));
    }
  }
}

void CSdlWindows::PollEvents() {
  if (DisplayLost()) return;
  if (WindowHandle raise = m_raiseRequest.exchange(nullptr)) {
    if (CSdlWindow* own = Find(raise);
        own != nullptr && ShowWindowWhenMapped(own->window, own->show, kShowPatienceMs)) {
      SDL_RestoreWindow(own->window);
      SDL_RaiseWindow(own->window);
    }
  }
  // A window shown late comes to the front, as it would have when first shown.
  for (const auto& own : m_windows) {
    if (AdvanceShow(own->window, own->show)) SDL_RaiseWindow(own->window);
  }
  std::vector<InputEvent> batch;
  CSdlWindow* target = nullptr;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    CSdlWindow* before = target;
    const size_t previous = batch.size();
    if (!m_ignoreInput) TrackPointer(event);
    AppendEvent(event, batch, target);
    ReleaseEventText(event);
    // One batch per window: an event of another window closes the batch of the previous one.
    if (before != nullptr && target != before) {
      std::vector<InputEvent> next(batch.begin() + static_cast<ptrdiff_t>(previous), batch.end());
      batch.resize(previous);
      m_translator.Translate(before, batch);
      batch = std::move(next);
    }
  }
  if (target != nullptr && !batch.empty()) m_translator.Translate(target, batch);
}

}  // namespace platform::sdl

// Last: the X11 headers it brings define macros (None, Status) that clash with the names above.
#include <SDL_syswm.h>

namespace platform::sdl {
namespace {

// A window of fixed size offers neither resizing nor maximising: besides the size hints (the
// least and the largest size the same, which SDL sets), the Motif hints that window managers read
// for the functions they offer say so, so that none offers a maximise that could not act.
void ShowSizeLockInHints(SDL_Window* window, bool resizable) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  if (hints == 0) return;
  constexpr long kFunctionsGiven = 1L << 0;
  constexpr long kDecorationsGiven = 1L << 1;
  constexpr long kAllDecorations = 1L << 0;
  constexpr long kMove = 1L << 2;
  constexpr long kMinimise = 1L << 3;
  constexpr long kClose = 1L << 5;
  // flags, functions, decorations, input mode, status: as SDL writes them for a bordered
  // window, with the functions named while the size is locked.
  long values[5] = {kDecorationsGiven, 0, kAllDecorations, 0, 0};
  if (!resizable) {
    values[0] |= kFunctionsGiven;
    values[1] = kMove | kMinimise | kClose;
  }
  XChangeProperty(display, info.info.x11.window, hints, hints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(values), 5);
  XFlush(display);
#else
  (void)window;
  (void)resizable;
#endif
}

}  // namespace
}  // namespace platform::sdl
