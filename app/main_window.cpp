/*
 * Keeps a fixed-size picture on a window whose client area, mode and frame can change. Create
 * makes the window and Attach connects it to the message list; from then on OnMessage keeps the
 * minimised, active and menu state that other methods consult. Live geometry is used only while
 * IsNormalWindowed holds; otherwise the stored position and the configured client size answer, and
 * both survive full screen. Whether the scale surface is allocated decides the pointer scale and
 * the path Present takes: straight to the window, or stretched first. The full-screen flag is
 * shared by the whole process and overrides that choice.
 */
#include "app/main_window.h"

#include <algorithm>
#include <cmath>

#include "app/system_config.h"
#include "app/window_app.h"
#include "foundation/error_dialogs.h"
#include "foundation/main_window_handle.h"
#include "foundation/text_encoding.h"
#include "platform/message_queue.h"
#include "platform/platform.h"
#include "raster/bilinear.h"

namespace {

constexpr int kMainWindowSourceFileId = 10222;
// A stored position within this many pixels of the display's right or bottom edge, or with
// less than this much of the window on the display, is pulled back onto it.
constexpr int kEdgeMargin = 32;
constexpr int kVisibleMinimum = 64;

bool g_fullScreen = false;

bool IsButtonDown(uint32_t message) {
  switch (message) {
    case platform::WM_LBUTTONDOWN:
    case platform::WM_RBUTTONDOWN:
    case platform::WM_MBUTTONDOWN:
    case platform::WM_NCLBUTTONDOWN:
    case platform::WM_NCRBUTTONDOWN:
    case platform::WM_NCMBUTTONDOWN: return true;
    default: return false;
  }
}

// The windowed position to use for a stored one: a window whose corner lies within the margin
// of the display's far edge is pulled back so it ends there; one with too little on the display
// to the left is put at the left edge; nothing goes above the top edge. Display coordinates
// are relative to the display's own corner.
int ClampToDisplay(int position, int size, int displaySize, bool leftEdgeRule) {
  // On a display 1920 wide with a window 816 wide, 1900 + 32 passes the edge and gives 1920 - 816
  // = 1104. At -760 only 56 pixels remain visible, so the answer is 0, while -700 leaves 116 and
  // stays. Without leftEdgeRule any negative position becomes 0.
  if (position + kEdgeMargin < displaySize) {
    if (leftEdgeRule ? position + size <= kVisibleMinimum : position < 0) return 0;
    return position;
  }
  // A window larger than the display would get a negative position here; 0 keeps its top or left
  // edge visible.
  return std::max(displaySize - size, 0);
}

}  // namespace

bool IsFullScreen() { return g_fullScreen; }

void GetScreenSize(int& width, int& height) {
  const platform::WindowRect bounds = platform::Windows().GetDisplayBounds(GetMainWindowHandle());
  width = bounds.Width();
  height = bounds.Height();
}

CMainWindow::CMainWindow() = default;

CMainWindow::~CMainWindow() {
  m_listeners.RemoveListener(this);
  // The window may be gone already (a backend installed anew frees every window).
  if (platform::IsWindow(m_window)) {
    // Attach stored this object as the window's user data; it is cleared first so the window holds
    // no pointer to a dying object while it is destroyed.
    m_window->SetUserData(nullptr);
    platform::DestroyWindow(m_window);
  }
  m_scaleSurface.Free();
}

// Both parts are needed: a menu resource without the system-menu style gives no strip, and the
// outer size then counts none.
bool CMainWindow::HasMenu() const { return (m_style & kStyleSysMenu) != 0 && m_hasMenuResource; }

bool CMainWindow::IsNormalWindowed() const {
  // Tells whether the live frame can stand for the windowed placement. m_minimised follows
  // messages and the service gives the present state, so either one is enough to rule it out.
  return m_window != nullptr && !g_fullScreen && !m_modeChanging && !m_minimised &&
         !platform::Windows().IsMinimised(m_window);
}

