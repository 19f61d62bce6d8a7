/*
 * Switches the display between a window and full screen and rebuilds the back surface that Present
 * copies to the main window. ChangeMode marks a change as pending, SetMode does the work and
 * clears the mark, and EndModeChange checks that it was cleared before it measures the desktop
 * depth again. SetMode does nothing without that mark, so its callers set it first. The measured
 * depth is shared by the whole process, while the rest of the state belongs to the screen object.
 */
#include "app/screen.h"

#include <algorithm>

#include "app/main_window.h"
#include "foundation/error_dialogs.h"
#include "foundation/main_window_handle.h"
#include "foundation/text_encoding.h"
#include "platform/platform.h"
#include "raster/geometry.h"

namespace {

constexpr int kScreenFileId = 10083;
constexpr int kDefaultDepth = 16;
constexpr uint32_t kRemeasureDelayMs = 1000;

// -1 means not measured yet; GetDesktopDepth then measures on first use, and each completed
// ChangeMode measures again.
int g_desktopDepth = -1;

[[noreturn]] void RaiseInternalError(int line) {
  RaiseFatalError(kScreenFileId, line, 0, "Internal Error",
                  ShiftJisFromUtf8("内部で不正な処理を行いました"));
}

}  // namespace

CScreen::CScreen(int width, int height, CMainWindow* window)
    : m_mainWindow(window),
      m_window(window != nullptr ? window->GetHandle() : nullptr),
      m_width(width),
      m_height(height) {}

CScreen::~CScreen() {
  // Released first, so that the SetMode below returns to the window without building a new
  // surface.
  ReleaseBackSurface();
  m_bitsPerPixel = kDefaultDepth;
  if (m_window != nullptr && m_mainWindow != nullptr) {
    m_changePending = true;
    m_mainWindow->SetModeChanging(true);
    SetMode(m_width, m_height, false, m_bitsPerPixel);
    m_mainWindow->SetModeChanging(false);
  }
}

bool CScreen::IsDisplayModeAvailable(int width, int height, int bitsPerPixel) {
  platform::IWindowService& windows = platform::Windows();
  // A 32-bit request on a 32-bit desktop succeeds here at any size; a 16-bit one must match a
  // listed mode in width, height and depth.
  if (bitsPerPixel == GetDesktopDepth()) return true;
  if (!windows.CanChangeDisplayMode()) return false;
  const std::vector<platform::DisplayMode> modes = windows.ListDisplayModes();
  return std::find(modes.begin(), modes.end(),
                   platform::DisplayMode{width, height, bitsPerPixel}) != modes.end();
}

int CScreen::ChangeMode(bool full, int width, int height, int bitsPerPixel) {
  if (width != 0) m_width = width;
  if (height != 0) m_height = height;
  m_bitsPerPixel = bitsPerPixel != 0 ? bitsPerPixel : kDefaultDepth;
  CMainWindow* window = m_mainWindow;
  if (m_window == nullptr || window == nullptr) return kChangeNoDisplay;
  m_changePending = true;
  m_fullScreenRefused = false;
  window->SetModeChanging(true);
  // On success this call clears m_changePending, so the windowed call below returns at once. On
  // refusal the mark stays set and that same call puts the window back.
  if (full) SetMode(m_width, m_height, true, m_bitsPerPixel);
  SetMode(m_width, m_height, false, m_bitsPerPixel);
  if (EndModeChange() != 0) return kChangeUnfinished;
  return m_fullScreenRefused ? kChangeRefused : kChangeDone;
}

int CScreen::EndModeChange() {
  if (CMainWindow* window = m_mainWindow) window->SetModeChanging(false);
  // A mark still set here means no SetMode call ran to its end.
  if (m_changePending) RaiseInternalError(234);
  MeasureDesktopDepth();
  return 0;
}

