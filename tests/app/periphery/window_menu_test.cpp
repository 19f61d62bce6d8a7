// The engine application's window messages and the window menu, in a running main loop on the
// headless backend: the menu's states, its commands, the screen-mode switch and its refusal,
// Alt+Enter, the exit confirmation, the session's end, the 4:3 sizing rule and the answers to
// power and screen-saver requests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window_menu.h"
#include "foundation/text_encoding.h"
#include "platform/message_queue.h"
#include "platform/window_messages.h"
#include "tests/app/periphery/periphery_fixture.h"

namespace {

using CLines = std::vector<std::string>;
using periphery_test::CFrameSteps;

constexpr uint32_t kConfig = platform::WM_CONFIG_CHANGED;
constexpr uint32_t kChanging = platform::WM_SCREEN_CHANGING;
constexpr uint32_t kChanged = platform::WM_SCREEN_CHANGED;

// An engine application running its loop (screen set up on the default display: 800 x 600 at
// 16 and 32 bits, a 32-bit desktop) with steps before chosen frames.
class CLoop {
 public:
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  std::vector<shell_test::Delivery> log;
  periphery_test::CCountingShell shell;
  periphery_test::CCountingApplication* application = nullptr;
  std::map<int, std::function<void()>> steps;
  // Run the whole of the application's Run rather than its screen set-up and loop.
  bool whole = false;

  CLoop() { SystemConfig().ResetToDefaults(); }

  void Go() {
    shell_test::CRecorder recorder("chain", log);
    shell.body = [&](shell_test::CTestApp&) {
      periphery_test::CCountingApplication app;
      application = &app;
      AddMainWindowListener(&recorder, 100);
      CFrameSteps observer;
      observer.steps = steps;
      app.SetFrameObserver(&observer);
      if (whole) {
        app.Run();
      } else {
        app.SetupScreen();
        app.MainLoop();
      }
      RemoveMainWindowListener(&recorder);
      application = nullptr;
    };
    shell.Run();
  }

  platform::WindowHandle Window() { return shell.GetMainWindow().GetHandle(); }
  platform::LPARAM Send(uint32_t message, platform::WPARAM wParam = 0,
                        platform::LPARAM lParam = 0) {
    return platform::SendMessage(Window(), message, wParam, lParam);
  }
  void Inject(std::vector<platform::InputEvent> events) {
    headless.windows.Inject(Window(), events);
  }
};

std::vector<platform::InputEvent> AltEnter() {
  using platform::InputEventKind;
  return {shell_test::Key(InputEventKind::KeyDown, platform::VK_MENU),
          shell_test::Key(InputEventKind::KeyDown, platform::VK_RETURN),
          shell_test::Key(InputEventKind::KeyUp, platform::VK_RETURN),
          shell_test::Key(InputEventKind::KeyUp, platform::VK_MENU)};
}

}  // namespace

// Opening the menu initialises it from the display's modes, the configured mode, the client size
// and the plain help files, inside WM_ENTERMENULOOP / WM_EXITMENULOOP.
TEST(WindowMenuTest, InitMenuSetsTheItemsStates) {
  periphery_test::CProgramFolder folder;
  CLoop loop;
  loop.steps[1] = [&] { OpenWindowMenu(loop.Window()); };
  loop.steps[2] = [&] {
    folder.Write("ReadMe.txt", "read me\r\n");
    folder.Write("UserData/Info.txt", "info\r\n");
    loop.shell.GetMainWindow().SetClientSize(640, 480);
    OpenWindowMenu(loop.Window());
  };
  loop.Go();
  const std::vector<platform::CMenu>& menus = loop.headless.dialogs.Menus();
  ASSERT_EQ(menus.size(), 2u);
  const platform::CMenu& first = menus[0];
  EXPECT_FALSE(first.IsEnabled(kMenuFull24));
  EXPECT_TRUE(first.IsEnabled(kMenuFull16));
  EXPECT_TRUE(first.IsEnabled(kMenuFull32));
  EXPECT_TRUE(first.IsEnabled(kMenuWindow));
  EXPECT_TRUE(first.IsChecked(kMenuWindow));
  EXPECT_FALSE(first.IsChecked(kMenuFull32));
  EXPECT_FALSE(first.IsEnabled(kMenuDefaultWindowSize));
  EXPECT_FALSE(first.IsEnabled(kMenuReadMe));
  EXPECT_FALSE(first.IsEnabled(kMenuDiagnosis));
  EXPECT_TRUE(menus[1].IsEnabled(kMenuDefaultWindowSize));
  EXPECT_TRUE(menus[1].IsEnabled(kMenuReadMe));
  EXPECT_TRUE(menus[1].IsEnabled(kMenuDiagnosis));
  EXPECT_EQ(periphery_test::Trail(loop.log, {platform::WM_ENTERMENULOOP, platform::WM_EXITMENULOOP})
                .size(),
            4u);
  EXPECT_EQ(first.items[1].text, ShiftJisFromUtf8("設定(C)"));
}