platform::WindowRect CMainWindow::ComputeWindowRect() const {
  // The window manager's real borders (none known before the window is shown), the menu strip,
  // the client area.
  const platform::WindowRect borders = platform::Windows().GetFrameExtents(m_window);
  const int strip = HasMenu() ? m_menuBarHeight : 0;
  // With borders of 8 left, right and bottom, 30 on top and a strip of 20, a 640 x 480 client
  // gives (-8, -50, 648, 488), which is 656 x 538 outside.
  return {-borders.left, -(borders.top + strip), m_clientWidth + borders.right,
          m_clientHeight + borders.bottom};
}

int CMainWindow::Create(const CWindowSettings& settings) {
  m_style = settings.style;
  m_clientWidth = std::clamp(settings.clientWidth, kMinClientWidth, kMaxClientSide);
  m_clientHeight = std::clamp(settings.clientHeight, kMinClientHeight, kMaxClientSide);
  m_menu = settings.menu;
  m_hasMenuResource = settings.menu != 0;
  platform::WindowCreateParams params;
  params.title = settings.title;
  params.clientWidth = m_clientWidth;
  params.clientHeight = m_clientHeight;
  params.resizable = (m_style & kStyleThickFrame) != 0;
  // HasMenu reads m_style and m_hasMenuResource, so both must be set before this.
  params.menuStrip = HasMenu();
  params.proc = &MainWindowProc;
  m_window = platform::CreateWindow(params);
  if (m_window == nullptr) {
    RaiseFatalError(kMainWindowSourceFileId, 242, 0, "System Error",
                    ShiftJisFromUtf8("ウィンドウの生成に失敗しました"));
  }
  m_menuBarHeight = platform::kMenuStripHeight;
  const platform::WindowRect rect = ComputeWindowRect();
  const platform::WindowRect display = platform::Windows().GetDisplayBounds(m_window);
  // An outer width of 656 on a display 1920 wide leaves (1920 - 656) / 2 = 632 on the left. An
  // oversized window gets offset 0, and adding the display's corner keeps the window on that
  // display wherever it lies on the desktop.
  m_storedLeft = display.left + std::max(display.Width() - rect.Width(), 0) / 2;
  m_storedTop = display.top + std::max(display.Height() - rect.Height(), 0) / 2;
  platform::Windows().MoveWindow(m_window, m_storedLeft, m_storedTop);
  return 0;
}

void CMainWindow::Show(bool show) {
  if (!show) {
    platform::Windows().Show(m_window, platform::ShowCommand::Hide);
    return;
  }
  // UpdateClientSize can store a side of 0; such a window is not shown, though it is still given
  // the focus.
  if (m_clientWidth != 0 && m_clientHeight != 0)
    platform::Windows().Show(m_window, platform::ShowCommand::Show);
  platform::Windows().Focus(m_window);
}

void CMainWindow::Attach() {
  if (m_window != nullptr) m_window->SetUserData(this);
  m_listeners.AddListener(this, 0);
}

void CMainWindow::GetClientSize(int& width, int& height) const {
  width = m_clientWidth;
  height = m_clientHeight;
}

void CMainWindow::GetCurrentClientSize(int& width, int& height) const {
  if (!IsNormalWindowed() || !platform::Windows().GetClientSize(m_window, width, height)) {
    GetClientSize(width, height);
  }
}

void CMainWindow::StorePlacement(CSystemConfig& config) const {
  int left = 0;
  int top = 0;
  // In full screen or while minimised this yields the stored corner, so the saved configuration
  // keeps the windowed placement.
  GetWindowPos(left, top);
  int width = 0;
  int height = 0;
  GetClientSize(width, height);
  config.SetPosX(left);
  config.SetPosY(top);
  config.SetWidth(width);
  config.SetHeight(height);
}

