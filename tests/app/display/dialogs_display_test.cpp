// The window menu and the settings dialog drawn by Dear ImGui over the real window (run by
// run_display_test.sh under Xvfb with openbox): the window with the 設定 menu open, and with the
// settings dialog, read back with XGetImage and compared with golden screenshots (rewritten with
// VELMORA_UPDATE_GOLDENS=1 and checked by eye).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/settings_dialog.h"
#include "app/system_config.h"
#include "app/window_app.h"
#include "app/window_menu.h"
#include "foundation/file_path.h"
#include "foundation/text_encoding.h"
#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_dialogs.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_windows.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/support/golden_pictures.h"

// Last: Xlib defines macros (None, Status, Bool) that clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr auto kPatience = std::chrono::seconds(10);
// The frame of a modal loop at which the screenshot is taken: the menu or dialog has settled.
constexpr int kShotFrame = 8;
constexpr uint32_t kBackground = 0xFF305078u;

// The whole X window (menu strip and client area) as a picture.
bool GrabWindow(::Window window, int width, int height, CSurface& out) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XSync(display, False);
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image != nullptr) {
    out.Create(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x)
        out.GetRow(y)[x] = 0xFF000000u | (XGetPixel(image, x, y) & 0xFFFFFFu);
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return image != nullptr;
}

// Empty when the shot equals the golden under app/display/goldens/ (or the golden was rewritten),
// else what differs; a differing shot is kept in /tmp for a look.
std::string CompareWithGolden(const CSurface& shot, const std::string& name) {
  const std::string difference =
      velmora_test::CompareWithGolden(shot, "app/display/goldens/" + name);
  if (difference.empty()) return difference;
  SavePngFile(&shot, CFilePath(std::string("/tmp/") + name));
  return difference + " (shot kept in /tmp/" + name + ")";
}

class CDialogsDisplayApp : public CWindowApp {
 public:
  std::string menuProblem = "not run";
  std::string dialogProblem = "not run";