// ReadMe and the diagnosis report open in the viewer under their titles with the files' bytes; a
// missing file shows empty.
TEST(WindowMenuTest, HelpCommandsOpenTheTextViewer) {
  periphery_test::CProgramFolder folder;
  folder.Write("UserData/Info.txt", "report\r\n");
  CLoop loop;
  loop.steps[1] = [&] { loop.Send(platform::WM_COMMAND, kMenuReadMe); };
  loop.steps[2] = [&] {
    folder.Write("ReadMe.txt", "read me\r\n");
    loop.headless.dialogs.QueueMenuChoice(kMenuReadMe);
    OpenWindowMenu(loop.Window());
  };
  loop.steps[3] = [&] {
    loop.headless.dialogs.QueueMenuChoice(kMenuDiagnosis);
    OpenWindowMenu(loop.Window());
  };
  loop.steps[4] = [] {};
  loop.Go();
  const std::vector<platform::CDialog>& shown = loop.headless.dialogs.Dialogs();
  ASSERT_EQ(shown.size(), 3u);
  const std::pair<const char*, const char*> kExpected[] = {
      {"ReadMe", ""}, {"ReadMe", "read me\r\n"}, {"診断情報", "report\r\n"}};
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].title, ShiftJisFromUtf8(kExpected[i].first)) << i;
    ASSERT_NE(shown[i].Find(-1, 1023), nullptr);
    EXPECT_EQ(shown[i].Find(-1, 1023)->text, kExpected[i].second) << i;
  }
}

// 50016 posts the configuration change, then the switch posts 0x8003 and 0x8002 around it;
// Alt+Enter goes back to the window and into full screen again.
TEST(WindowMenuTest, ScreenModeSwitchesAndAltEnter) {
  CLoop loop;
  loop.steps[1] = [&] { loop.Send(platform::WM_COMMAND, kMenuFull32); };
  loop.steps[3] = [&] {
    EXPECT_TRUE(IsFullScreen());
    EXPECT_EQ(periphery_test::Trail(loop.log, {kConfig, kChanging, kChanged}),
              (CLines{"32769:1016:8", "32771:0:8", "32770:0:8"}));
    loop.Inject(AltEnter());
  };
  loop.steps[5] = [&] {
    EXPECT_FALSE(IsFullScreen());
    EXPECT_EQ(SystemConfig().GetScreenMode(), kScreenWindow);
    loop.Inject(AltEnter());
  };
  loop.steps[7] = [&] {
    EXPECT_TRUE(IsFullScreen());
    EXPECT_EQ(SystemConfig().GetScreenMode(), kScreenFull32);
  };
  loop.Go();
}

