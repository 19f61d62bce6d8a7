// The window menu and the settings dialog drawn by Dear ImGui over the real window (run by
// run_display_test.sh under Xvfb with openbox): the window with the 設定 menu open, and with the
// settings dialog, read back with XGetImage and compared with golden screenshots (rewritten with
// VELMORA_UPDATE_GOLDENS=1 and checked by eye).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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
#include "game/data/game_config.h"
#include "game/data/key_map.h"
#include "game/settings/game_settings_dialog.h"
#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_dialogs.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_windows.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/app/display/window_shots.h"
#include "tests/support/golden_pictures.h"
#include "tests/support/patience.h"

// Last: Xlib defines macros (None, Status, Bool) that clash with names above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr auto kPatience = std::chrono::seconds(10);
// The frame of a modal loop at which the screenshot is taken: the menu or dialog has settled.
constexpr int kShotFrame = 8;
constexpr uint32_t kBackground = 0xFF305078u;

// A key going down or up in the window, as the X server's event would give it.
void PushKey(SDL_Window* window, SDL_Scancode code, bool down, Uint16 modifiers = KMOD_NONE) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = SDL_GetWindowID(window);
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = code;
  event.key.keysym.sym = SDL_GetKeyFromScancode(code);
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}

// The pointer moving to (x, y) of the window, or the left button going down or up there, as the
// X server's event would give it.
void PushPointer(SDL_Window* window, Uint32 type, int x, int y) {
  SDL_Event event{};
  event.type = type;
  if (type == SDL_MOUSEMOTION) {
    event.motion.windowID = SDL_GetWindowID(window);
    event.motion.x = x;
    event.motion.y = y;
  } else {
    event.button.windowID = SDL_GetWindowID(window);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
  }
  SDL_PushEvent(&event);
}

using app_display::CompareWithGolden;
using app_display::GrabWindow;

class CDialogsDisplayApp : public CWindowApp {
 public:
  std::string menuProblem = "not run";
  std::string dialogProblem = "not run";