 protected:
  // Frames until the window is up and the menu bar has been drawn once; the edges of 設定.
  void WaitForMenuBar(CApplication& application, platform::sdl::CSdlDialogs& dialogs, int& left,
                      int& right) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      PumpMessages();
      application.GetScreen().Present(nullptr);
      GetMainWindow().Flush();
      if (dialogs.GetMenuBarItem(1, left, right)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // The settings dialog on the default configuration, with the modal hook set before; the hook
  // is cleared after.
  void RunSettingsDialog(platform::sdl::CSdlDialogs& dialogs) {
    SystemConfig().ResetToDefaults();
    CSystemSettingsDialog settings;
    settings.Run(GetMainWindow().GetHandle(), SystemConfig());
    dialogs.SetModalFrameHook(nullptr);
  }
  // Lets the window take the events of the last fifth of a second.
  void PumpAWhile() {
    for (int i = 0; i < 10; ++i) {
      PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  int GetWindowSettings(CWindowSettings& settings) override {
    CWindowApp::GetWindowSettings(settings);
    settings.title = "Velmora!";
    settings.className = "KR07_GAME";
    settings.style = 0xCB0000;
    settings.menu = 193;
    return 0;
  }

  void RunBody() override {
    CApplication application;
    application.SetupScreen();
    CMainWindow& window = GetMainWindow();
    const ::Window id = platform::sdl::X11WindowOf(window.GetHandle());
    platform::sdl::CSdlDialogs* dialogs = platform::sdl::SdlDialogs();
    if (dialogs == nullptr || id == 0) return;
    application.GetScreen().GetBackSurface()->FillRect(kBackground, nullptr);
    const int width = 800;
    const int height = 600 + window.GetMenuBarHeight();
    int left = 0;
    int right = 0;
    WaitForMenuBar(application, *dialogs, left, right);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // The pointer over 設定 in the strip, then the menu opened as a click there opens it.
    int originX = 0;
    int originY = 0;
    platform::Windows().GetClientOrigin(window.GetHandle(), originX, originY);
    platform::Windows().SetCursorPos(originX + (left + right) / 2,
                                     originY - window.GetMenuBarHeight() / 2);
    PumpAWhile();
    CSurface shot;
    dialogs->SetModalFrameHook([&](int frame) {
      if (frame < kShotFrame) return true;
      menuProblem = GrabWindow(id, width, height, shot)
                        ? CompareWithGolden(shot, "settings_menu.png")
                        : "no shot";
      return false;
    });
    OpenWindowMenu(window.GetHandle());

    // Away from the dialog's controls, so that nothing shows hovered.
    platform::Windows().SetCursorPos(originX + 2, originY + 598);
    dialogs->SetModalFrameHook([&](int frame) {
      // The dimmed background behind a modal dialog fades in over real time (about 0.17 s):
      // frames spaced this far apart have it whole by the shot, however fast the build runs.
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      if (frame < kShotFrame) return true;
      dialogProblem = GrabWindow(id, width, height, shot)
                          ? CompareWithGolden(shot, "settings_dialog.png")
                          : "no shot";
      return false;
    });
    RunSettingsDialog(*dialogs);
  }
};

// A scenario on the real window once its menu bar is up: the edges of 設定 given.
class CScenarioApp : public CDialogsDisplayApp {
 protected:
  virtual void Scenario(CApplication& application, CMainWindow& window,
                        platform::sdl::CSdlDialogs* dialogs, platform::sdl::CSdlWindow* own,
                        int left, int right) = 0;

  void RunBody() override {
    CApplication application;
    application.SetupScreen();
    CMainWindow& window = GetMainWindow();
    platform::sdl::CSdlDialogs* dialogs = platform::sdl::SdlDialogs();
    auto* own = dynamic_cast<platform::sdl::CSdlWindow*>(window.GetHandle());
    if (dialogs == nullptr || own == nullptr) return;
    application.GetScreen().GetBackSurface()->FillRect(kBackground, nullptr);
    int left = 0;
    int right = 0;
    WaitForMenuBar(application, *dialogs, left, right);
    Scenario(application, window, dialogs, own, left, right);
  }
};

// The window's menu driven by a pointer that only the window's events know of, as a remote
// desktop's virtual pointer: the real pointer rests at the window's bottom left while SDL's
// motion events put the pointer on 設定 (whose click opens the menu there) and then on the menu's
// first item, which shows hovered.
class CVirtualPointerApp : public CScenarioApp {
 public:
  std::string problem = "not run";

 protected:
  void Scenario(CApplication&, CMainWindow& window, platform::sdl::CSdlDialogs* dialogs,
                platform::sdl::CSdlWindow* own, int left, int right) override {
    int originX = 0;
    int originY = 0;
    platform::Windows().GetClientOrigin(window.GetHandle(), originX, originY);
    platform::Windows().SetCursorPos(originX + 2, originY + 598);
    const int strip = window.GetMenuBarHeight();
    const auto moveTo = [&](int x, int y) {
      SDL_Event motion{};
      motion.type = SDL_MOUSEMOTION;
      motion.motion.windowID = SDL_GetWindowID(own->window);
      motion.motion.x = x;
      motion.motion.y = y;
      SDL_PushEvent(&motion);
    };
    PumpAWhile();
    moveTo((left + right) / 2, strip / 2);
    PumpMessages();
    const int itemX = left + 24;
    const int itemY = strip + 12;
    dialogs->SetModalFrameHook([&](int frame) {
      if (frame == 3) moveTo(itemX, itemY);
      if (frame < kShotFrame) return true;
      int x = 0;
      int y = 0;
      bool hovering = false;
      if (!dialogs->GetOverlayPointer(x, y, hovering)) {
        problem = "no overlay";
      } else if (x != itemX || y != itemY) {
        problem = "pointer at " + std::to_string(x) + ", " + std::to_string(y);
      } else {
        problem = hovering ? "" : "the item under the pointer is not hovered";
      }
      return false;
    });
    OpenWindowMenu(window.GetHandle());
    dialogs->SetModalFrameHook(nullptr);
  }
};

// The window's menu from the keyboard: Alt+C opens 設定 with its first item ready, Down (over
// the grayed item) and Enter choose 詳細設定; F10 opens the menu and Esc closes it with nothing
// chosen.
class CKeyboardMenuApp : public CScenarioApp {
 public:
  int chosenWithAltC = -1;
  int chosenWithF10 = -1;
  int framesWithF10 = 0;

 protected:
  void Scenario(CApplication&, CMainWindow& window, platform::sdl::CSdlDialogs* dialogs,
                platform::sdl::CSdlWindow* own, int left, int right) override {
    // Each key goes down at one frame and up at the next, as a player's would.
    const auto key = [&](SDL_Scancode code, bool down) {
      SDL_Event event{};
      event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      event.key.windowID = SDL_GetWindowID(own->window);
      event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      event.key.keysym.scancode = code;
      event.key.keysym.sym = SDL_GetKeyFromScancode(code);
      SDL_PushEvent(&event);
    };
    // The keys from frame `first` on.
    const auto play = [&](int first, std::vector<SDL_Scancode> keys, int* frames) {
      dialogs->SetModalFrameHook([&, first, keys, frames](int frame) {
        if (frames != nullptr) *frames = frame;
        const int step = frame - first;
        if (step >= 0 && step / 2 < static_cast<int>(keys.size()))
          key(keys[step / 2], step % 2 == 0);
        return frame < kGiveUpFrame;
      });
    };
    play(3, {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, nullptr);
    chosenWithAltC = OpenWindowMenuFromKey(window.GetHandle(), 'c');
    play(kEscapeFrame, {SDL_SCANCODE_ESCAPE}, &framesWithF10);
    chosenWithF10 = OpenWindowMenuFromKey(window.GetHandle(), 0);
    dialogs->SetModalFrameHook(nullptr);
  }

 private:
  static constexpr int kGiveUpFrame = 40;

 public:
  // Late enough that a menu that never opened would have ended the loop before it.
  static constexpr int kEscapeFrame = 10;
};

// The exit question over the game window: caption, text and はい / いいえ in the dialogs' font
// (compared with a golden); the box closed unanswered says いいえ, Enter says はい. Before the
// window shows, the box comes in a window of its own and answers the same way.
class CExitQuestionApp : public CScenarioApp {
 public:
  std::string problem = "not run";
  platform::MessageBoxAnswer closed = platform::MessageBoxAnswer::Ok;
  platform::MessageBoxAnswer entered = platform::MessageBoxAnswer::Ok;
  platform::MessageBoxAnswer alone = platform::MessageBoxAnswer::Ok;

 protected:
  void Scenario(CApplication&, CMainWindow& window, platform::sdl::CSdlDialogs* dialogs,
                platform::sdl::CSdlWindow* own, int, int) override {
    platform::MessageBoxRequest request;
    request.owner = window.GetHandle();
    request.caption = ShiftJisFromUtf8("終了確認");
    request.text = ShiftJisFromUtf8("Velmora! を終了してもよろしいですか？");
    request.buttons = platform::MessageBoxButtons::YesNo;
    request.icon = platform::MessageBoxIcon::Warning;
    const ::Window id = platform::sdl::X11WindowOf(window.GetHandle());
    dialogs->SetModalFrameHook([&](int frame) {
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      if (frame < kShotFrame) return true;
      CSurface shot;
      problem = GrabWindow(id, 800, 600 + window.GetMenuBarHeight(), shot)
                    ? CompareWithGolden(shot, "exit_question.png")
                    : "no shot";
      return false;
    });
    closed = platform::MessageBoxes().Show(request);
    const auto pressReturn = [&](int frame) {
      SDL_Event event{};
      event.type = frame == 3 ? SDL_KEYDOWN : SDL_KEYUP;
      event.key.state = frame == 3 ? SDL_PRESSED : SDL_RELEASED;
      event.key.keysym.scancode = SDL_SCANCODE_RETURN;
      event.key.keysym.sym = SDLK_RETURN;
      if (frame == 3 || frame == 4) SDL_PushEvent(&event);
      return frame < 40;
    };
    dialogs->SetModalFrameHook(pressReturn);
    entered = platform::MessageBoxes().Show(request);
    platform::Windows().Show(window.GetHandle(), platform::ShowCommand::Hide);
    request.owner = nullptr;
    dialogs->SetModalFrameHook(pressReturn);
    alone = platform::MessageBoxes().Show(request);
    dialogs->SetModalFrameHook(nullptr);
    (void)own;
  }
};

// Runs the app on the SDL backend, then the checks on what it found.
template <typename App>
void RunOnTheDisplay(const std::function<void(App&)>& checks) {
  std::string error;
  ASSERT_TRUE(platform::sdl::InstallSdl(error)) << error;
  {
    App app;
    app.Run();
    checks(app);
  }
  platform::sdl::ShutdownSdl();
}

TEST(DialogsDisplayTest, ExitQuestionInTheDialogsFont) {
  RunOnTheDisplay<CExitQuestionApp>([](CExitQuestionApp& app) {
    EXPECT_EQ(app.problem, "");
    EXPECT_EQ(app.closed, platform::MessageBoxAnswer::No);
    EXPECT_EQ(app.entered, platform::MessageBoxAnswer::Yes);
    EXPECT_EQ(app.alone, platform::MessageBoxAnswer::Yes);
  });
}

TEST(DialogsDisplayTest, MenuFromTheKeyboard) {
  RunOnTheDisplay<CKeyboardMenuApp>([](CKeyboardMenuApp& app) {
    EXPECT_EQ(app.chosenWithAltC, kMenuSettings);
    EXPECT_EQ(app.chosenWithF10, 0);
    EXPECT_GT(app.framesWithF10, CKeyboardMenuApp::kEscapeFrame) << "F10 opened no menu";
    EXPECT_LT(app.framesWithF10, CKeyboardMenuApp::kEscapeFrame + 6) << "Esc left the menu open";
  });
}

// The settings dialog in desktop full screen: placed at the middle of the picture, which is
// centred on the screen with equal bands; a click on 起動時にシステム診断を行う (at the screen's
// pixel that shows the box) toggles it. The whole screen is compared with a golden.
class CFullScreenDialogApp : public CScenarioApp {
 public:
  std::string problem = "not run";

 protected:
  void Scenario(CApplication& application, CMainWindow& window, platform::sdl::CSdlDialogs* dialogs,
                platform::sdl::CSdlWindow* own, int, int) override {
    if (!platform::Windows().EnterFullScreen(window.GetHandle(), nullptr, 800, 600)) {
      problem = "no full screen";
      return;
    }
    // The window manager's answer arrives as events: the picture settles at its final place.
    for (int i = 0; i < 25; ++i) {
      PumpMessages();
      application.GetScreen().Present(nullptr);
      window.Flush();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto send = [&](Uint32 type, int x, int y) {
      SDL_Event event{};
      event.type = type;
      if (type == SDL_MOUSEMOTION) {
        event.motion.windowID = SDL_GetWindowID(own->window);
        event.motion.x = x;
        event.motion.y = y;
      } else {
        event.button.windowID = SDL_GetWindowID(own->window);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
      }
      // SDL maps the screen's pixels to the picture's, as for the X server's own events.
      SDL_PushEvent(&event);
    };
    int screenX = 0;
    int screenY = 0;
    dialogs->SetModalFrameHook([&](int frame) {
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      platform::WindowRect box;
      if (frame == 3) {
        if (!dialogs->GetControlRect(kCheckDiagnosis, box)) {
          problem = "the check box was not drawn";
          return false;
        }
        // The box itself, at the control's left.
        SDL_RenderLogicalToWindow(own->renderer, static_cast<float>(box.left + 8),
                                  static_cast<float>((box.top + box.bottom) / 2), &screenX,
                                  &screenY);
        send(SDL_MOUSEMOTION, screenX, screenY);
      }
      if (frame == 4) send(SDL_MOUSEBUTTONDOWN, screenX, screenY);
      if (frame == 5) send(SDL_MOUSEBUTTONUP, screenX, screenY);
      // Away from the controls, so that nothing shows hovered in the shot.
      if (frame == 6) send(SDL_MOUSEMOTION, 4, 1000);
      if (frame < kShotFrame + 4) return true;
      CSurface shot;
      problem = GrabWindow(platform::sdl::X11WindowOf(window.GetHandle()), kScreenWidth,
                           kScreenHeight, shot)
                    ? CompareWithGolden(shot, "settings_dialog_full_screen.png")
                    : "no shot";
      return false;
    });
    RunSettingsDialog(*dialogs);
    platform::Windows().LeaveFullScreen(window.GetHandle());
  }

 private:
  static constexpr int kCheckDiagnosis = 1013;
  // The X server's screen (run_display_test.sh).
  static constexpr int kScreenWidth = 1280;
  static constexpr int kScreenHeight = 1024;
};

TEST(DialogsDisplayTest, SettingsDialogInFullScreen) {
  RunOnTheDisplay<CFullScreenDialogApp>(
      [](CFullScreenDialogApp& app) { EXPECT_EQ(app.problem, ""); });
}

TEST(DialogsDisplayTest, MenuFollowsAVirtualPointer) {
  RunOnTheDisplay<CVirtualPointerApp>([](CVirtualPointerApp& app) { EXPECT_EQ(app.problem, ""); });
}

// The 設定 menu opens over the window with the items' states, and the settings dialog shows the
// system page, as the goldens show them.
TEST(DialogsDisplayTest, MenuAndSettingsDialogMatchTheGoldens) {
  RunOnTheDisplay<CDialogsDisplayApp>([](CDialogsDisplayApp& app) {
    EXPECT_EQ(app.menuProblem, "");
    EXPECT_EQ(app.dialogProblem, "");
  });
}

}  // namespace
