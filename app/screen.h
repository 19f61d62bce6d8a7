#pragma once
// The display-mode screen: owns the back surface every frame is drawn into, and switches the
// display between the window and full screen. Drawing is always 32-bit; full screen takes a
// display mode the system lists, else the desktop's mode with the picture scaled and centred
// (always so where programs cannot change the mode).

#include <memory>
#include <vector>

#include "decor/core/stage_services.h"
#include "platform/window.h"
#include "raster/surface.h"

class CMainWindow;

class CScreen : public CPresentTarget {
 public:
  // Results of ChangeMode.
  static constexpr int kChangeDone = 0;
  static constexpr int kChangeNoDisplay = 1;
  static constexpr int kChangeUnfinished = 2;
  // Full screen was refused in every form: the window is back in the window with a fresh back
  // surface.
  static constexpr int kChangeRefused = 3;

  // The mode's size (the application passes 800 x 600) and the main window it shows in (null:
  // none, the screen then changes only the display).
  CScreen(int width, int height, CMainWindow* window);
  virtual ~CScreen();
  CScreen(const CScreen&) = delete;
  CScreen& operator=(const CScreen&) = delete;

  // True when full screen at this size and depth is possible: the mode is listed, or the depth
  // is the desktop's (the picture is then scaled onto the desktop).
  bool IsDisplayModeAvailable(int width, int height, int bitsPerPixel);
  // Switches the display; 0 width, height or depth keep the stored size and mean 16 bits.
  int ChangeMode(bool full, int width, int height, int bitsPerPixel);
  // Copies the rectangle (null: the whole picture) of the back surface to the window.
  void Present(const CIntRect* rect);
  void Present(const CIntRect& rect) final { Present(&rect); }
  // The modes the display lists, in the system's order.
  void ListDisplayModes(std::vector<platform::DisplayMode>& out);
  int GetDesktopDepth();
  void MeasureDesktopDepth();

  // The shut-down's step: drops the back surface for good. Later mode changes still switch the
  // display and the window but build no surface that nothing would draw into.
  void ReleaseBackSurface();

  CSurface* GetBackSurface() { return m_backSurface.get(); }
  bool IsFullScreen() const { return m_fullScreen; }
  bool IsChangePending() const { return m_changePending; }
  int GetBitsPerPixel() const { return m_bitsPerPixel; }
  // Full screen on the desktop's mode (the picture scaled), rather than a mode of its own.
  bool IsDesktopFullScreen() const { return m_desktopFullScreen; }

 private:
  // Runs only while a change is pending, and ends it.
  void SetMode(int width, int height, bool full, int bitsPerPixel);
  int EndModeChange();
  bool EnterFullScreen(int width, int height, int bitsPerPixel);

  CMainWindow* m_mainWindow;
  platform::WindowHandle m_window;
  std::unique_ptr<CSurface> m_backSurface;
  bool m_fullScreen = false;
  bool m_desktopFullScreen = false;
  int m_width;
  int m_height;
  int m_bitsPerPixel = 32;
  bool m_changePending = false;
  bool m_fullScreenRefused = false;
  bool m_backSurfaceReleased = false;
};