void CMainWindow::GetWindowPos(int& left, int& top) const {
  platform::WindowRect rect;
  if (IsNormalWindowed() && platform::Windows().GetWindowRect(m_window, rect)) {
    left = rect.left;
    top = rect.top;
    return;
  }
  left = m_storedLeft;
  top = m_storedTop;
}

int CMainWindow::SetWindowPosition(int left, int top) {
  if (!IsNormalWindowed()) return 0;
  // Stored before the move, so the new position is remembered even when the move fails.
  m_storedLeft = left;
  m_storedTop = top;
  return platform::Windows().MoveWindow(m_window, left, top) ? 0 : 1;
}

// Takes whatever rectangle the window has now and checks no mode itself. Callers must rule out
// full screen first, or the full-screen corner would replace the windowed one. A failed query
// leaves the old position.
void CMainWindow::StoreWindowPos() {
  platform::WindowRect rect;
  if (platform::Windows().GetWindowRect(m_window, rect)) {
    m_storedLeft = rect.left;
    m_storedTop = rect.top;
  }
}

void CMainWindow::GetWindowSize(int& width, int& height) const {
  platform::WindowRect rect;
  if (!IsNormalWindowed() || !platform::Windows().GetWindowRect(m_window, rect))
    rect = ComputeWindowRect();
  width = rect.Width();
  height = rect.Height();
}

void CMainWindow::RebuildScaleSurface(int width, int height) {
  if (width == kPictureWidth && height == kPictureHeight) {
    // An unallocated surface is the sign for 1:1 that GetWindowScale and Present test, so it must
    // be freed at the picture's own size.
    m_scaleSurface.Free();
    return;
  }
  // An unchanged size keeps the surface and its pixels.
  if (m_scaleSurface.GetWidth() == width && m_scaleSurface.GetHeight() == height) return;
  m_scaleSurface.SetGdiCompatible(true);
  if (width > 0 && height > 0) {
    m_scaleSurface.Create(width, height);
  } else {
    m_scaleSurface.Free();
  }
}

int CMainWindow::SetClientSize(int width, int height) {
  if (m_window == nullptr) return 1;
  // A size of 0 (a damaged configuration) would leave the window hidden for good, and one past
  // what a surface can hold would leave nothing to scale into.
  m_clientWidth = std::clamp(width, kMinClientWidth, kMaxClientSide);
  m_clientHeight = std::clamp(height, kMinClientHeight, kMaxClientSide);
  RebuildScaleSurface(m_clientWidth, m_clientHeight);
  // The size and the scale surface are already updated at this point; SetScreenMode applies the
  // stored size when it returns to a window.
  if (!IsNormalWindowed()) return 2;
  platform::Windows().SetClientSize(m_window, m_clientWidth, m_clientHeight);
  platform::Windows().Invalidate(m_window, true);
  return 0;
}

int CMainWindow::UpdateClientSize() {
  if (m_window == nullptr) return 1;
  if (!IsNormalWindowed()) return 2;
  int width = 0;
  int height = 0;
  platform::Windows().GetClientSize(m_window, width, height);
  // Takes the size as the window manager gave it, without the minimum that SetClientSize applies.
  // Going from 800 x 600 to 1000 x 750 creates the surface and answers 3; a second call with
  // nothing changed answers 0.
  m_clientWidth = std::max(width, 0);
  m_clientHeight = std::max(height, 0);
  if (g_fullScreen || (m_clientWidth == kPictureWidth && m_clientHeight == kPictureHeight)) {
    m_scaleSurface.Free();
    return 0;
  }
  if (m_scaleSurface.GetWidth() == m_clientWidth && m_scaleSurface.GetHeight() == m_clientHeight)
    return 0;
  RebuildScaleSurface(m_clientWidth, m_clientHeight);
  platform::Windows().Invalidate(m_window, true);
  return 3;
}

