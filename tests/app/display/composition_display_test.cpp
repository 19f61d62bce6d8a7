// The input method's composition window over the real window (run by run_display_test.sh under
// Xvfb with openbox, where no input method runs): an edit box's composition as SDL reports it
// while the player composes, in a window stretched to 1200 x 900 and in full screen. What the
// program tells SDL (the text input rectangle, in window pixels) is checked against the window's
// own mapping of the pointer, and the composition the window shows is read back with XGetImage
// and compared with a golden screenshot (rewritten with VELMORA_UPDATE_GOLDENS=1 and checked by
// eye).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "app/application.h"
#include "app/main_window.h"
#include "app/screen.h"
#include "app/window_app.h"
#include "foundation/shell.h"
#include "foundation/text_encoding.h"
#include "platform/input_method.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"
#include "raster/surface.h"
#include "tests/app/display/window_shots.h"

#include <SDL.h>

namespace {

constexpr uint32_t kBackground = 0xFF305078u;
constexpr uint32_t kBoxColour = 0xFFC8DCFFu;
// The edit box of the picture: 300 x 40 at (250, 280); the caret after its first character,
// 12 pixels in; the Text child's base size 24.
constexpr CIntRect kBox{250, 280, 550, 320};
constexpr int kCaretX = 262;
constexpr int kCaretY = 280;
constexpr int kBaseSize = 24;
// The stretched window: the picture at 1.5 times its size.
constexpr int kClientWidth = 1200;
constexpr int kClientHeight = 900;

// The part of a picture inside the rectangle.
void Cut(const CSurface& picture, const CIntRect& area, CSurface& part) {
  part.Create(area.right - area.left, area.bottom - area.top);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x)
      part.GetRow(y - area.top)[x - area.left] = picture.GetRow(y)[x];
  }
}

// A composition as SDL reports it while the player composes in the window: one longer than
// SDL_TEXTEDITING holds comes as SDL_TEXTEDITING_EXT, its text allocated.
void PushComposition(platform::WindowHandle window, const std::string& utf8) {
  SDL_Event event{};
  const Uint32 id = SDL_GetWindowID(SDL_RenderGetWindow(platform::sdl::RendererOf(window)));
  if (utf8.size() < sizeof event.edit.text) {
    event.type = SDL_TEXTEDITING;
    event.edit.windowID = id;
    std::snprintf(event.edit.text, sizeof event.edit.text, "%s", utf8.c_str());
  } else {
    event.type = SDL_TEXTEDITING_EXT;
    event.editExt.windowID = id;
    event.editExt.text = SDL_strdup(utf8.c_str());
  }
  SDL_PushEvent(&event);
}

class CCompositionApp : public CWindowApp {
 public:
  bool fullScreen = false;
  std::string problem = "not run";
  // What the program told SDL, and where the window's own mapping puts the composed line.
  platform::WindowRect told;
  platform::WindowRect expected;
  // The window's picture below its menu strip (in a window), and the pixel at the composition's
  // corner once it was taken.
  CSurface shot;
  uint32_t afterwards = 0;

 protected:
  int GetWindowSettings(CWindowSettings& settings) override {
    CWindowApp::GetWindowSettings(settings);
    settings.title = "Velmora!";
    settings.style = 0xCB0000;
    settings.menu = 193;
    return 0;
  }

