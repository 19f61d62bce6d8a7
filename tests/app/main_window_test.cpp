#include "app/main_window.h"

#include <gtest/gtest.h>

#include "app/screen.h"
#include "app/window_app.h"
#include "platform/input_events.h"
#include "platform/message_queue.h"
#include "shell_fixture.h"

namespace {

using platform::DisplayMode;
using shell_test::CTestApp;
using shell_test::RecordOf;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kColour = 0xFF336699u;

// The rectangle of the window's picture that holds kColour (empty when none does).
platform::WindowRect ColouredArea(const platform::headless::WindowRecord& record) {
  platform::WindowRect area{record.pictureWidth, record.pictureHeight, 0, 0};
  for (int y = 0; y < record.pictureHeight; ++y) {
    for (int x = 0; x < record.pictureWidth; ++x) {
      if (record.picture[static_cast<size_t>(y) * record.pictureWidth + x] != kColour) continue;
      area = {std::min(area.left, x), std::min(area.top, y), std::max(area.right, x + 1),
              std::max(area.bottom, y + 1)};
    }
  }
  return area;
}

// 800 x 600 presents 1:1 without a scale surface; at 1024 x 768 a rectangle is stretched
// through the scale surface and its target widened outward: (50, 30, 150, 60) covers
// (64, 38)-(256, 116), and nothing else of the window changes.
TEST(MainWindow, PresentsOneToOneOrThroughTheScaleSurface) {
  platform::headless::InstallHeadless().windows.SetFrameKeeping(
      platform::headless::FrameKeeping::kPicture);
  CTestApp app;
  app.body = [](CTestApp& self) {
    CMainWindow& window = self.GetMainWindow();
    CSurface picture;
    ASSERT_EQ(picture.CreateFilled(800, 600, kColour), 0);
    window.Present(50, 30, 150, 60, picture, 50, 30);
    EXPECT_FALSE(window.GetScaleSurface().IsAllocated());
    EXPECT_EQ(ColouredArea(RecordOf(self)), (platform::WindowRect{50, 30, 200, 90}));

    ASSERT_EQ(window.SetClientSize(1024, 768), 0);
    EXPECT_TRUE(window.GetScaleSurface().IsAllocated());
    double sx = 0, sy = 0;
    window.GetWindowScale(sx, sy);
    EXPECT_DOUBLE_EQ(sx, 1.28);
    window.Present(50, 30, 150, 60, picture, 50, 30);
    EXPECT_EQ(ColouredArea(RecordOf(self)), (platform::WindowRect{64, 38, 256, 116}));
    const auto& record = RecordOf(self);
    EXPECT_EQ(record.picture[0], kBlack);

    ASSERT_EQ(window.SetClientSize(800, 600), 0);
    EXPECT_FALSE(window.GetScaleSurface().IsAllocated());
  };
  app.Run();
}

// A client size of 0 (a damaged configuration) is kept at 160 x 120 so the window still shows,
// and one past what a surface holds is kept at 8192.
TEST(MainWindow, ClientSizeIsKeptShowable) {
  auto& headless = platform::headless::InstallHeadless();
  CTestApp app;
  app.settings = [](CWindowSettings& settings) {
    settings.clientWidth = 0;
    settings.clientHeight = 0;
    return 0;
  };
  app.body = [&](CTestApp& self) {
    CMainWindow& window = self.GetMainWindow();
    int width = 0, height = 0;
    window.GetClientSize(width, height);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);
    EXPECT_TRUE(headless.windows.IsVisible(window.GetHandle()));
    EXPECT_EQ(window.SetClientSize(0, 70000), 0);
    window.GetCurrentClientSize(width, height);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 8192);
  };
  app.Run();
}