void CMainWindow::SetSizeLock(bool locked) {
  m_style = locked ? (m_style & ~kStyleThickFrame) : (m_style | kStyleThickFrame);
  // In full screen only the style bit changes; SetScreenMode passes it to the window on the way
  // back.
  if (g_fullScreen || m_window == nullptr) return;
  platform::Windows().SetResizable(m_window, !locked);
  platform::Windows().Show(m_window, platform::ShowCommand::Show);
  // Asks for the configured client size again after the frame has changed, and invalidates the
  // window.
  SetClientSize(m_clientWidth, m_clientHeight);
}

void CMainWindow::SetScreenMode(bool full, int width, int height) {
  // A repeated request for the same mode does nothing, but full screen at another size goes on and
  // records that size.
  if (full && g_fullScreen && width == m_fullWidth && height == m_fullHeight) return;
  if (!full && !g_fullScreen) return;
  // Changed before any window call, because the message handlers and GetWindowSize below read it:
  // with the flag still set, GetWindowSize could not take the live frame.
  g_fullScreen = full;
  platform::IWindowService& windows = platform::Windows();
  if (full) {
    m_fullWidth = width;
    m_fullHeight = height;
    m_menuBarShown = false;
    platform::Dialogs().ShowMenuBarOverPicture(m_window, false);
    if (windows.IsMinimised(m_window)) windows.Show(m_window, platform::ShowCommand::Restore);
  } else {
    // Back at the configured size and the stored position, pulled onto the display the window
    // is on, with the window manager's borders counted.
    windows.SetClientSize(m_window, m_clientWidth, m_clientHeight);
    windows.SetResizable(m_window, (m_style & kStyleThickFrame) != 0);
    int windowWidth = 0;
    int windowHeight = 0;
    // Comes after the size and frame changes, since the clamping needs the final outer size. While
    // the mode-changing flag is set, the size is computed from the settings instead.
    GetWindowSize(windowWidth, windowHeight);
    const platform::WindowRect display = windows.GetDisplayBounds(m_window);
    // The stored corner is in desktop coordinates: on a display that starts at 1920, a stored 2000
    // is clamped as 80 and moved back to 2000.
    const int x = ClampToDisplay(m_storedLeft - display.left, windowWidth, display.Width(), true);
    const int y = ClampToDisplay(m_storedTop - display.top, windowHeight, display.Height(), false);
    windows.MoveWindow(m_window, display.left + x, display.top + y);
  }
  windows.Show(m_window, platform::ShowCommand::Show);
  windows.Focus(m_window);
}

void CMainWindow::GetWindowScale(double& sx, double& sy) const {
  if (g_fullScreen || !m_scaleSurface.IsAllocated()) {
    sx = sy = 1.0;
    return;
  }
  // The factors are 1/800 and 1/600, so a 1000 x 750 surface gives 1.25 both ways.
  sx = m_scaleSurface.GetWidth() * 0.00125;
  sy = m_scaleSurface.GetHeight() * 0.0016666666666666668;
}

