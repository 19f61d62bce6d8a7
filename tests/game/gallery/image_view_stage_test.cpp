// The image view: stepping and closing through its phases on the virtual clock, dragging and
// scrolling a large picture inside its limits, the mouse capture of a drag, and what it draws.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decor/core/decor.h"
#include "game/gallery/image_view_stage.h"
#include "platform/window_messages.h"
#include "raster/surface.h"
#include "tests/fatal_reports.h"
#include "tests/game/gallery/gallery_test_support.h"
#include "tests/support/golden_pictures.h"
#include "tests/support/script_packs.h"
#include "tests/support/stage_runner.h"

namespace {

using gallery_test::PngOf;
using velmora_test::CStageRunner;

// The pictures of the tests, in the pack "ViewPics": "Small" 200 x 100, "Other" 300 x 200 and
// "Big" 1600 x 1200.
void WriteViewPictures() {
  velmora_test::WriteScriptPack("ViewPics", {{"Small.png", PngOf(200, 100, 0xFFD04020u)},
                                             {"Other.png", PngOf(300, 200, 0xFF2060C0u)},
                                             {"Big.png", PngOf(1600, 1200, 0xFF30A040u)}});
}

std::uint32_t PointParam(int x, int y) {
  return (static_cast<std::uint32_t>(y) & 0xFFFFu) << 16 |
         (static_cast<std::uint32_t>(x) & 0xFFFFu);
}

class ImageViewStageTest : public ::testing::Test {
 protected:
  ImageViewStageTest() { WriteViewPictures(); }

  // Calls a view of the pictures (names in "ViewPics") from the caller stage; the view.
  CImageViewStage& Open(const std::vector<std::string>& names, bool wrapAround = false,
                        std::unique_ptr<CSurface> backdrop = nullptr) {
    auto view = std::make_unique<CImageViewStage>(wrapAround);
    for (const std::string& name : names) view->AddImage(CFilePath("ViewPics\\" + name + ".png"));
    if (backdrop) view->SetBackdrop(std::move(backdrop));
    CImageViewStage& opened = *view;
    caller.CallStage(std::move(view));
    return opened;
  }

  CDecor* Find(CImageViewStage& view, const char* name) {
    return view.GetRootDecor()->FindByPath(name);
  }
  void Position(CImageViewStage& view, double& x, double& y) {
    Find(view, "Image")->GetPosition(x, y);
  }
  int Mouse(uint32_t message, int x, int y) {
    runner.shell.cursorX = x;
    runner.shell.cursorY = y;
    return runner.SendMessage(message, 0, static_cast<platform::LPARAM>(PointParam(x, y)));
  }
  bool CallerIsCurrent() { return runner.manager.GetCurrentStage() == &caller; }
  // The screen 100 ms after Page Down, half-way through the fade it starts.
  void DrawHalfwayThroughAStep(CSurface& screen) {
    runner.RunFrame(16);
    runner.PressKey(platform::VK_NEXT);
    runner.RunFrame(100);
    screen.CreateFilled(800, 600, 0xFF000000u);
    runner.DrawFrame(screen);
  }