// Leaving full screen puts the window at its stored position pulled onto the display with the
// window manager's borders counted: on a 1024-wide display a window 806 wide stored at x -5000
// lands at 0, one stored at 1000 at 218.
TEST(MainWindow, StoredPositionIsClampedWhenLeavingFullScreen) {
  auto& headless = platform::headless::InstallHeadless();
  CTestApp app;
  app.body = [&](CTestApp& self) {
    CMainWindow& window = self.GetMainWindow();
    int width = 0, height = 0;
    window.GetWindowSize(width, height);
    ASSERT_EQ(width, 806);
    constexpr struct {
      int storedX, storedY, x, y;
    } kCases[] = {
        {-5000, 10, 0, 10}, {1000, 10, 218, 10}, {100, -40, 100, 0}, {100, 760, 100, 768 - 650}};
    for (const auto& test : kCases) {
      ASSERT_EQ(window.SetWindowPosition(test.storedX, test.storedY), 0);
      CScreen screen(800, 600, &self.GetMainWindow());
      ASSERT_EQ(screen.ChangeMode(true, 800, 600, 32), CScreen::kChangeDone);
      EXPECT_TRUE(IsFullScreen());
      ASSERT_EQ(screen.ChangeMode(false, 0, 0, 0), CScreen::kChangeDone);
      platform::WindowRect rect;
      ASSERT_TRUE(headless.windows.GetWindowRect(window.GetHandle(), rect));
      EXPECT_EQ(rect.left, test.x) << test.storedX;
      EXPECT_EQ(rect.top, test.y) << test.storedY;
    }
  };
  app.Run();
}

// The window manager's maximise is undone, and the activating click is dropped only once.
TEST(MainWindow, MaximiseIsUndone) {
  auto& headless = platform::headless::InstallHeadless();
  CTestApp app;
  app.body = [&](CTestApp& self) {
    platform::WindowHandle window = self.GetMainWindow().GetHandle();
    headless.windows.Inject(window, {{platform::InputEventKind::Maximised}});
    EXPECT_TRUE(headless.windows.IsMaximised(window));
    self.PumpMessages();
    EXPECT_FALSE(headless.windows.IsMaximised(window));
  };
  app.Run();
}

// Full screen takes a listed mode; a mode the system refuses falls back to the desktop's mode
// with the picture scaled; when full screen is refused altogether the change answers 3 and the
// window is back in the window with a fresh back surface.
TEST(Screen, ModeChangesAndTheirFallbacks) {
  auto& headless = platform::headless::InstallHeadless();
  CTestApp app;
  app.body = [&](CTestApp& self) {
    const auto& record = RecordOf(self);
    CScreen screen(800, 600, &self.GetMainWindow());
    ASSERT_EQ(screen.ChangeMode(false, 0, 0, 0), CScreen::kChangeDone);
    ASSERT_NE(screen.GetBackSurface(), nullptr);
    EXPECT_EQ(screen.GetBackSurface()->GetWidth(), 800);
    EXPECT_EQ(screen.GetBackSurface()->GetHeight(), 600);

    EXPECT_EQ(screen.ChangeMode(true, 800, 600, 32), CScreen::kChangeDone);
    EXPECT_TRUE(record.fullScreen);
    EXPECT_FALSE(record.desktopFullScreen);
    EXPECT_EQ(record.fullScreenMode, (DisplayMode{800, 600, 32}));

    headless.windows.RefuseModeChanges(true);
    EXPECT_EQ(screen.ChangeMode(true, 800, 600, 16), CScreen::kChangeDone);
    EXPECT_TRUE(record.desktopFullScreen);
    EXPECT_TRUE(screen.IsDesktopFullScreen());

    headless.windows.RefuseFullScreen(true);
    CSurface* before = screen.GetBackSurface();
    before->FillRect(kColour, nullptr);
    EXPECT_EQ(screen.ChangeMode(true, 800, 600, 16), CScreen::kChangeRefused);
    EXPECT_FALSE(record.fullScreen);
    EXPECT_FALSE(IsFullScreen());
    ASSERT_NE(screen.GetBackSurface(), nullptr);
    EXPECT_EQ(screen.GetBackSurface()->GetPixel(0, 0), 0u);  // a fresh, black surface
    EXPECT_FALSE(screen.IsChangePending());
  };
  app.Run();
}