// The menu opens from the keyboard as from the strip: F10 opens the first popup, Alt with a
// popup's mnemonic opens that popup, Alt with any other letter opens nothing.
TEST(WindowMenuTest, KeysOpenTheMenuAtTheirPopup) {
  using platform::InputEventKind;
  struct Case {
    int key;
    bool withAlt;
    int popup;  // -2: no menu opens
  };
  constexpr Case kCases[] = {
      {platform::VK_F10, false, 0}, {'S', true, 0}, {'C', true, 1}, {'H', true, 2}, {'Z', true, -2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    CLoop loop;
    loop.steps[1] = [&] {
      std::vector<platform::InputEvent> keys;
      if (c.withAlt) keys.push_back(shell_test::Key(InputEventKind::KeyDown, platform::VK_MENU));
      keys.push_back(shell_test::Key(InputEventKind::KeyDown, c.key));
      keys.push_back(shell_test::Key(InputEventKind::KeyUp, c.key));
      if (c.withAlt) keys.push_back(shell_test::Key(InputEventKind::KeyUp, platform::VK_MENU));
      loop.Inject(keys);
    };
    loop.steps[3] = [] {};
    loop.Go();
    const std::vector<int>& popups = loop.headless.dialogs.KeyboardPopups();
    if (c.popup == -2) {
      EXPECT_TRUE(popups.empty());
    } else {
      EXPECT_EQ(popups, std::vector<int>{c.popup});
    }
  }
}

// A mode the display refuses posts no 0x8002 and leaves the configuration at the window's mode,
// unannounced.
TEST(WindowMenuTest, RefusedModeLeavesTheWindow) {
  CLoop loop;
  loop.headless.windows.RefuseModeChanges(true);
  loop.headless.windows.RefuseFullScreen(true);
  loop.steps[1] = [&] { loop.Send(platform::WM_COMMAND, kMenuFull32); };
  loop.steps[3] = [] {};
  loop.Go();
  EXPECT_EQ(periphery_test::Trail(loop.log, {kConfig, kChanging, kChanged}),
            (CLines{"32769:1016:8", "32771:0:8"}));
  EXPECT_EQ(SystemConfig().GetScreenMode(), kScreenWindow);
  EXPECT_FALSE(IsFullScreen());
}

// Closing asks first when the configuration says so: No keeps the program running; without the
// question the loop ends.
TEST(WindowMenuTest, ExitConfirmation) {
  CLoop loop;
  loop.steps[1] = [&] {
    loop.headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
    loop.headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
    EXPECT_EQ(loop.Send(platform::WM_SYSCOMMAND, platform::SC_CLOSE), 1);
    EXPECT_EQ(loop.Send(platform::WM_COMMAND, kMenuExit), 1);
  };
  loop.steps[2] = [&] {
    EXPECT_TRUE(loop.shell.IsRunning());
    CSystemConfigValues values;
    SystemConfig().GetValues(values);
    values.isValidExitDialog = false;
    SystemConfig().Assign(values);
    loop.Send(platform::WM_SYSCOMMAND, platform::SC_CLOSE);
  };
  loop.steps[5] = [] { ADD_FAILURE() << "the loop went on after the close"; };
  loop.Go();
  const std::vector<platform::MessageBoxRequest> boxes = loop.headless.messageBoxes.Shown();
  ASSERT_EQ(boxes.size(), 2u);
  for (const platform::MessageBoxRequest& box : boxes) {
    EXPECT_EQ(box.caption, ShiftJisFromUtf8("終了確認"));
    EXPECT_EQ(box.text, ShiftJisFromUtf8("Velmora! を終了してもよろしいですか？"));
    EXPECT_EQ(box.buttons, platform::MessageBoxButtons::YesNo);
  }
}

// The web site opens through the launcher; the volume control starts pavucontrol and, when that
// cannot start, one box says plainly that no volume control was found, naming no program the
// player never asked for. Both leave full screen first.
TEST(WindowMenuTest, OutsidePrograms) {
  CLoop loop;
  loop.steps[1] = [&] { loop.Send(platform::WM_COMMAND, kMenuFull32); };
  loop.steps[3] = [&] {
    ASSERT_TRUE(IsFullScreen());
    EXPECT_EQ(loop.Send(platform::WM_COMMAND, kMenuWebSite), 1);
    EXPECT_FALSE(IsFullScreen());
    EXPECT_EQ(loop.Send(platform::WM_COMMAND, kMenuVolumeControl), 1);
    loop.headless.launcher.QueueResult(false);
    loop.Send(platform::WM_COMMAND, kMenuVolumeControl);
  };
  loop.Go();
  const auto started = loop.headless.launcher.Log();
  ASSERT_EQ(started.size(), 3u);
  EXPECT_EQ(started[0].opened, "https://velmora.example.jp/");
  EXPECT_EQ(started[1].arguments, (CLines{"pavucontrol"}));
  EXPECT_FALSE(started[1].wait);
  const std::vector<platform::MessageBoxRequest> boxes = loop.headless.messageBoxes.Shown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, ShiftJisFromUtf8("エラー"));
  EXPECT_EQ(Utf8FromShiftJis(boxes[0].text),
            "音量を調節するプログラムが見つかりませんでした\n"
            "音量はデスクトップの音量設定で調節してください");
}