  CStageRunner runner;
  CStage& caller = runner.Start(velmora_test::EmptyStage());
};

// One picture without wrap-around: Page Down closes the view. The picture is faded out after
// 200 ms (not at 199) and the caller is current again once more than 300 ms have passed.
TEST_F(ImageViewStageTest, PageDownOnTheLastPictureClosesTheView) {
  CImageViewStage& view = Open({"Small"});
  EXPECT_EQ(view.GetPhase(), CImageViewStage::kPhaseShowing);
  EXPECT_EQ(Find(view, "Image")->GetOrderKey(), 1000);
  EXPECT_NE(Find(view, "Base"), nullptr);
  runner.PressKey(platform::VK_NEXT);
  EXPECT_EQ(view.GetPhase(), CImageViewStage::kPhaseClosing);
  runner.RunFrame(199);
  EXPECT_GT(Find(view, "Image")->GetOpacity(), 0.0);
  runner.RunFrame(1);
  EXPECT_EQ(Find(view, "Image")->GetOpacity(), 0.0);
  runner.RunFrame(100);
  EXPECT_FALSE(CallerIsCurrent());
  runner.RunFrame(1);
  EXPECT_TRUE(CallerIsCurrent());
}

// With Ctrl held the view's time runs 32 times faster: 9 ms hold the view (288 ms of its time,
// the fade over), one more returns.
TEST_F(ImageViewStageTest, CtrlRunsTheFadesThirtyTwoTimesFaster) {
  CImageViewStage& view = Open({"Small"});
  runner.shell.keysDown = {platform::VK_CONTROL};
  runner.PressKey(platform::VK_ESCAPE);
  runner.RunFrame(9);
  EXPECT_EQ(Find(view, "Image")->GetOpacity(), 0.0);
  EXPECT_FALSE(CallerIsCurrent());
  runner.RunFrame(1);
  EXPECT_TRUE(CallerIsCurrent());
}

// Stepping cross-fades to the next picture over 200 ms; a step asked for meanwhile is ignored;
// "Image" is the new picture once the fade has ended. A click steps; with Shift it goes back.
TEST_F(ImageViewStageTest, SteppingCrossFadesAndIgnoresStepsDuringTheFade) {
  CImageViewStage& view = Open({"Small", "Other", "Small"});
  runner.PressKey(platform::VK_NEXT);
  EXPECT_EQ(view.GetPhase(), CImageViewStage::kPhaseCrossFading);
  EXPECT_EQ(view.GetCurrentIndex(), 1);
  ASSERT_NE(Find(view, "NewImage"), nullptr);
  EXPECT_EQ(Find(view, "NewImage")->GetOpacity(), 0.0);
  runner.PressKey(platform::VK_NEXT);
  Mouse(platform::WM_LBUTTONDOWN, 10, 10);
  Mouse(platform::WM_LBUTTONUP, 10, 10);
  runner.RunFrame(100);
  EXPECT_EQ(view.GetCurrentIndex(), 1);
  EXPECT_DOUBLE_EQ(Find(view, "NewImage")->GetOpacity(), 0.5);
  runner.RunFrame(100);
  EXPECT_EQ(view.GetPhase(), CImageViewStage::kPhaseCrossFading);
  runner.RunFrame(1);
  EXPECT_EQ(view.GetPhase(), CImageViewStage::kPhaseShowing);
  EXPECT_EQ(Find(view, "NewImage"), nullptr);
  int width = 0, height = 0;
  Find(view, "Image")->GetSize(width, height);
  EXPECT_EQ(width, 300);

  Mouse(platform::WM_LBUTTONDOWN, 10, 10);
  Mouse(platform::WM_LBUTTONUP, 10, 10);
  EXPECT_EQ(view.GetCurrentIndex(), 2);
  runner.RunFrame(201);
  runner.shell.keysDown = {platform::VK_SHIFT};
  runner.PressKey(platform::VK_SHIFT);
  EXPECT_EQ(view.GetPhase(), CImageViewStage::kPhaseShowing);
  runner.PressKey('A');
  EXPECT_EQ(view.GetCurrentIndex(), 1);
}

// The ends of the list: without wrap-around Page Up on the first picture closes the view; with
// it the wheel and the keys go round both ways.
TEST_F(ImageViewStageTest, TheEndsCloseOrWrapAround) {
  CImageViewStage& closing = Open({"Small", "Other"});
  runner.PressKey(platform::VK_PRIOR);
  EXPECT_EQ(closing.GetPhase(), CImageViewStage::kPhaseClosing);
  runner.RunFrames(101, 3);
  ASSERT_TRUE(CallerIsCurrent());

  CImageViewStage& wrapping = Open({"Small", "Other", "Big"}, true);
  runner.Wheel(120);  // away from the user: back, round to the last
  EXPECT_EQ(wrapping.GetCurrentIndex(), 2);
  runner.RunFrame(201);
  runner.Wheel(-120);  // towards the user: on, round to the first
  EXPECT_EQ(wrapping.GetCurrentIndex(), 0);
  EXPECT_EQ(wrapping.GetPhase(), CImageViewStage::kPhaseCrossFading);
}

// A picture larger than the screen, centred at (-400, -300): a drag moves it by the cursor's
// travel under the mouse capture and does not step; it never passes (-800, -600) or (0, 0); the
// capture ends with the button.
TEST_F(ImageViewStageTest, DraggingMovesALargePictureInsideItsLimits) {
  CImageViewStage& view = Open({"Big", "Small"});
  double x = 0, y = 0;
  Position(view, x, y);
  EXPECT_EQ(x, -400);
  EXPECT_EQ(y, -300);
  Mouse(platform::WM_LBUTTONDOWN, 400, 300);
  EXPECT_EQ(runner.shell.captureCount, 1);
  Mouse(platform::WM_MOUSEMOVE, 300, 250);
  Position(view, x, y);
  EXPECT_EQ(x, -500);
  EXPECT_EQ(y, -350);
  Mouse(platform::WM_MOUSEMOVE, -1000, -1000);
  Position(view, x, y);
  EXPECT_EQ(x, -800);
  EXPECT_EQ(y, -600);
  Mouse(platform::WM_MOUSEMOVE, 2000, 2000);
  Position(view, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  Mouse(platform::WM_LBUTTONUP, 2000, 2000);
  EXPECT_EQ(runner.shell.captureCount, 0);
  EXPECT_EQ(view.GetCurrentIndex(), 0);
  EXPECT_EQ(view.GetPhase(), CImageViewStage::kPhaseShowing);
}

// The arrow keys move a large picture 8 pixels per press or repeat, held inside its limits,
// and not while a drag holds the capture; a small picture does not move.
TEST_F(ImageViewStageTest, ArrowKeysScrollByEight) {
  CImageViewStage& view = Open({"Big", "Small"});
  double x = 0, y = 0;
  EXPECT_EQ(runner.PressKey(platform::VK_RIGHT), 1);
  runner.PressKey(platform::VK_DOWN);
  Position(view, x, y);
  EXPECT_EQ(x, -392);
  EXPECT_EQ(y, -292);
  EXPECT_EQ(runner.SendMessage(platform::WM_KEY_REPEATED, platform::VK_LEFT, 0), 1);
  runner.SendMessage(platform::WM_KEY_REPEATED, platform::VK_UP, 0);
  Position(view, x, y);
  EXPECT_EQ(x, -400);
  EXPECT_EQ(y, -300);
  for (int press = 0; press < 60; ++press) runner.PressKey(platform::VK_LEFT);
  Position(view, x, y);
  EXPECT_EQ(x, -800);

  Mouse(platform::WM_LBUTTONDOWN, 400, 300);
  runner.PressKey(platform::VK_RIGHT);
  Position(view, x, y);
  EXPECT_EQ(x, -800);
  Mouse(platform::WM_LBUTTONUP, 400, 300);  // no drag: a step to the small picture
  EXPECT_EQ(view.GetCurrentIndex(), 1);
  runner.RunFrame(201);
  Position(view, x, y);
  runner.PressKey(platform::VK_RIGHT);
  double after = 0;
  Position(view, after, y);
  EXPECT_EQ(after, x);
}

// Calling another stage from the view lets go of a drag's mouse capture. A copy of the view holds
// no capture of its own to let go of.
TEST_F(ImageViewStageTest, SuspendingReleasesTheCapture) {
  CImageViewStage& view = Open({"Big"});
  Mouse(platform::WM_LBUTTONDOWN, 400, 300);
  ASSERT_TRUE(view.IsCapturing());
  {
    const std::unique_ptr<CStageBase> copy = view.Clone();
    EXPECT_FALSE(static_cast<CImageViewStage&>(*copy).IsCapturing());
  }
  view.CallStage(velmora_test::EmptyStage());
  EXPECT_FALSE(view.IsCapturing());
  EXPECT_EQ(runner.shell.captureCount, 0);
}

// The right button closes the view at once; the answer keeps the message from the stage's
// listeners.
TEST_F(ImageViewStageTest, RightButtonCloses) {
  CImageViewStage& view = Open({"Small", "Other"});
  EXPECT_EQ(Mouse(platform::WM_RBUTTONDOWN, 10, 10), 1);
  EXPECT_EQ(view.GetPhase(), CImageViewStage::kPhaseClosing);
}

// A view without pictures is a fatal internal error.
TEST_F(ImageViewStageTest, AnEmptyListIsFatal) {
  EXPECT_EQ(velmora_test::FatalReports([&] { Open({}); }),
            (std::vector<std::string>{"Internal Error 50035-79"}));
}

// Half-way through the closing fade the picture and its white border are half transparent
// over the backdrop (a gradient); without a backdrop the base is black.
TEST_F(ImageViewStageTest, GoldenClosingOverTheBackdrop) {
  auto backdrop = std::make_unique<CSurface>();
  backdrop->Create(800, 600);
  for (int y = 0; y < 600; ++y) {
    std::uint32_t* row = backdrop->GetRow(y);
    for (int x = 0; x < 800; ++x) {
      row[x] = 0xFF000000u | static_cast<std::uint32_t>(x * 255 / 799) << 16 |
               static_cast<std::uint32_t>(y * 255 / 599) << 8 | 0x60u;
    }
  }
  Open({"Other"}, false, std::move(backdrop));
  CSurface screen;
  DrawHalfwayThroughAStep(screen);
  // About half of white over the backdrop's corner (0, 0, 0x60), and half of the picture (0x20,
  // 0x60, 0xC0) over the backdrop's middle (0x7F, 0x7F, 0x60), within the blend's rounding.
  const auto near = [](std::uint32_t pixel, std::uint32_t rgb) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int got = static_cast<int>(pixel >> shift & 0xFF);
      const int want = static_cast<int>(rgb >> shift & 0xFF);
      if (got < want - 3 || got > want + 3) return false;
    }
    return true;
  };
  EXPECT_TRUE(near(screen.GetPixel(0, 0), 0x7F7FAFu)) << std::hex << screen.GetPixel(0, 0);
  EXPECT_TRUE(near(screen.GetPixel(400, 300), 0x4F6F90u)) << std::hex << screen.GetPixel(400, 300);
  // The picture's left edge: the border at x 249, the picture at 250.
  EXPECT_TRUE(near(screen.GetPixel(249, 300), 0xA7BFAFu)) << std::hex << screen.GetPixel(249, 300);
  EXPECT_TRUE(near(screen.GetPixel(250, 300), 0x376F90u)) << std::hex << screen.GetPixel(250, 300);
  EXPECT_EQ(velmora_test::CompareWithGolden(screen, "game/gallery/goldens/image_view_closing.png"),
            "");
}

// Half-way through a cross-fade the new picture (300 x 200, blue) and its border are half
// transparent over the shown one (200 x 100, red) in its opaque white border: where the new
// picture covers the old border the screen is half blue, half white.
TEST_F(ImageViewStageTest, GoldenCrossFade) {
  Open({"Small", "Other"});
  CSurface screen;
  DrawHalfwayThroughAStep(screen);
  EXPECT_GE(screen.GetPixel(0, 0) & 0xFFu, 0xFDu);  // white over white, within the rounding
  const std::uint32_t mixed = screen.GetPixel(260, 300) & 0xFFFFFFu;  // new picture over border
  EXPECT_NEAR(static_cast<int>(mixed >> 16), (0x20 + 0xFF) / 2, 3) << std::hex << mixed;
  EXPECT_NEAR(static_cast<int>(mixed & 0xFF), (0xC0 + 0xFF) / 2, 3) << std::hex << mixed;
  EXPECT_EQ(
      velmora_test::CompareWithGolden(screen, "game/gallery/goldens/image_view_cross_fade.png"),
      "");
}

}  // namespace