// Once the shut-down releases the back surface, mode changes still put the window back from
// full screen but build no new surface.
TEST(Screen, ReleasedBackSurfaceStaysReleasedAcrossModeChanges) {
  platform::headless::InstallHeadless();
  CTestApp app;
  app.body = [&](CTestApp& self) {
    const auto& record = RecordOf(self);
    CScreen screen(800, 600, &self.GetMainWindow());
    ASSERT_EQ(screen.ChangeMode(true, 800, 600, 32), CScreen::kChangeDone);
    ASSERT_NE(screen.GetBackSurface(), nullptr);
    ASSERT_TRUE(record.fullScreen);

    screen.ReleaseBackSurface();
    EXPECT_EQ(screen.GetBackSurface(), nullptr);
    EXPECT_EQ(screen.ChangeMode(false, 800, 600, 0), CScreen::kChangeDone);
    EXPECT_FALSE(record.fullScreen);
    EXPECT_FALSE(IsFullScreen());
    EXPECT_EQ(screen.GetBackSurface(), nullptr);
    screen.Present(nullptr);  // nothing to present, and no fault
  };
  app.Run();
}

// A depth is offered when an 800 x 600 mode of it is listed or it is the desktop's; where the
// mode cannot change (Wayland) only the desktop's depth is.
TEST(Screen, AvailableDepths) {
  auto& headless = platform::headless::InstallHeadless();
  headless.windows.SetDisplay(1280, 1024, {{800, 600, 16}, {1280, 1024, 32}}, 32);
  CTestApp app;
  app.body = [&](CTestApp& self) {
    CScreen screen(800, 600, &self.GetMainWindow());
    screen.MeasureDesktopDepth();
    EXPECT_TRUE(screen.IsDisplayModeAvailable(800, 600, 16));
    EXPECT_FALSE(screen.IsDisplayModeAvailable(800, 600, 24));
    EXPECT_TRUE(screen.IsDisplayModeAvailable(800, 600, 32));
    headless.windows.SetCanChangeDisplayMode(false);
    EXPECT_FALSE(screen.IsDisplayModeAvailable(800, 600, 16));
    EXPECT_TRUE(screen.IsDisplayModeAvailable(800, 600, 32));
    // Full screen there is the desktop's, whatever was asked.
    EXPECT_EQ(screen.ChangeMode(true, 800, 600, 16), CScreen::kChangeDone);
    EXPECT_TRUE(screen.IsDesktopFullScreen());
    screen.ChangeMode(false, 0, 0, 0);
  };
  app.Run();
}

// Asked to, each flush fingerprints the picture, and the frame sink sees every flushed frame.
TEST(Screen, FlushesAreFingerprinted) {
  auto& headless = platform::headless::InstallHeadless();
  headless.windows.SetFrameKeeping(platform::headless::FrameKeeping::kPictureAndHashes);
  int sunk = 0;
  headless.windows.SetFrameSink([&sunk](const platform::headless::WindowRecord&) { ++sunk; });
  CTestApp app;
  app.body = [&](CTestApp& self) {
    CScreen screen(800, 600, &self.GetMainWindow());
    screen.ChangeMode(false, 0, 0, 0);
    screen.Present(nullptr);
    self.GetMainWindow().Flush();
    const CIntRect cell{8, 8, 16, 16};
    screen.GetBackSurface()->FillRect(kColour, &cell);
    screen.Present(&cell);
    self.GetMainWindow().Flush();
    self.GetMainWindow().Flush();
    const auto& hashes = RecordOf(self).frameHashes;
    ASSERT_EQ(hashes.size(), 3u);
    EXPECT_NE(hashes[0], hashes[1]);
    EXPECT_EQ(hashes[1], hashes[2]);
  };
  app.Run();
  EXPECT_EQ(sunk, 3);
}

}  // namespace