void CMainWindow::Present(int x, int y, int width, int height, const CSurface& source, int sourceX,
                          int sourceY) {
  if (m_window == nullptr || !source.IsAllocated()) return;
  platform::IWindowService& windows = platform::Windows();
  if (g_fullScreen || !m_scaleSurface.IsAllocated()) {
    // In full screen the menu bar is drawn over the picture's top band, so the picture stays
    // where it is whether the bar shows or not.
    windows.Present(m_window, x, y, width, height, source.GetRow(sourceY) + sourceX,
                    source.GetWidth());
    return;
  }
  // From here x and y name the rectangle's place in the source as well, because the whole source
  // maps onto the whole surface.
  const double fx = static_cast<double>(m_scaleSurface.GetWidth()) / source.GetWidth();
  const double fy = static_cast<double>(m_scaleSurface.GetHeight()) / source.GetHeight();
  // Widened outward, so every scaled pixel the rectangle touches is refreshed.
  CIntRect target(static_cast<int>(std::floor(x * fx)), static_cast<int>(std::floor(y * fy)),
                  static_cast<int>(std::ceil((x + width) * fx)),
                  static_cast<int>(std::ceil((y + height) * fy)));
  // Nothing is drawn or sent when the rectangle lies wholly outside the surface; otherwise the
  // clipping keeps the row and column offsets below within it.
  if (!ClipRect(target, target, m_scaleSurface.GetBounds())) return;
  const CDoubleRect whole(m_scaleSurface.GetBounds());
  // The mapping stays that of the full picture and the target only limits which pixels are
  // redrawn, so a partial refresh lines up with its surroundings. At scale 1.25, x = 10 and width
  // = 5 cover 12.5 to 18.75, widened to 12 to 19.
  BlitNormalScaledSmooth(m_scaleSurface, whole, source, nullptr, &target);
  windows.Present(m_window, target.left, target.top, target.Width(), target.Height(),
                  m_scaleSurface.GetRow(target.top) + target.left, m_scaleSurface.GetWidth());
}

void CMainWindow::Flush() {
  if (m_window != nullptr) platform::Windows().Flush(m_window);
}

void CMainWindow::ShowMenuBar() {
  if (!g_fullScreen || !HasMenu() || m_menuBarShown) return;
  m_menuBarShown = true;
  platform::Dialogs().ShowMenuBarOverPicture(m_window, true);
}

void CMainWindow::HideMenuBar() {
  if (!g_fullScreen || !m_menuBarShown) return;
  m_menuBarShown = false;
  platform::Dialogs().ShowMenuBarOverPicture(m_window, false);
  // The bar covered the picture's top band, which has to be painted again once it is gone.
  platform::Windows().Invalidate(m_window, false);
}

void CMainWindow::UpdateMenuBarAutoShow() {
  // An open menu reaches below the strip, so the bar must not hide while the menu loop runs, even
  // though the pointer has left the band.
  if (m_minimised || !g_fullScreen || m_inMenuLoop || !m_active) return;
  int x = 0;
  int y = 0;
  if (!platform::ReadPointer(x, y)) return;
  if (y < m_menuBarHeight) {
    ShowMenuBar();
  } else {
    HideMenuBar();
  }
}

void CMainWindow::ShowCursor(bool show) {
  if (show == m_cursorShown) return;
  platform::Windows().ShowCursor(show);
  m_cursorShown = show;
}

int CMainWindow::SetMouseCapture() {
  // Two calls answer 0 and 1 but capture once, and two releases are then needed to let go.
  if (m_captureCount == 0) platform::Windows().SetCapture(m_window);
  return m_captureCount++;
}

void CMainWindow::ReleaseMouseCapture() {
  // An unmatched release would leave the count below 0, and the next request would not capture.
  if (m_captureCount == 0) return;
  if (--m_captureCount == 0) platform::Windows().ReleaseCapture();
}

bool CMainWindow::IsRepeatedPosition(int x, int y) {
  // Client and non-client moves share this last position, so callers must pass client coordinates
  // in both cases.
  if (x == m_lastMouseX && y == m_lastMouseY) return true;
  m_lastMouseX = x;
  m_lastMouseY = y;
  return false;
}

bool CMainWindow::TrackInput(uint32_t message) {
  switch (message) {
    // WM_MOUSEMOVE is absent because it counts as mouse use only when the position really changed,
    // which OnMessage finds out later.
    case platform::WM_NCMOUSEMOVE:
    case platform::WM_MOUSEWHEEL: m_keyOperation = false; break;
    case platform::WM_KEYDOWN:
    case platform::WM_KEYUP:
    case platform::WM_SYSKEYDOWN:
    case platform::WM_SYSKEYUP: m_keyOperation = true; break;
    default: break;
  }
  if (IsButtonDown(message)) {
    m_keyOperation = false;
    // Only the first button press after a click activation is dropped; clearing the flag lets the
    // next one through.
    if (m_swallowNextClick) {
      m_swallowNextClick = false;
      return true;
    }
  }
  return false;
}

