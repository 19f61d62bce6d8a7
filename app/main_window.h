#pragma once
// The program's one top-level window. The engine always draws an 800 x 600 picture; the window
// shows it windowed at any client size (stretched through a scale surface when the client area
// is not 800 x 600) or full screen. It keeps its windowed position through full-screen periods,
// tracks whether the player works with the keyboard or the mouse, and drops the click that
// activated it.

#include <cstdint>

#include "platform/message_listener.h"
#include "platform/window.h"
#include "raster/surface.h"

class CSystemConfig;
struct CWindowSettings;

// Window style bits the settings carry.
inline constexpr uint32_t kStylePopup = 0x80000000;
inline constexpr uint32_t kStyleVisible = 0x10000000;
inline constexpr uint32_t kStyleCaption = 0x00C00000;
inline constexpr uint32_t kStyleSysMenu = 0x00080000;
inline constexpr uint32_t kStyleThickFrame = 0x00040000;
inline constexpr uint32_t kStyleMinimizeBox = 0x00020000;
inline constexpr uint32_t kStyleMaximizeBox = 0x00010000;

// The picture's size, which every client size is scaled from.
inline constexpr int kPictureWidth = 800;
inline constexpr int kPictureHeight = 600;
// The client size a window keeps at least, and at most (what a scale surface can hold).
inline constexpr int kMinClientWidth = 160;
inline constexpr int kMinClientHeight = 120;
inline constexpr int kMaxClientSide = 8192;

class CMainWindow : public platform::CMessageListener {
 public:
  CMainWindow();
  ~CMainWindow() override;
  CMainWindow(const CMainWindow&) = delete;
  CMainWindow& operator=(const CMainWindow&) = delete;

  // Makes the hidden window, centred on the display at the configured client size. Failure is
  // fatal ("System Error"); 0 otherwise.
  int Create(const CWindowSettings& settings);
  // Shows the window and gives it the focus, or hides it.
  void Show(bool show);
  // From now on the window procedure dispatches to this window's listeners (this one first).
  void Attach();

  platform::WindowHandle GetHandle() const { return m_window; }
  platform::CMessageListenerList& GetListeners() { return m_listeners; }

  // The configured client size.
  void GetClientSize(int& width, int& height) const;
  // The real client size in the normal windowed state, else the configured one.
  void GetCurrentClientSize(int& width, int& height) const;
  // The outer frame's corner in the normal windowed state, else the stored position.
  void GetWindowPos(int& left, int& top) const;
  // The position and the configured client size into the configuration, to be saved with it.
  void StorePlacement(CSystemConfig& config) const;
  // Normal windowed state only: stores and moves there. 1 when the move failed, else 0.
  int SetWindowPosition(int left, int top);
  void StoreWindowPos();
  // The outer size in the normal windowed state, else the size computed from the settings.
  void GetWindowSize(int& width, int& height) const;
  // Stores the client size (kept within kMinClient* .. kMaxClientSide) and resizes the window:
  // 0 done, 1 no window, 2 stored only (not in the normal windowed state).
  int SetClientSize(int width, int height);
  // After the window manager resized the window: 0, 1 no window, 2 not in the normal windowed
  // state, 3 the scale surface was rebuilt.
  int UpdateClientSize();
  void SetSizeLock(bool locked);
  // Called by the screen once the display is in its new mode.
  void SetScreenMode(bool full, int width, int height);
  void SetModeChanging(bool changing) { m_modeChanging = changing; }
  bool IsModeChanging() const { return m_modeChanging; }
  // Client size / (800, 600); (1, 1) in full screen or at 800 x 600.
  void GetWindowScale(double& sx, double& sy) const;
  // Copies a rectangle of the 800 x 600 source to the window (through the scale surface when
  // the client area is another size).
  void Present(int x, int y, int width, int height, const CSurface& source, int sourceX,
               int sourceY);
  // Ends the frame: what was presented reaches the screen.
  void Flush();

  void ShowMenuBar();
  void HideMenuBar();
  void UpdateMenuBarAutoShow();
  bool IsMenuBarShown() const { return m_menuBarShown; }
  int GetMenuBarHeight() const { return m_menuBarHeight; }

  // Shows or hides the pointer, calling the system only when the state changes.
  void ShowCursor(bool show);
  // Capture nests: the first call captures; answers the previous count. The release that brings
  // the count to 0 lets go; a release without a capture does nothing.
  int SetMouseCapture();
  void ReleaseMouseCapture();
  bool IsMouseCaptured() const { return m_captureCount > 0; }
  // The last input came from the keyboard.
  bool IsKeyOperation() const { return m_keyOperation; }
  // The keyboard has the player's place again until the next pointer input.
  void ResumeKeyOperation() { m_keyOperation = true; }
  bool IsActive() const { return m_active; }
  bool IsMinimised() const { return m_minimised; }

  int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                platform::LPARAM lParam) override;

  // The outer rectangle (relative to the client's corner) of the configured client size.
  platform::WindowRect ComputeWindowRect() const;
  // The scale surface (allocated only while the client area is not 800 x 600).
  const CSurface& GetScaleSurface() const { return m_scaleSurface; }

 private:
  bool IsNormalWindowed() const;
  bool HasMenu() const;
  void RebuildScaleSurface(int width, int height);
  // Runs before the single messages: the keyboard-or-mouse flag and the dropped click. True
  // when the message goes no further.
  bool TrackInput(uint32_t message);
  // The position of a pointer message; true (drop it) when it equals the last one.
  bool IsRepeatedPosition(int x, int y);

  uint32_t m_style = 0x10CA0000;
  int m_clientWidth = 640;
  int m_clientHeight = 480;
  uint16_t m_menu = 0;
  bool m_cursorShown = true;
  platform::WindowHandle m_window = nullptr;
  platform::CMessageListenerList m_listeners;
  bool m_active = true;
  bool m_minimised = false;
  int m_fullWidth = kPictureWidth;
  int m_fullHeight = kPictureHeight;
  int m_storedLeft = 0;
  int m_storedTop = 0;
  CSurface m_scaleSurface;
  bool m_hasMenuResource = false;
  bool m_menuBarShown = false;
  bool m_inMenuLoop = false;
  int m_menuBarHeight = platform::kMenuStripHeight;
  int m_lastMouseX = -1;
  int m_lastMouseY = -1;
  bool m_keyOperation = false;
  bool m_swallowNextClick = false;
  int m_captureCount = 0;
  bool m_modeChanging = false;
};

// The process-wide full-screen flag, set only by CMainWindow::SetScreenMode.
bool IsFullScreen();
// The size of the display the main window is on (in full screen, the mode's).
void GetScreenSize(int& width, int& height);