  // Frames for a fifth of a second: the window takes its events and shows the picture.
  void RunFrames(CApplication& application) {
    for (int i = 0; i < 10; ++i) {
      PumpMessages();
      application.GetScreen().Present(nullptr);
      GetMainWindow().Flush();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  void RunBody() override {
    CApplication application;
    application.SetupScreen();
    CMainWindow& window = GetMainWindow();
    const platform::WindowHandle handle = window.GetHandle();
    const unsigned long id = platform::sdl::X11WindowOf(handle);
    if (id == 0) return;
    if (fullScreen) {
      if (application.GetScreen().ChangeMode(true, 800, 600, 32) != CScreen::kChangeDone) {
        problem = "no full screen";
        return;
      }
    } else if (window.SetClientSize(kClientWidth, kClientHeight) != 0 ||
               window.SetWindowPosition(0, 0) != 0) {
      // At the display's corner, so that the whole window is on the screen to be read back.
      problem = "no stretched window";
      return;
    }
    CSurface& picture = *application.GetScreen().GetBackSurface();
    picture.FillRect(kBackground, nullptr);
    picture.FillRect(kBoxColour, &kBox);
    RunFrames(application);

    // What the edit box does as the composition starts: the font and the point, mapped from
    // the picture into the client area.
    EnableIme(handle);
    CStageShell& shell = application;
    double x = kCaretX;
    double y = kCaretY;
    double left = 0;
    double bottom = kCaretY + kBaseSize;
    shell.PictureToClient(x, y);
    shell.PictureToClient(left, bottom);
    const int clientX = static_cast<int>(x);
    const int clientY = static_cast<int>(y);
    const int height = static_cast<int>(bottom - y);
    platform::InputMethods().SetCompositionFont(
        handle, {ShiftJisFromUtf8("ＭＳ ゴシック"), height, platform::SHIFTJIS_CHARSET});
    platform::InputMethods().SetCompositionWindow(handle, clientX, clientY);
    PushComposition(handle, "にほんごをにゅうりょくちゅう");
    RunFrames(application);

    if (!platform::sdl::LastTextInputRect(told)) {
      problem = "no text input rectangle";
      return;
    }
    SDL_Renderer* renderer = platform::sdl::RendererOf(handle);
    if (fullScreen) {
      // The reverse of the pointer's mapping: SDL's own, from the picture to the display.
      SDL_RenderLogicalToWindow(renderer, static_cast<float>(clientX), static_cast<float>(clientY),
                                &expected.left, &expected.top);
      SDL_RenderLogicalToWindow(renderer, static_cast<float>(clientX + 1),
                                static_cast<float>(clientY + height), &expected.right,
                                &expected.bottom);
    } else {
      // Below the menu strip, pixel for pixel.
      expected = {clientX, clientY + window.GetMenuBarHeight(), clientX + 1,
                  clientY + window.GetMenuBarHeight() + height};
      CSurface whole;
      if (!app_display::WaitForWindowSize(id, kClientWidth,
                                          kClientHeight + window.GetMenuBarHeight()) ||
          !app_display::GrabWindow(id, kClientWidth, kClientHeight + window.GetMenuBarHeight(),
                                   whole)) {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(SDL_RenderGetWindow(renderer), &width, &height);
        problem = "no shot of the window, which is " + std::to_string(width) + " x " +
                  std::to_string(height);
        return;
      }
      Cut(whole,
          {0, window.GetMenuBarHeight(), kClientWidth, kClientHeight + window.GetMenuBarHeight()},
          shot);
    }
    // The composition taken: the window shows it no more.
    PushComposition(handle, "");
    RunFrames(application);
    if (!fullScreen) {
      CSurface whole;
      if (!app_display::GrabWindow(id, kClientWidth, kClientHeight + window.GetMenuBarHeight(),
                                   whole)) {
        problem = "no shot after the composition";
        return;
      }
      afterwards = whole.GetPixel(clientX + 1, clientY + window.GetMenuBarHeight() + 1);
    }
    DisableIme(handle);
    if (fullScreen) application.GetScreen().ChangeMode(false, 0, 0, 0);
    problem.clear();
  }
};

void RunOnTheDisplay(bool fullScreen, const std::function<void(CCompositionApp&)>& checks) {
  std::string error;
  ASSERT_TRUE(platform::sdl::InstallSdl(error)) << error;
  {
    CCompositionApp app;
    app.fullScreen = fullScreen;
    app.Run();
    checks(app);
  }
  platform::sdl::ShutdownSdl();
}

}  // namespace

// In a window stretched to 1.5 times the picture, the caret's point (262, 280) is the client
// point (393, 420), 22 pixels lower in the window for the menu strip, and the font's 24 pixels
// are 36: the composition (14 characters, longer than SDL_TEXTEDITING holds) stands there whole
// in the gothic face, black on white and underlined.
TEST(CompositionDisplayTest, ScaledWindowShowsTheCompositionAtTheCaret) {
  RunOnTheDisplay(false, [](CCompositionApp& app) {
    ASSERT_EQ(app.problem, "");
    EXPECT_EQ(app.told, (platform::WindowRect{393, 442, 394, 478}));
    EXPECT_EQ(app.told, app.expected);
    // White paper at the composition's top-left, the stretched box's colour just left of it.
    EXPECT_EQ(app.shot.GetPixel(394, 421) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(app.shot.GetPixel(391, 421) & 0xFFFFFFu, kBoxColour & 0xFFFFFFu);
    EXPECT_EQ(app_display::CompareWithGolden(app.shot, "composition_scaled_window.png"), "");
    EXPECT_EQ(app.afterwards & 0xFFFFFFu, kBoxColour & 0xFFFFFFu);
  });
}

// In full screen on the 1280 x 1024 display the picture is scaled by 1.6 with bars of 32 rows
// above and below; SDL is told the composed line where its own mapping of the picture puts it.
TEST(CompositionDisplayTest, FullScreenTellsSdlThePointOnTheDisplay) {
  RunOnTheDisplay(true, [](CCompositionApp& app) {
    ASSERT_EQ(app.problem, "");
    EXPECT_EQ(app.told, app.expected);
    EXPECT_EQ(app.told, (platform::WindowRect{419, 480, 420, 518}));
  });
}