// A cancelled session's end changes nothing; an ending one shuts down, saves and runs the exit
// hook once, and the run's own end does not repeat them.
TEST(WindowMenuTest, EndSessionRunsTheEndOnce) {
  CLoop loop;
  loop.whole = true;
  loop.steps[2] = [&] {
    loop.Send(platform::WM_ENDSESSION, 0);
    EXPECT_EQ(loop.application->shutdowns, 0);
    EXPECT_TRUE(loop.shell.IsRunning());
    loop.Send(platform::WM_ENDSESSION, 1);
    EXPECT_EQ(loop.application->shutdowns, 1);
    EXPECT_EQ(loop.application->saves, 1);
    EXPECT_EQ(loop.shell.exits, 1);
  };
  loop.steps[6] = [] { ADD_FAILURE() << "the loop went on after the session ended"; };
  loop.Go();
  EXPECT_EQ(loop.shell.exits, 1);
}

// The client area keeps 4:3 while the frame is dragged: the width follows a bottom edge, the
// height a side or a corner; Shift frees the shape; the size lock (on by default) keeps the
// configured size.
TEST(WindowMenuTest, SizingKeepsFourToThree) {
  CLoop loop;
  // Around the client area: 3 pixels left, right and below, a 25-pixel title and the 22-pixel
  // menu strip.
  struct CCase {
    uint32_t edge;
    platform::WindowRect proposed;
    platform::WindowRect expected;
  };
  const CCase kCases[] = {
      {platform::WMSZ_BOTTOM, {10, 20, 816, 370}, {10, 20, 416, 370}},
      {platform::WMSZ_RIGHT, {10, 20, 416, 670}, {10, 20, 416, 370}},
      {platform::WMSZ_BOTTOMRIGHT, {10, 20, 416, 900}, {10, 20, 416, 370}},
      {platform::WMSZ_TOPLEFT, {10, 20, 416, 900}, {10, 550, 416, 900}},
  };
  const auto lock = [](bool locked) {
    CSystemConfigValues values;
    SystemConfig().GetValues(values);
    values.isLockWindowSize = locked;
    SystemConfig().Assign(values);
  };
  loop.steps[1] = [&] {
    lock(false);
    for (const CCase& c : kCases) {
      platform::WindowRect rect = c.proposed;
      loop.Send(platform::WM_SIZING, c.edge, reinterpret_cast<platform::LPARAM>(&rect));
      EXPECT_EQ(rect, c.expected) << c.edge;
    }
    // Shift counts once its message is taken, as the loop takes it before the next drag.
    loop.Inject({shell_test::Key(platform::InputEventKind::KeyDown, platform::VK_SHIFT)});
    loop.shell.PumpMessages();
    platform::WindowRect free{10, 20, 500, 300};
    loop.Send(platform::WM_SIZING, platform::WMSZ_BOTTOM,
              reinterpret_cast<platform::LPARAM>(&free));
    EXPECT_EQ(free, (platform::WindowRect{10, 20, 500, 300}));
    loop.Inject({shell_test::Key(platform::InputEventKind::KeyUp, platform::VK_SHIFT)});
    loop.shell.PumpMessages();
    lock(true);
    platform::WindowRect locked{10, 20, 500, 300};
    loop.Send(platform::WM_SIZING, platform::WMSZ_BOTTOM,
              reinterpret_cast<platform::LPARAM>(&locked));
    EXPECT_EQ(locked, (platform::WindowRect{10, 20, 816, 670}));
    lock(false);
    // The window manager made the client area 700 wide: the height follows.
    loop.headless.windows.SetClientSize(loop.Window(), 700, 600);
    loop.Send(platform::WM_SIZE, platform::SIZE_RESTORED, platform::MakeLParam(700, 600));
    int width = 0;
    int height = 0;
    loop.shell.GetMainWindow().GetClientSize(width, height);
    EXPECT_EQ(width, 700);
    EXPECT_EQ(height, 525);
  };
  loop.Go();
}