int CMainWindow::OnMessage(platform::WindowHandle, uint32_t message, platform::WPARAM wParam,
                           platform::LPARAM lParam) {
  // Runs for every message before the switch; an answer of 1 keeps the activating click from the
  // listeners behind.
  if (TrackInput(message)) return 1;
  const uintptr_t position = static_cast<uintptr_t>(lParam);
  switch (message) {
    case platform::WM_MOVE:
      // Moves made by full screen, a mode change or minimising are not the player's placement and
      // must not overwrite it.
      if (!g_fullScreen && !m_modeChanging && !platform::Windows().IsMinimised(m_window))
        StoreWindowPos();
      return 0;
    case platform::WM_SIZE:
      // Other size kinds leave the flag as it was. The new client size is not read here;
      // UpdateClientSize does that.
      if (wParam == platform::SIZE_RESTORED || wParam == platform::SIZE_MINIMIZED) {
        m_minimised = wParam == platform::SIZE_MINIMIZED;
      }
      return 0;
    case platform::WM_ACTIVATE: {
      const uint16_t state = platform::LoWord(wParam);
      m_minimised = platform::HiWord(wParam) != 0;
      m_active =
          !m_minimised && (state == platform::WA_ACTIVE || state == platform::WA_CLICKACTIVE);
      // Assigned on every activation change, so a pending drop is cancelled when the window is
      // deactivated or activated by other means than a click.
      m_swallowNextClick = !m_minimised && state == platform::WA_CLICKACTIVE;
      return 0;
    }
    case platform::WM_ACTIVATEAPP:
      // Back in front in full screen: the window covers the display again.
      if (wParam != 0 && g_fullScreen)
        platform::Windows().Show(m_window, platform::ShowCommand::Restore);
      return 0;
    case platform::WM_WINDOWPOSCHANGED:
      // The window does not stay maximised: it is put back to its normal size as soon as the
      // change is reported.
      if (platform::Windows().IsMaximised(m_window))
        platform::Windows().Show(m_window, platform::ShowCommand::Restore);
      return 0;
    case platform::WM_NCMOUSEMOVE: {
      int originX = 0;
      int originY = 0;
      platform::Windows().GetClientOrigin(m_window, originX, originY);
      // Non-client moves carry screen coordinates, unlike WM_MOUSEMOVE, so the client origin is
      // subtracted before the comparison.
      const int x = platform::SignedLoWord(position) - originX;
      const int y = platform::SignedHiWord(position) - originY;
      return IsRepeatedPosition(x, y) ? 1 : 0;
    }
    case platform::WM_MOUSEMOVE: {
      const bool repeated =
          IsRepeatedPosition(platform::SignedLoWord(position), platform::SignedHiWord(position));
      if (!repeated) m_keyOperation = false;
      return repeated ? 1 : 0;
    }
    case platform::WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off: 0xF023
      // still matches SC_MINIMIZE, 0xF020. The position is taken now, while the window is not yet
      // minimised.
      if ((platform::LoWord(wParam) & 0xFFF0) == platform::SC_MINIMIZE && !g_fullScreen)
        StoreWindowPos();
      return 0;
    case platform::WM_INITMENU:
      // A menu opened from the keyboard needs the bar even when the pointer is far from the top
      // band.
      if (g_fullScreen && HasMenu() && !m_menuBarShown) ShowMenuBar();
      return 0;
    case platform::WM_ENTERMENULOOP: m_inMenuLoop = true; return 0;
    case platform::WM_EXITMENULOOP:
      // Cleared before the update, which returns early while it is set; the bar then hides if the
      // pointer is below the strip.
      m_inMenuLoop = false;
      UpdateMenuBarAutoShow();
      return 0;
    default: return 0;
  }
}