 protected:
  // Frames until the window is up and the menu bar has been drawn once; the edges of 設定.
  void WaitForMenuBar(CApplication& application, platform::sdl::CSdlDialogs& dialogs, int& left,
                      int& right) {
    test_support::CPatience waiting(kPatience);
    while (waiting.Lasts()) {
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
    // The menu stands whole from its first frame on the screen: that frame and a later one
    // equal the golden alike.
    dialogs->SetModalFrameHook([&](int frame) {
      if (frame != 1 && frame < kShotFrame) return true;
      const std::string problem = GrabWindow(id, width, height, shot)
                                      ? CompareWithGolden(shot, "settings_menu.png")
                                      : "no shot";
      menuProblem = frame == 1 && !problem.empty() ? "first frame: " + problem : problem;
      return frame == 1 && problem.empty();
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
    const auto moveTo = [&](int x, int y) { PushPointer(own->window, SDL_MOUSEMOTION, x, y); };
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
    const auto key = [&](SDL_Scancode code, bool down) { PushKey(own->window, code, down); };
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

// A box with long lines before the game's window shows (the UserData folder that cannot be made):
// in a window of its own, sized to its text with the lines wrapped and its button whole, compared
// with a golden; Enter answers it.
class CLongBoxAloneApp : public CScenarioApp {
 public:
  std::string problem = "not run";
  int width = 0;
  int height = 0;
  platform::MessageBoxAnswer answer = platform::MessageBoxAnswer::Cancel;

 protected:
  void Scenario(CApplication&, CMainWindow& window, platform::sdl::CSdlDialogs* dialogs,
                platform::sdl::CSdlWindow*, int, int) override {
    platform::Windows().Show(window.GetHandle(), platform::ShowCommand::Hide);
    platform::MessageBoxRequest request;
    request.caption = ShiftJisFromUtf8("Velmora!");
    request.text = ShiftJisFromUtf8(
        "UserDataフォルダを作成できません\nCDドライブなどの読取専用ドライブからプログラムを実行"
        "していないか\nディスクが読取専用でないか、ディスクの空き容量が充分であるか確認してく"
        "ださい\n/home/player/.local/share/velmora/a-data-folder-with-a-long-name/UserData");
    request.buttons = platform::MessageBoxButtons::Ok;
    request.icon = platform::MessageBoxIcon::Error;
    dialogs->SetModalFrameHook([&](int frame) {
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      if (frame == kShotFrame) {
        SDL_Window* box = nullptr;
        for (Uint32 id = 1; id < 64 && box == nullptr; ++id) {
          SDL_Window* candidate = SDL_GetWindowFromID(id);
          if (candidate != nullptr && std::string(SDL_GetWindowTitle(candidate)) == "Velmora!" &&
              (SDL_GetWindowFlags(candidate) & SDL_WINDOW_SHOWN) != 0)
            box = candidate;
        }
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (box == nullptr || !SDL_GetWindowWMInfo(box, &info)) {
          problem = "no box window";
          return false;
        }
        SDL_GetWindowSize(box, &width, &height);
        CSurface shot;
        problem = GrabWindow(info.info.x11.window, width, height, shot)
                      ? CompareWithGolden(shot, "userdata_box.png")
                      : "no shot";
      }
      if (frame == kShotFrame + 1 || frame == kShotFrame + 2) {
        SDL_Event event{};
        event.type = frame == kShotFrame + 1 ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = frame == kShotFrame + 1 ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = SDL_SCANCODE_RETURN;
        event.key.keysym.sym = SDLK_RETURN;
        SDL_PushEvent(&event);
      }
      return frame < 60;
    });
    answer = platform::MessageBoxes().Show(request);
    dialogs->SetModalFrameHook(nullptr);
  }
};

TEST(DialogsDisplayTest, LongBoxAloneIsSizedToItsText) {
  RunOnTheDisplay<CLongBoxAloneApp>([](CLongBoxAloneApp& app) {
    EXPECT_EQ(app.problem, "");
    EXPECT_EQ(app.answer, platform::MessageBoxAnswer::Ok);
    // Wider and taller than the window it used to be cut to, narrower than the wrapped text
    // with its margins.
    EXPECT_GT(app.width, 320);
    EXPECT_GT(app.height, 120);
    EXPECT_LE(app.width, 600);
  });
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
    // SDL maps the screen's pixels to the picture's, as for the X server's own events.
    const auto send = [&](Uint32 type, int x, int y) { PushPointer(own->window, type, x, y); };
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

// The settings dialog driven from the keyboard by a script of steps, each taken once the last
// has settled: a key goes down at one frame and up at the next, and the focus moves over the
// two after. The dialog's working values when it ends.
class CKeyboardDialogApp : public CScenarioApp {
 public:
  enum class Act { Tab, ShiftTab, Space, TabTo, Type, Click, SelectAll };
  struct Step {
    Act act;
    int control = 0;             // TabTo: Tabs until this control has the focus; Click: where
    const char* text = nullptr;  // Type: one character at a time, through SDL's text input
  };
  std::vector<Step> script;
  // The control with the focus after each Tab, Shift+Tab and Space.
  std::vector<int> focus;
  bool textInputOn = true;
  int result = 0;
  CSystemConfigValues defaults;
  CSystemConfigValues values;
  std::string problem = "not run";

 protected:
  void Scenario(CApplication&, CMainWindow& window, platform::sdl::CSdlDialogs* dialogs,
                platform::sdl::CSdlWindow* own, int, int) override {
    size_t next = 0;
    size_t typed = 0;
    int wait = 0;
    int tabs = 0;
    bool noteFocus = false;
    SDL_Scancode held = SDL_SCANCODE_UNKNOWN;
    bool buttonHeld = false;
    const auto press = [&](SDL_Scancode code, Uint16 modifiers) {
      // The modifiers as SDL's keyboard state has them while the key is down, as a real
      // keyboard's events leave them.
      SDL_SetModState(static_cast<SDL_Keymod>(modifiers));
      PushKey(own->window, code, true, modifiers);
      held = code;
      wait = 3;
    };
    int buttonX = 0;
    int buttonY = 0;
    problem.clear();
    dialogs->SetModalFrameHook([&](int frame) {
      if (held != SDL_SCANCODE_UNKNOWN) {
        PushKey(own->window, held, false);
        SDL_SetModState(KMOD_NONE);
        held = SDL_SCANCODE_UNKNOWN;
      }
      if (buttonHeld) {
        PushPointer(own->window, SDL_MOUSEBUTTONUP, buttonX, buttonY);
        buttonHeld = false;
      }
      if (frame < 3 || --wait > 0) return true;
      if (noteFocus) focus.push_back(dialogs->GetFocusedControl());
      noteFocus = false;
      // The script ends the dialog itself; a loop still running after it ends as Esc would.
      if (next == script.size() || frame > kGiveUpFrame) return false;
      const Step& step = script[next];
      switch (step.act) {
        case Act::Tab:
        case Act::ShiftTab:
        case Act::Space:
          press(step.act == Act::Space ? SDL_SCANCODE_SPACE : SDL_SCANCODE_TAB,
                step.act == Act::ShiftTab ? KMOD_LSHIFT : KMOD_NONE);
          noteFocus = true;
          break;
        case Act::TabTo:
          if (dialogs->GetFocusedControl() == step.control) {
            tabs = 0;
            ++next;
            return true;
          }
          if (++tabs > kMostTabs) {
            problem = "Tab never reached " + std::to_string(step.control);
            return false;
          }
          press(SDL_SCANCODE_TAB, KMOD_NONE);
          return true;
        case Act::Click: {
          platform::WindowRect rect;
          if (!dialogs->GetControlRect(step.control, rect)) {
            problem = "no control " + std::to_string(step.control);
            return false;
          }
          buttonX = (rect.left + rect.right) / 2;
          buttonY = (rect.top + rect.bottom) / 2;
          PushPointer(own->window, SDL_MOUSEMOTION, buttonX, buttonY);
          PushPointer(own->window, SDL_MOUSEBUTTONDOWN, buttonX, buttonY);
          buttonHeld = true;
          wait = 3;
          break;
        }
        case Act::SelectAll: press(SDL_SCANCODE_A, KMOD_LCTRL); break;
        case Act::Type: {
          textInputOn = textInputOn && SDL_IsTextInputActive() == SDL_TRUE;
          SDL_Event event{};
          event.type = SDL_TEXTINPUT;
          event.text.windowID = SDL_GetWindowID(own->window);
          event.text.text[0] = step.text[typed];
          SDL_PushEvent(&event);
          wait = 2;
          if (step.text[++typed] != '\0') return true;
          typed = 0;
          break;
        }
      }
      ++next;
      return true;
    });
    SystemConfig().ResetToDefaults();
    SystemConfig().GetValues(defaults);
    CSystemSettingsDialog settings;
    result = settings.Run(window.GetHandle(), SystemConfig());
    values = settings.GetValues();
    dialogs->SetModalFrameHook(nullptr);
  }

 private:
  static constexpr int kGiveUpFrame = 400;
  static constexpr int kMostTabs = 40;
};

// Controls of the system page: the width edit, ウィンドウサイズを固定する (which enables the
// size controls when cleared) and the check box before it.
constexpr int kEditWidth = 1289;
constexpr int kCheckLockSize = 1016;
constexpr int kCheckExitQuestion = 1006;

// Tab goes from where the dialog opened through the check boxes to ウィンドウサイズを固定する,
// where Space clears it (the size controls become enabled); Shift+Tab goes back one and Tab
// forward again; Tab goes on through the buttons and round to the page's first control, the
// width edit, from which Shift+Tab goes back round to 適用, and Space there ends the dialog.
class CTabToCheckBoxApp : public CKeyboardDialogApp {
 public:
  CTabToCheckBoxApp() {
    script = {{Act::TabTo, kCheckLockSize}, {Act::Space},    {Act::ShiftTab}, {Act::Tab},
              {Act::TabTo, kEditWidth},     {Act::ShiftTab}, {Act::Space}};
  }
};

TEST(DialogsDisplayTest, TabReachesACheckBoxAndSpaceTogglesIt) {
  RunOnTheDisplay<CTabToCheckBoxApp>([](CTabToCheckBoxApp& app) {
    EXPECT_EQ(app.problem, "");
    ASSERT_EQ(app.focus.size(), 4u);
    EXPECT_EQ(app.focus[0], kCheckLockSize) << "Space moved the focus";
    EXPECT_EQ(app.focus[1], kCheckExitQuestion) << "Shift+Tab went elsewhere than back one";
    EXPECT_EQ(app.focus[2], kCheckLockSize);
    EXPECT_EQ(app.focus[3], CSettingsDialog::kButtonApply);
    EXPECT_EQ(app.result, CSettingsDialog::kButtonApply);
    EXPECT_NE(app.values.isLockWindowSize, app.defaults.isLockWindowSize)
        << "Space left the box as it was";
  });
}

// With the size unlocked, Tab enters the width edit with its text selected and SDL's text input
// on; the digits typed replace the width.
class CTypeWidthApp : public CKeyboardDialogApp {
 public:
  CTypeWidthApp() {
    script = {{Act::TabTo, kCheckLockSize},
              {Act::Space},
              {Act::TabTo, kEditWidth},
              {Act::Type, 0, "1024"},
              {Act::TabTo, CSettingsDialog::kButtonApply},
              {Act::Space}};
  }
};

// With the size unlocked, a click puts the caret into the width edit without selecting; Ctrl+A
// selects its text, and the digits typed replace it, past the length the old text had.
class CSelectAllAndTypeApp : public CKeyboardDialogApp {
 public:
  CSelectAllAndTypeApp() {
    script = {{Act::TabTo, kCheckLockSize},
              {Act::Space},
              {Act::Click, kEditWidth},
              {Act::SelectAll},
              {Act::Type, 0, "1024"},
              {Act::TabTo, CSettingsDialog::kButtonApply},
              {Act::Space}};
  }
};

TEST(DialogsDisplayTest, CtrlASelectsTheEditAndTypingReplacesIt) {
  RunOnTheDisplay<CSelectAllAndTypeApp>([](CSelectAllAndTypeApp& app) {
    EXPECT_EQ(app.problem, "");
    EXPECT_EQ(app.result, CSettingsDialog::kButtonApply);
    EXPECT_EQ(app.values.width, 1024);
  });
}

TEST(DialogsDisplayTest, DigitsTypedIntoTheWidthEdit) {
  RunOnTheDisplay<CTypeWidthApp>([](CTypeWidthApp& app) {
    EXPECT_EQ(app.problem, "");
    EXPECT_TRUE(app.textInputOn) << "SDL's text input was off while the edit had the focus";
    EXPECT_EQ(app.result, CSettingsDialog::kButtonApply);
    EXPECT_EQ(app.values.width, 1024);
  });
}

// The game's settings dialog (its three pages in front of the system page) on the default
// configurations: each game page, opened on as the page shown last, as the goldens show it; then,
// from the keyboard on the basic page, Tab reaches the base-speed track bar, Space takes it and
// the Right arrow moves it up.
class CGameSettingsApp : public CScenarioApp {
 public:
  std::vector<std::string> problems;
  std::string keyboardProblem = "not run";
  float speedBefore = 0.0f;
  float speedAfter = 0.0f;

 protected:
  void Scenario(CApplication&, CMainWindow& window, platform::sdl::CSdlDialogs* dialogs,
                platform::sdl::CSdlWindow* own, int, int) override {
    const ::Window id = platform::sdl::X11WindowOf(window.GetHandle());
    int originX = 0;
    int originY = 0;
    platform::Windows().GetClientOrigin(window.GetHandle(), originX, originY);
    platform::Windows().SetCursorPos(originX + 2, originY + 598);
    PumpAWhile();
    SystemConfig().ResetToDefaults();
    const CGameConfig game;
    const CKeyMap keys;
    const char* const goldens[] = {"game_settings_basic.png", "game_settings_extended.png",
                                   "game_settings_keys.png"};
    for (int page = 0; page < 3; ++page) {
      // The dialog opens on the page shown last: one opening chooses the page, the next shows it.
      CGameSettingsDialog chooser;
      dialogs->SetModalFrameHook([&](int) {
        chooser.OnSelectPage(page);
        return false;
      });
      chooser.Run(window.GetHandle(), SystemConfig(), game, keys);
      CGameSettingsDialog settings;
      dialogs->SetModalFrameHook([&](int frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        if (frame < kShotFrame) return true;
        CSurface shot;
        problems.push_back(GrabWindow(id, 800, 600 + window.GetMenuBarHeight(), shot)
                               ? CompareWithGolden(shot, goldens[page])
                               : "no shot");
        return false;
      });
      settings.Run(window.GetHandle(), SystemConfig(), game, keys);
    }

    CGameSettingsDialog chooser;
    dialogs->SetModalFrameHook([&](int) {
      chooser.OnSelectPage(0);
      return false;
    });
    chooser.Run(window.GetHandle(), SystemConfig(), game, keys);
    CGameSettingsDialog settings;
    int tabs = 0;
    int wait = 0;
    int arrows = 0;
    bool moved = false;
    SDL_Scancode held = SDL_SCANCODE_UNKNOWN;
    const auto press = [&](SDL_Scancode code) {
      PushKey(own->window, code, true);
      held = code;
      wait = 3;
    };
    dialogs->SetModalFrameHook([&](int frame) {
      if (held != SDL_SCANCODE_UNKNOWN) {
        PushKey(own->window, held, false);
        held = SDL_SCANCODE_UNKNOWN;
      }
      if (frame < 3 || --wait > 0) return true;
      if (moved) {
        if (arrows < kArrows) {
          press(SDL_SCANCODE_RIGHT);
          ++arrows;
          return true;
        }
        speedAfter = settings.GetGameValues().gameSpeed;
        focusAfter = dialogs->GetFocusedControl();
        keyboardProblem.clear();
        return false;
      }
      if (dialogs->GetFocusedControl() == kBaseSpeedBar) {
        speedBefore = settings.GetGameValues().gameSpeed;
        press(SDL_SCANCODE_SPACE);
        moved = true;
      } else if (++tabs > 40) {
        keyboardProblem = "Tab never reached the base speed";
        return false;
      } else {
        press(SDL_SCANCODE_TAB);
      }
      return true;
    });
    settings.Run(window.GetHandle(), SystemConfig(), game, keys);
    dialogs->SetModalFrameHook(nullptr);
  }

 private:
  static constexpr int kBaseSpeedBar = 1309;
  static constexpr int kArrows = 1;

 public:
  int focusAfter = 0;
};

TEST(DialogsDisplayTest, GameSettingsPagesAndTheKeyboard) {
  RunOnTheDisplay<CGameSettingsApp>([](CGameSettingsApp& app) {
    EXPECT_EQ(app.problems, std::vector<std::string>(3));
    EXPECT_EQ(app.keyboardProblem, "");
    EXPECT_FLOAT_EQ(app.speedBefore, 1.0f);
    EXPECT_GT(app.speedAfter, app.speedBefore) << "the Right arrow left the base speed";
    EXPECT_EQ(app.focusAfter, 1309) << "the arrow moved the focus off the track bar";
  });
}

}  // namespace
