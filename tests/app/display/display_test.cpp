// The real window on a real X server (run by run_display_test.sh under Xvfb with openbox): what
// reaches the screen is read back with XGetImage and compared with the engine's own picture.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/input_filters.h"
#include "app/main_window.h"
#include "app/screen.h"
#include "app/window_app.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"
#include "tests/support/patience.h"

// Last: Xlib defines macros (None, Status, Bool) that clash with names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int kCells = 8;
constexpr int kCellWidth = 100;
constexpr int kCellHeight = 75;
constexpr auto kPatience = std::chrono::seconds(10);

uint32_t CellColour(int column, int row) {
  return 0xFF000000u | (static_cast<uint32_t>(20 + column * 29) << 16) |
         (static_cast<uint32_t>(20 + row * 29) << 8) |
         static_cast<uint32_t>(((column * kCells + row) * 37) & 0xFF);
}

// The generated picture: 8 x 8 flat cells.
void Paint(CSurface& surface) {
  for (int row = 0; row < kCells; ++row) {
    for (int column = 0; column < kCells; ++column) {
      const CIntRect cell{column * kCellWidth, row * kCellHeight, (column + 1) * kCellWidth,
                          (row + 1) * kCellHeight};
      surface.FillRect(CellColour(column, row), &cell);
    }
  }
}

// A connection of our own to the X server, for screenshots.
class CXScreen {
 public:
  CXScreen() : m_display(XOpenDisplay(nullptr)) {}
  ~CXScreen() {
    if (m_display != nullptr) XCloseDisplay(m_display);
  }
  bool IsOpen() const { return m_display != nullptr; }
  ::Window Root() const { return DefaultRootWindow(m_display); }
  int Width() const { return DisplayWidth(m_display, DefaultScreen(m_display)); }
  int Height() const { return DisplayHeight(m_display, DefaultScreen(m_display)); }

  // True once a window manager announces itself on the root window.
  bool WaitForWindowManager() {
    const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
    test_support::CPatience waiting(kPatience);
    while (waiting.Lasts()) {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(m_display, Root(), check, 0, 1, False, XA_WINDOW, &type, &format,
                             &count, &after, &data) == Success &&
          data != nullptr) {
        XFree(data);
        if (count == 1) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // The area of a window as 0xRRGGBB words, row by row; empty when it cannot be read.
  std::vector<uint32_t> Grab(::Window window, int x, int y, int width, int height) {
    XSync(m_display, False);
    XImage* image = XGetImage(m_display, window, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        pixels[static_cast<size_t>(row) * width + column] =
            XGetPixel(image, column, row) & 0xFFFFFFu;
      }
    }
    XDestroyImage(image);
    return pixels;
  }

  // Moves the pointer to (x, y) of the window as XWarpPointer moves it: the window gets its
  // motion, the server makes no raw input event of it.
  void Warp(::Window window, int x, int y) {
    XWarpPointer(m_display, 0, window, 0, 0, 0, 0, x, y);
    XSync(m_display, False);
  }

  // The window's rectangle on the root window.
  bool Placement(::Window window, int& x, int& y, int& width, int& height) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes)) return false;
    ::Window child = 0;
    XTranslateCoordinates(m_display, window, Root(), 0, 0, &x, &y, &child);
    width = attributes.width;
    height = attributes.height;
    return true;
  }

 private:
  Display* m_display;
};

// The first pixel where the screenshot and the picture's red, green and blue bytes differ, or
// an empty text when they are equal byte for byte.
std::string FirstDifference(const std::vector<uint32_t>& shot, const CSurface& picture) {
  if (shot.size() != static_cast<size_t>(picture.GetWidth()) * picture.GetHeight())
    return "no screenshot";
  for (int y = 0; y < picture.GetHeight(); ++y) {
    for (int x = 0; x < picture.GetWidth(); ++x) {
      const uint32_t ours = picture.GetPixel(x, y) & 0xFFFFFFu;
      const uint32_t theirs = shot[static_cast<size_t>(y) * picture.GetWidth() + x];
      if (ours != theirs) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d): screen %06X, picture %06X", x, y, theirs, ours);
        return text;
      }
    }
  }
  return {};
}

class CDisplayApp : public CWindowApp {
 public:
  CXScreen x;

 protected:
  int GetWindowSettings(CWindowSettings& settings) override {
    CWindowApp::GetWindowSettings(settings);
    settings.title = "Velmora!";
    settings.className = "KR07_GAME";
    settings.style = 0xCB0000;
    settings.menu = 193;
    return 0;
  }