// Power, screen-saver and input-method requests are answered by the configuration (defaults:
// every refusal on), and the screen saver is held off while it runs.
TEST(WindowMenuTest, PowerAndScreenSaverAnswers) {
  CLoop loop;
  loop.steps[1] = [&] {
    EXPECT_FALSE(loop.headless.windows.IsScreenSaverAllowed());
    struct CCase {
      uint32_t message;
      platform::WPARAM wParam;
      platform::LPARAM answer;
    };
    const CCase kCases[] = {
        {platform::WM_POWERBROADCAST, platform::PBT_APMQUERYSUSPEND,
         platform::BROADCAST_QUERY_DENY},
        {platform::WM_SYSCOMMAND, platform::SC_SCREENSAVE, 1},
        {platform::WM_SYSCOMMAND, platform::SC_MONITORPOWER, 1},
        {platform::WM_IME_NOTIFY, platform::IMN_OPENSTATUSWINDOW, 1},
        {platform::WM_IME_NOTIFY, 1, 0},
    };
    for (const CCase& c : kCases)
      EXPECT_EQ(loop.Send(c.message, c.wParam), c.answer) << c.message << " " << c.wParam;
    EXPECT_EQ(loop.application->OnMessage(loop.Window(), platform::WM_POWER,
                                          platform::PWR_SUSPENDREQUEST, 0),
              -1);
    CSystemConfigValues values;
    SystemConfig().GetValues(values);
    values.isCancelScreenSave = false;
    values.isCancelMonitorOff = false;
    values.isCancelSleep = false;
    SystemConfig().Assign(values);
    EXPECT_TRUE(loop.headless.windows.IsScreenSaverAllowed());
    EXPECT_EQ(loop.application->OnMessage(loop.Window(), platform::WM_POWER,
                                          platform::PWR_SUSPENDREQUEST, 0),
              1);
  };
  loop.Go();
}

// A click on the menu strip opens the menu; the command chosen there comes back as WM_COMMAND
// and is carried out (the about box with the notices of what the program ships).
TEST(WindowMenuTest, StripClickOpensTheMenu) {
  CLoop loop;
  loop.steps[1] = [&] {
    loop.headless.dialogs.QueueMenuChoice(kMenuAbout);
    loop.Inject({shell_test::Pointer(platform::InputEventKind::ButtonDown, 40, -10),
                 shell_test::Pointer(platform::InputEventKind::ButtonUp, 40, -10)});
  };
  loop.steps[3] = [] {};
  loop.Go();
  EXPECT_EQ(loop.headless.dialogs.Menus().size(), 1u);
  EXPECT_EQ(periphery_test::Trail(loop.log, {platform::WM_COMMAND}), (CLines{"273:40097:0"}));
  const std::vector<platform::MessageBoxRequest> boxes = loop.headless.messageBoxes.Shown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, ShiftJisFromUtf8("バージョン情報"));
  for (const char* library :
       {"Ogg Vorbis", "zlib", "libpng", "SDL2", "Dear ImGui", "FreeType", "IPA"}) {
    EXPECT_NE(boxes[0].text.find(library), std::string::npos) << library;
  }
}