bool CScreen::EnterFullScreen(int width, int height, int bitsPerPixel) {
  platform::IWindowService& windows = platform::Windows();
  const platform::DisplayMode mode{width, height, bitsPerPixel};
  const std::vector<platform::DisplayMode> modes = windows.ListDisplayModes();
  const bool listed = std::find(modes.begin(), modes.end(), mode) != modes.end();
  // A listed mode the system then refuses is not fatal: the desktop's mode serves, the picture
  // scaled onto it.
  if (listed && windows.CanChangeDisplayMode() &&
      windows.EnterFullScreen(m_window, &mode, width, height)) {
    m_desktopFullScreen = false;
    return true;
  }
  if (windows.EnterFullScreen(m_window, nullptr, width, height)) {
    m_desktopFullScreen = true;
    return true;
  }
  return false;
}

void CScreen::SetMode(int width, int height, bool full, int bitsPerPixel) {
  if (!m_changePending) return;
  CMainWindow* window = m_mainWindow;
  platform::IWindowService& windows = platform::Windows();
  const bool wasFull = m_fullScreen;
  // The pointer keeps its place in the picture across the change.
  int cursorX = 0;
  int cursorY = 0;
  platform::ReadPointer(cursorX, cursorY);
  int originX = 0;
  int originY = 0;
  if (!wasFull) windows.GetClientOrigin(m_window, originX, originY);
  cursorX -= originX;
  cursorY -= originY;

  if (full) {
    // Stored only when leaving a window that is not minimised, so going from one full-screen mode
    // to another keeps the position saved earlier.
    if (!wasFull && !windows.IsMinimised(m_window) && window != nullptr) window->StoreWindowPos();
    if (!EnterFullScreen(width, height, bitsPerPixel)) {
      // Refused in every form: the windowed call that follows puts the window back.
      m_fullScreenRefused = true;
      return;
    }
  } else {
    windows.LeaveFullScreen(m_window);
    m_desktopFullScreen = false;
  }
  m_fullScreen = full;
  m_width = width;
  m_height = height;
  m_bitsPerPixel = bitsPerPixel;

  if (!m_backSurfaceReleased) {
    // The new surface replaces the old one whole: its picture starts filled with 0, and a pointer
    // taken earlier from GetBackSurface is no longer valid.
    auto surface = std::make_unique<CSurface>();
    surface->SetGdiCompatible(true);
    if (surface->CreateFilled(width, height, 0) != CSurface::kOk) RaiseInternalError(202);
    m_backSurface = std::move(surface);
  }
  if (window != nullptr) window->SetScreenMode(full, width, height);

  if (!wasFull) windows.GetClientOrigin(m_window, originX, originY);
  windows.SetCursorPos(cursorX + (wasFull ? 0 : originX), cursorY + (wasFull ? 0 : originY));
  m_changePending = false;
}

void CScreen::ReleaseBackSurface() {
  m_backSurface.reset();
  m_backSurfaceReleased = true;
}

void CScreen::Present(const CIntRect* rect) {
  if (!m_backSurface) return;
  CIntRect target = m_backSurface->GetBounds();
  if (rect != nullptr && !ClipRect(target, target, *rect)) return;
  if (CMainWindow* window = m_mainWindow) {
    // The window and the back surface share coordinates, so the clipped corner is both destination
    // and source.
    window->Present(target.left, target.top, target.Width(), target.Height(), *m_backSurface,
                    target.left, target.top);
  }
}

void CScreen::ListDisplayModes(std::vector<platform::DisplayMode>& out) {
  out = platform::Windows().ListDisplayModes();
}

int CScreen::GetDesktopDepth() {
  if (g_desktopDepth == -1) MeasureDesktopDepth();
  return g_desktopDepth;
}

void CScreen::MeasureDesktopDepth() {
  platform::IWindowService& windows = platform::Windows();
  g_desktopDepth = windows.GetDesktopMode().bitsPerPixel;
  // In the middle of a mode change the display may answer 0; it settles within a second.
  if (g_desktopDepth == 0) {
    platform::Clock().SleepMilliseconds(kRemeasureDelayMs);
    // A second 0 is kept and does not count as unmeasured, so GetDesktopDepth returns it until the
    // next measurement.
    g_desktopDepth = windows.GetDesktopMode().bitsPerPixel;
  }
}