  // Pumps and flushes until the client area shows `expected` (the window manager and the
  // server work at their own pace); the last difference when it never does.
  std::string WaitForPicture(CScreen& screen, const CSurface& expected) {
    CMainWindow& window = GetMainWindow();
    const ::Window id = platform::sdl::X11WindowOf(window.GetHandle());
    std::string difference = "never drawn";
    test_support::CPatience waiting(kPatience);
    while (waiting.Lasts()) {
      PumpMessages();
      screen.Present(nullptr);
      window.Flush();
      difference = FirstDifference(
          x.Grab(id, 0, window.GetMenuBarHeight(), expected.GetWidth(), expected.GetHeight()),
          expected);
      if (difference.empty()) return difference;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return difference;
  }

  // Warps the pointer to the picture's (x, y) and pumps until the engine reads it there; where
  // it reads it when it never does.
  std::string WaitForPointerAt(int x, int y) {
    CMainWindow& window = GetMainWindow();
    this->x.Warp(platform::sdl::X11WindowOf(window.GetHandle()), x, y + window.GetMenuBarHeight());
    int read[2] = {0, 0};
    test_support::CPatience waiting(std::chrono::seconds(3));
    while (waiting.Lasts()) {
      PumpMessages();
      GetCursorStagePos(&window, read);
      if (read[0] == x && read[1] == y) return "";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "read at (" + std::to_string(read[0]) + ", " + std::to_string(read[1]) + ")";
  }

  // Waits until the window's client area has the size.
  bool WaitForClientSize(int width, int height) {
    test_support::CPatience waiting(kPatience);
    while (waiting.Lasts()) {
      PumpMessages();
      int realWidth = 0, realHeight = 0;
      platform::Windows().GetClientSize(GetMainWindow().GetHandle(), realWidth, realHeight);
      if (realWidth == width && realHeight == height) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Full screen: the window covers the screen, and each cell's centre shows its colour where
  // the picture, scaled to the screen's height or width and centred, puts it.
  std::string WaitForFullScreen(CScreen& screen) {
    CMainWindow& window = GetMainWindow();
    const ::Window id = platform::sdl::X11WindowOf(window.GetHandle());
    const double scale = std::min(x.Width() / 800.0, x.Height() / 600.0);
    const int offsetX = static_cast<int>((x.Width() - 800 * scale) / 2);
    const int offsetY = static_cast<int>((x.Height() - 600 * scale) / 2);
    std::string problem = "never full screen";
    test_support::CPatience waiting(kPatience);
    while (waiting.Lasts()) {
      PumpMessages();
      screen.Present(nullptr);
      window.Flush();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      int left = 0, top = 0, width = 0, height = 0;
      if (!x.Placement(id, left, top, width, height) || left != 0 || top != 0 ||
          width != x.Width() || height != x.Height()) {
        problem = "the window does not cover the screen";
        continue;
      }
      const std::vector<uint32_t> shot = x.Grab(x.Root(), 0, 0, x.Width(), x.Height());
      problem.clear();
      for (int row = 0; row < kCells && problem.empty(); ++row) {
        for (int column = 0; column < kCells && problem.empty(); ++column) {
          const int sx = offsetX + static_cast<int>((column * kCellWidth + kCellWidth / 2) * scale);
          const int sy = offsetY + static_cast<int>((row * kCellHeight + kCellHeight / 2) * scale);
          const uint32_t seen = shot.empty() ? 0 : shot[static_cast<size_t>(sy) * x.Width() + sx];
          if (seen != (CellColour(column, row) & 0xFFFFFFu)) {
            problem = "cell " + std::to_string(column) + "," + std::to_string(row) +
                      " has the wrong colour";
          }
        }
      }
      if (problem.empty()) return problem;
    }
    return problem;
  }

  void RunBody() override {
    ASSERT_TRUE(x.IsOpen());
    CMainWindow& window = GetMainWindow();
    CScreen screen(800, 600, &window);
    ASSERT_EQ(screen.ChangeMode(false, 0, 0, 0), CScreen::kChangeDone);
    Paint(*screen.GetBackSurface());
    ASSERT_TRUE(WaitForClientSize(800, 600));
    EXPECT_EQ(WaitForPicture(screen, *screen.GetBackSurface()), "") << "800 x 600";
    // The pointer over the window is read where the window's events put it, however it came
    // there: one moved without raw input keeps no older place (a click would land there).
    EXPECT_EQ(WaitForPointerAt(200, 150), "");
    EXPECT_EQ(WaitForPointerAt(520, 410), "");

    ASSERT_EQ(window.SetClientSize(1024, 768), 0);
    ASSERT_TRUE(WaitForClientSize(1024, 768));
    EXPECT_EQ(WaitForPicture(screen, window.GetScaleSurface()), "") << "1024 x 768";

    ASSERT_EQ(window.SetClientSize(800, 600), 0);
    ASSERT_TRUE(WaitForClientSize(800, 600));
    ASSERT_EQ(screen.ChangeMode(true, 800, 600, 32), CScreen::kChangeDone);
    Paint(*screen.GetBackSurface());
    EXPECT_EQ(WaitForFullScreen(screen), "");

    ASSERT_EQ(screen.ChangeMode(false, 0, 0, 0), CScreen::kChangeDone);
    Paint(*screen.GetBackSurface());
    ASSERT_TRUE(WaitForClientSize(800, 600));
    EXPECT_EQ(WaitForPicture(screen, *screen.GetBackSurface()), "") << "back in the window";
  }
};

// An 800 x 600 "Velmora!" window shows the picture byte for byte (and the pointer over it is
// read where it is), at 1024 x 768 our scaled picture, full screen covers the screen with every
// cell in place, and back in the window the picture is equal again.
TEST(Display, ScreenshotsEqualThePicture) {
  std::string error;
  ASSERT_TRUE(platform::sdl::InstallSdl(error)) << error;
  {
    CDisplayApp app;
    ASSERT_TRUE(app.x.WaitForWindowManager());
    EXPECT_EQ(app.Run(), CWindowApp::kRunDone);
  }
  platform::sdl::ShutdownSdl();
}

}  // namespace
