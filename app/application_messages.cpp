// The engine application's window messages and the commands of the window menu.

#include <string>

#include "app/application.h"
#include "app/diagnosis_report.h"
#include "app/input_filters.h"
#include "app/settings_dialog.h"
#include "app/sound_device_link.h"
#include "app/system_config.h"
#include "app/window_app.h"
#include "app/window_menu.h"
#include "foundation/clock.h"
#include "foundation/file_system.h"
#include "foundation/main_window_handle.h"
#include "foundation/text_encoding.h"
#include "platform/audio_device.h"
#include "platform/message_queue.h"
#include "platform/platform.h"

namespace {

// The maker's web site.
constexpr const char* kWebSiteAddress = "https://velmora.example.jp/";
// The desktop's mixer program, and the package that brings it.
constexpr const char* kVolumeControlProgram = "pavucontrol";

// The colour depths whose full-screen modes SelectFullScreenMode prefers, best first.
struct CFullScreenChoice {
  int mode;
  int bitsPerPixel;
};
// Both passes of SelectFullScreenMode walk these rows from the top, so their order is the order of
// preference.
constexpr CFullScreenChoice kFullScreenChoices[] = {
    {kScreenFull32, 32}, {kScreenFull24, 24}, {kScreenFull16, 16}};

// The menu items that pick a screen mode, and their modes.
struct CScreenModeItem {
  int command;
  int mode;
  int bitsPerPixel;  // 0: the window
};
// OnCommand searches this table before its own switch, and OnInitMenu enables and checks the items
// from the same rows, so a new mode item needs its row only here. A depth of 0 keeps the window
// item enabled without asking the display.
constexpr CScreenModeItem kScreenModeItems[] = {
    {kMenuWindow, kScreenWindow, 0},
    {kMenuFull16, kScreenFull16, 16},
    {kMenuFull24, kScreenFull24, 24},
    {kMenuFull32, kScreenFull32, 32},
};

// What ApplyScreenMode asks of the screen per code (1..8).
struct CScreenModeShape {
  bool full;
  int width;
  int height;
  int bitsPerPixel;  // 0: kept
};
// ApplyScreenMode takes row code - 1, so the order of the rows is the numbering of the codes: code
// 4 is row 3, full screen at 640x480 and 24 bits. A new code needs both a row here and a wider
// range check there.
constexpr CScreenModeShape kScreenModeShapes[] = {
    {false, 640, 480, 0}, {false, 800, 600, 0}, {true, 640, 480, 16}, {true, 640, 480, 24},
    {true, 640, 480, 32}, {true, 800, 600, 16}, {true, 800, 600, 24}, {true, 800, 600, 32},
};

// The libraries and fonts the program ships, with their notices (the about box lists them).
constexpr const char* kNotices[] = {
    "Ogg Vorbis  Copyright (c) 2002-2020 Xiph.org Foundation",
    "zlib  Copyright (C) 1995-2022 Jean-loup Gailly and Mark Adler",
    "libpng  Copyright (c) 1995-2022 The PNG Reference Library Authors",
    "SDL2  Copyright (C) 1997-2023 Sam Lantinga",
    "Dear ImGui  Copyright (c) 2014-2021 Omar Cornut",
    "FreeType  Portions of this software are copyright (C) The FreeType Project (www.freetype.org)",
    // One notice over two lines: the parentheses say the two literals are one on purpose.
    ("IPAフォント  Copyright (C) Information-technology Promotion Agency, Japan (IPA), IPA Font "
     "License v1.0"),
};

// A box over the main window with the system's own (UTF-8) texts.
void ShowBox(const char* utf8Caption, const std::string& utf8Text, platform::MessageBoxIcon icon) {
  platform::MessageBoxRequest request;
  request.owner = GetMainWindowHandle();
  request.caption = ShiftJisFromUtf8(utf8Caption);
  request.text = ShiftJisFromUtf8(utf8Text);
  request.icon = icon;
  platform::MessageBoxes().Show(request);
}

void ShowWarning(const std::string& utf8Text) {
  ShowBox("エラー", utf8Text, platform::MessageBoxIcon::Warning);
}

// An outside program is started from the window: full screen is left first.
void LeaveFullScreenNow() {
  if (SystemConfig().GetScreenMode() != kScreenWindow)
    SystemConfig().SetScreenModeNow(kScreenWindow);
}

// The warning is reached only when Run reports that the mixer could not be started, and it sends
// the player to the desktop's own volume setting instead.
void OpenVolumeControl() {
  LeaveFullScreenNow();
  if (platform::Launcher().Run({kVolumeControlProgram}, false)) return;
  ShowWarning("音量を調節するプログラムが見つかりませんでした\n"
              "音量はデスクトップの音量設定で調節してください");
}

void OpenWebSite() {
  LeaveFullScreenNow();
  if (platform::Launcher().Open(kWebSiteAddress)) return;
  ShowWarning(
      std::string("Webサイト ") + kWebSiteAddress +
      " を開けません\nコンピュータにWebブラウザが正しくインストールされているか確認してください");
}

void ShowAboutBox() {
  std::string text =
      "Velmora! version 1.0\nSarrow System version 5.010\n\nCopyright (C) Velmora Project. All "
      "rights reserved.\n"
      "Program, scenario, graphics and music by the Velmora team.\n\n使用ライブラリ・フォント\n";
  // The text stays UTF-8 while it grows by one line per notice; ShowBox converts the whole of it
  // once at the end.
  for (const char* notice : kNotices) text += std::string(notice) + "\n";
  ShowBox("バージョン情報", text, platform::MessageBoxIcon::Information);
}

// What the window's frame, title and menu strip add to the client area's width and height.
void FrameAround(const CMainWindow& window, int& width, int& height) {
  // The outer rectangle minus the client area leaves the frame alone, provided both calls describe
  // the same client size: 656x539 around 640x480 gives 16 and 59.
  const platform::WindowRect configured = window.ComputeWindowRect();
  int clientWidth = 0;
  int clientHeight = 0;
  window.GetClientSize(clientWidth, clientHeight);
  width = configured.Width() - clientWidth;
  height = configured.Height() - clientHeight;
}

void ShowTextFile(const char* utf8Title, const CFilePath& file) {
  CTextViewerDialog viewer;
  viewer.Run(GetMainWindowHandle(), ShiftJisFromUtf8(utf8Title), file);
}

}  // namespace

// The first pass takes the best available depth that does not exceed the desktop's: on a 24-bit
// desktop the 32-bit row is passed over, then 24 and 16 are tried.
int SelectFullScreenMode() {
  const int depth = platform::Windows().GetDesktopMode().bitsPerPixel;
  for (const CFullScreenChoice& choice : kFullScreenChoices) {
    if (depth >= choice.bitsPerPixel && IsFullScreenModeAvailable(choice.bitsPerPixel))
      return choice.mode;
  }
  // Nothing at or below the desktop's depth was available, so that condition is dropped: a 16-bit
  // desktop with only 32-bit modes ends up with kScreenFull32.
  for (const CFullScreenChoice& choice : kFullScreenChoices) {
    if (IsFullScreenModeAvailable(choice.bitsPerPixel)) return choice.mode;
  }
  // 0 stands for no usable full-screen mode; callers must test for it before they store the
  // result.
  return 0;
}

// One platform switch serves two options, so either of them alone is enough to block the screen
// saver. OnConfigChanged runs this again when one of the two changes.
void ApplyScreenSaverSetting() {
  const CSystemConfig& config = SystemConfig();
  platform::Windows().SetScreenSaverAllowed(!config.IsCancelScreenSave() &&
                                            !config.IsCancelMonitorOff());
}

int CApplication::CListener::OnMessage(platform::WindowHandle window, uint32_t message,
                                       platform::WPARAM wParam, platform::LPARAM lParam) {
  return m_application.OnMessage(window, message, wParam, lParam);
}

// The meaning of the result depends on the message, so a new case has to choose its value by the
// message's own convention; 0 is the answer for whatever is not handled. The main window can be
// null here, and the cases that use it test for that first.
int CApplication::OnMessage(platform::WindowHandle window, uint32_t message,
                            platform::WPARAM wParam, platform::LPARAM lParam) {
  CMainWindow* mainWindow = m_mainWindow;
  const CSystemConfig& config = SystemConfig();
  switch (message) {
    case platform::WM_SIZE:
      // m_sizing is set while OnSizing works on a rectangle, so a WM_SIZE that arrives in the
      // middle of it is ignored, as is one during a mode change or with the size locked.
      if (config.IsLockWindowSize() || m_sizing || mainWindow == nullptr ||
          mainWindow->IsModeChanging())
        return 0;
      ::SetSkipFrameTime();
      // FollowResize compares the platform's client size with the one the main window still
      // remembers, so it has to run before UpdateClientSize. Minimising and maximising do not go
      // through it.
      if (wParam == platform::SIZE_RESTORED) FollowResize();
      mainWindow->UpdateClientSize();
      return 0;
    case platform::WM_ACTIVATE: {
      // The low word holds the activation state, and a non-zero high word means the window is
      // minimised; a minimised window counts as inactive even when it is being activated.
      const uint16_t state = platform::LoWord(wParam);
      const bool nowActive = platform::HiWord(wParam) == 0 &&
                             (state == platform::WA_ACTIVE || state == platform::WA_CLICKACTIVE);
      if (m_loopRunning && !IsRepaintRequested() && nowActive) {
        PresentBackSurface();
        ::SetSkipFrameTime();
      }
      m_active = nowActive;
      if (nowActive && config.IsAutoPause()) FrameLimiter().Reset();
      return 0;
    }
    case platform::WM_PAINT:
      if (m_loopRunning && !IsRepaintRequested()) RedrawFrame();
      return 0;
    // ConfirmExit answers 0 for leaving and 1 for a refusal, which become 1 and -1 here. Consent
    // has already asked the application to stop before WM_ENDSESSION arrives.
    case platform::WM_QUERYENDSESSION: return ConfirmExit() != 0 ? -1 : 1;
    case platform::WM_ERASEBKGND: {
      if (m_screen.IsChangePending() || !m_loopRunning || IsRepaintRequested()) return 0;
      const bool minimised = mainWindow != nullptr && mainWindow->IsMinimised();
      // In full screen a redraw also needs m_active. In both modes none is made while the window
      // is minimised or while WM_ACTIVATEAPP last reported the program as active; the answer is 1
      // even then.
      if ((!IsFullScreen() || m_active) && !minimised && !m_appActive) RedrawFrame();
      return 1;
    }
    case platform::WM_ENDSESSION:
      // Only an ending session ends the program; a cancelled one (0) changes nothing.
      if (wParam != 0) EndSession();
      return 0;
    case platform::WM_ACTIVATEAPP: m_appActive = wParam != 0; return 0;
    case platform::WM_POWER:
      if (wParam != platform::PWR_SUSPENDREQUEST) return 0;
      // For a suspend request -1 refuses and 1 agrees; other power events were answered 0 above.
      return config.IsCancelSleep() ? -1 : 1;
    case platform::WM_SYSKEYUP:
      // Return arrives as a system key while Alt is held, so this is Alt+Enter, which switches
      // between the window and full screen.
      if (wParam != platform::VK_RETURN) return 0;
      if (IsFullScreen()) {
        SystemConfig().SetScreenMode(kScreenWindow);
      } else {
        const int mode = SelectFullScreenMode();
        // With no usable full-screen mode the window mode is stored again, so 0 never gets into
        // the configuration.
        SystemConfig().SetScreenMode(mode != 0 ? mode : kScreenWindow);
      }
      return 1;
    case platform::WM_COMMAND: return OnCommand(platform::LoWord(wParam));
    case platform::WM_SYSCOMMAND:
      // The system uses the low four bits of wParam for itself, so they are masked off before the
      // command is compared.
      switch (wParam & 0xFFF0) {
        case platform::SC_MAXIMIZE:
          if (const int mode = SelectFullScreenMode(); mode != 0)
            SystemConfig().SetScreenMode(mode);
          return 1;
        // A refused exit is answered 1, the same value that cancels the screen saver and the
        // monitor's power-off below, and not the -1 of WM_QUERYENDSESSION.
        case platform::SC_CLOSE: return ConfirmExit() != 0 ? 1 : 0;
        case platform::SC_KEYMENU:
          // lParam carries the character of the menu key. For another window no menu is opened,
          // but the command is still answered 1.
          if (mainWindow != nullptr && window == mainWindow->GetHandle())
            OpenWindowMenuFromKey(window, static_cast<char>(lParam));
          return 1;
        case platform::SC_SCREENSAVE: return config.IsCancelScreenSave() ? 1 : 0;
        case platform::SC_MONITORPOWER: return config.IsCancelMonitorOff() ? 1 : 0;
        default: return 0;
      }
    case platform::WM_NCLBUTTONDOWN:
      // A click on the menu strip opens the menu.
      if (mainWindow != nullptr && window == mainWindow->GetHandle()) OpenWindowMenu(window);
      return 0;
    // The click's y is the signed high word of lParam, so a negative y counts as inside the bar.
    // With a bar 20 high, y 19 opens the menu and y 20 is left to the picture.
    case platform::WM_LBUTTONDOWN:
      // In full screen the menu bar shown over the picture's top band takes its clicks.
      if (mainWindow == nullptr || !IsFullScreen() || !mainWindow->IsMenuBarShown() ||
          platform::SignedHiWord(static_cast<uintptr_t>(lParam)) >=
              mainWindow->GetMenuBarHeight()) {
        return 0;
      }
      OpenWindowMenu(window);
      return 1;
    case platform::WM_INITMENU:
      if (wParam != 0) OnInitMenu(*reinterpret_cast<platform::CMenu*>(wParam));
      return 0;
    case platform::WM_SIZING:
      if (lParam != 0) {
        // OnSizing changes the sender's rectangle in place through lParam, which is how
        // FollowResize gets the corrected shape back. The flag must be lowered again afterwards,
        // or later WM_SIZE messages would be ignored.
        m_sizing = true;
        OnSizing(static_cast<uint32_t>(wParam), *reinterpret_cast<platform::WindowRect*>(lParam));
        m_sizing = false;
      }
      return 0;
    case platform::WM_POWERBROADCAST:
      return wParam == platform::PBT_APMQUERYSUSPEND && config.IsCancelSleep()
                 ? platform::BROADCAST_QUERY_DENY
                 : 0;
    case platform::WM_IME_NOTIFY: return wParam == platform::IMN_OPENSTATUSWINDOW ? 1 : 0;
    case platform::WM_CONFIG_CHANGED:
      return OnConfigChanged(static_cast<int>(wParam), static_cast<int>(lParam));
    default: return 0;
  }
}

// Choosing a screen mode only stores it in the configuration; the display is switched when the
// change comes back as kConfigScreenMode and reaches ApplyScreenMode. Those items answer 0, like
// unknown commands, while the other known ones answer 1.
int CApplication::OnCommand(int command) {
  for (const CScreenModeItem& item : kScreenModeItems) {
    if (item.command != command) continue;
    SystemConfig().SetScreenMode(item.mode);
    return 0;
  }
  switch (command) {
    // The answer is 1 whether or not the player agreed, because ConfirmExit itself requests the
    // stop.
    case kMenuExit: ConfirmExit(); return 1;
    case kMenuDefaultWindowSize:
      if (CMainWindow* window = m_mainWindow) window->SetClientSize(kPictureWidth, kPictureHeight);
      RedrawFrame();
      return 1;
    case kMenuSettings: RunSettingsDialog(); return 1;
    case kMenuVolumeControl: OpenVolumeControl(); return 1;
    case kMenuReadMe: ShowTextFile("ReadMe", ReadMeFile()); return 1;
    case kMenuDiagnosis: ShowTextFile("診断情報", DiagnosisReportFile()); return 1;
    case kMenuWebSite: OpenWebSite(); return 1;
    case kMenuAbout: ShowAboutBox(); return 1;
    default: return 0;
  }
}

// The states are worked out anew each time a menu is about to open, since the mode, the window
// size and the files may have changed since the last time.
void CApplication::OnInitMenu(platform::CMenu& menu) {
  ::SetSkipFrameTime();
  const int mode = SystemConfig().GetScreenMode();
  for (const CScreenModeItem& item : kScreenModeItems) {
    menu.Enable(item.command,
                item.bitsPerPixel == 0 || IsFullScreenModeAvailable(item.bitsPerPixel));
    // Passing false clears an old mark, so a configured mode that has no row in the table leaves
    // all four items unmarked.
    menu.Check(item.command, item.mode == mode);
  }
  int width = 0;
  int height = 0;
  if (CMainWindow* window = m_mainWindow) window->GetCurrentClientSize(width, height);
  // The item is greyed only when both lengths match; a difference in either is enough to offer it.
  menu.Enable(kMenuDefaultWindowSize, width != kPictureWidth || height != kPictureHeight);
  // The two text items are offered only while their files exist, so the viewer is not opened for a
  // missing one.
  menu.Enable(kMenuReadMe, PlainFileExists(ReadMeFile()));
  menu.Enable(kMenuDiagnosis, PlainFileExists(DiagnosisReportFile()));
}

// The 4:3 shape applies to the client area, so the frame is taken off first and added back at the
// end. With a frame of 16x59, dragging the right edge to an outer width of 816 gives a client
// width of 800, a height of 600 and a bottom at top + 659.
void CApplication::OnSizing(uint32_t edge, platform::WindowRect& rect) {
  CMainWindow* window = m_mainWindow;
  if (window == nullptr) return;
  // A locked window gets its configured outer size back, measured from the left and top of the
  // proposed rectangle.
  if (SystemConfig().IsLockWindowSize()) {
    const platform::WindowRect configured = window->ComputeWindowRect();
    rect.right = rect.left + configured.Width();
    rect.bottom = rect.top + configured.Height();
    return;
  }
  int frameWidth = 0;
  int frameHeight = 0;
  FrameAround(*window, frameWidth, frameHeight);
  // Holding Shift frees the shape and leaves the rectangle as dragged. FollowResize comes through
  // here too, so Shift also suspends its correction.
  if (IsVirtualKeyDown(platform::VK_SHIFT)) return;
  int width = rect.Width() - frameWidth;
  int height = rect.Height() - frameHeight;
  switch (edge) {
    // Here the height leads and the width follows at the right edge. The cast cuts off the
    // fraction: a height of 500 gives a width of 666.
    case platform::WMSZ_TOP:
    case platform::WMSZ_BOTTOM:
      width = static_cast<int>(height * 1.3333333333333333);
      rect.right = rect.left + width + frameWidth;
      break;
    // With a top corner the bottom edge stays put, so the height derived from the width has to
    // move the top.
    case platform::WMSZ_TOPLEFT:
    case platform::WMSZ_TOPRIGHT:
      height = static_cast<int>(width * 0.75);
      rect.top = rect.bottom - (height + frameHeight);
      break;
    // The left and right edges and the bottom corners keep the top in place and move the bottom.
    default:
      height = static_cast<int>(width * 0.75);
      rect.bottom = rect.top + height + frameHeight;
      break;
  }
}

// Applies OnSizing's shape rule to a size that is already in effect, by working out which edge
// moved and sending a WM_SIZING for it. Going from 640x480 to 800x480 counts as the right edge,
// and the client area becomes 800x600.
void CApplication::FollowResize() {
  CMainWindow* window = m_mainWindow;
  if (window == nullptr || IsFullScreen()) return;
  int width = 0;
  int height = 0;
  if (!platform::Windows().GetClientSize(window->GetHandle(), width, height)) return;
  int oldWidth = 0;
  int oldHeight = 0;
  window->GetClientSize(oldWidth, oldHeight);
  if (width == oldWidth && height == oldHeight) return;
  // The edge that moved: the side whose length changed (both: the corner).
  const uint32_t edge = width == oldWidth     ? platform::WMSZ_BOTTOM
                        : height == oldHeight ? platform::WMSZ_RIGHT
                                              : platform::WMSZ_BOTTOMRIGHT;
  int frameWidth = 0;
  int frameHeight = 0;
  FrameAround(*window, frameWidth, frameHeight);
  // Only the rectangle's lengths are read back, so it can start at 0,0. The frame is added because
  // OnSizing takes it off again.
  platform::WindowRect rect{0, 0, width + frameWidth, height + frameHeight};
  // This must be a send and not a post: the rectangle is a local, and the lines below read what
  // OnSizing made of it.
  platform::SendMessage(window->GetHandle(), platform::WM_SIZING, edge,
                        reinterpret_cast<platform::LPARAM>(&rect));
  const int newWidth = rect.Width() - frameWidth;
  const int newHeight = rect.Height() - frameHeight;
  // A size that already fits is left alone, so no needless second resize is started.
  if (newWidth != width || newHeight != height)
    platform::Windows().SetClientSize(window->GetHandle(), newWidth, newHeight);
}

int CApplication::OnConfigChanged(int code, int value) {
  switch (code) {
    case kConfigScreenMode:
      // Until the loop runs, a new mode only stays in the configuration.
      if (m_loopRunning) ApplyScreenMode(value);
      return 0;
    case kConfigBaseFPS: FrameLimiter().SetFrameRate(static_cast<unsigned>(value)); return 1;
    case kConfigIsNoiseCut:
      // A keep-alive not made at start-up (the setting was off then) stays silent.
      if (platform::SoundDeviceAvailable() && value != 0) {
        SoundDeviceLink().PlayKeepAlive();
      } else {
        SoundDeviceLink().StopKeepAlive();
      }
      return 1;
    case kConfigIsLockWindowSize:
      if (CMainWindow* window = m_mainWindow) window->SetSizeLock(value != 0);
      return 0;
    // The switch is worked out from both stored options and not from `value`, because turning one
    // off must not override the other.
    case kConfigIsCancelScreenSave:
    case kConfigIsCancelMonitorOff: ApplyScreenSaverSetting(); return 0;
    default: return 0;
  }
}

// Announces the change, switches the display and then reports it as done; a refused switch gives
// false and posts no WM_SCREEN_CHANGED. Both messages are posted, so their handlers do not run
// inside these calls.
bool CApplication::ApplyScreenMode(int mode) {
  const platform::WindowHandle window = GetMainWindowHandle();
  platform::PostMessage(window, platform::WM_SCREEN_CHANGING, 0, mode);
  platform::Windows().Invalidate(window, false);
  // A code outside 1..8 leaves the display and m_appliedMode as they are, but is still redrawn and
  // reported as changed.
  if (mode < kScreenWindow640 || mode > kScreenFull32) {
    RedrawBackSurface();
    platform::PostMessage(window, platform::WM_SCREEN_CHANGED, 0, mode);
    return true;
  }
  // The range check above is what keeps this index inside the table.
  const CScreenModeShape& shape = kScreenModeShapes[mode - 1];
  // On failure the last applied code is restored only if it agrees with the display on full screen
  // or window. If that code is a full-screen one but the display is now showing a window,
  // kScreenWindow is stored instead.
  if (m_screen.ChangeMode(shape.full, shape.width, shape.height, shape.bitsPerPixel) !=
      CScreen::kChangeDone) {
    // The configuration stored the code before the switch: it goes back to what the display
    // shows, without a word to the listeners.
    SystemConfig().RestoreScreenMode(
        m_screen.IsFullScreen() == IsFullScreenMode(m_appliedMode) ? m_appliedMode : kScreenWindow);
    return false;
  }
  // Recorded only after a successful switch, since the failure path above relies on it to name the
  // last mode that worked.
  m_appliedMode = mode;
  RedrawBackSurface();
  platform::PostMessage(window, platform::WM_SCREEN_CHANGED, 0, mode);
  return true;
}

// Answers 0 when the program is to end and 1 when the player refuses; callers translate this into
// each message's own codes. With the exit dialog switched off nobody is asked.
int CApplication::ConfirmExit() {
  if (SystemConfig().IsValidExitDialog()) {
    platform::MessageBoxRequest request;
    request.owner = GetMainWindowHandle();
    request.caption = ShiftJisFromUtf8("終了確認");
    request.text = ShiftJisFromUtf8("Velmora! を終了してもよろしいですか？");
    request.buttons = platform::MessageBoxButtons::YesNo;
    request.icon = platform::MessageBoxIcon::Warning;
    // Any answer other than Yes counts as a refusal.
    if (platform::MessageBoxes().Show(request) != platform::MessageBoxAnswer::Yes) return 1;
  }
  if (CWindowApp* application = GetApplication()) application->RequestStop();
  return 0;
}

// The whole shutdown and the saving happen inside the message, because the system may end the
// process once WM_ENDSESSION has been answered.
void CApplication::EndSession() {
  if (m_sessionEnded) return;
  // Set before the work starts, so a second message, even one arriving during the shutdown, does
  // nothing.
  m_sessionEnded = true;
  m_stageManager.Shutdown();
  CWindowApp* application = GetApplication();
  if (application != nullptr) application->RequestStop();
  Shutdown();
  m_sessionResult = SaveData();
  // The window goes with the run's normal end, once the loop has returned.
  if (application != nullptr) application->RunExitHook();
}

void CApplication::RunSettingsDialog() {
  CMainWindow* window = m_mainWindow;
  if (window == nullptr) return;
  CSystemConfig& config = SystemConfig();
  // The window's present placement goes into the configuration first, so that the dialog starts
  // from it.
  window->StorePlacement(config);
  CSystemSettingsDialog dialog;
  // Any button but Apply ends here, before Assign and Save; the placement stored above stays in
  // the configuration.
  if (dialog.Run(window->GetHandle(), config) != CSettingsDialog::kButtonApply) return;
  config.Assign(dialog.GetValues());
  // The size is read after Assign, so it is the one just chosen in the dialog.
  window->SetClientSize(config.GetWidth(), config.GetHeight());
  // A failed write has been reported to the player by Save.
  config.Save(SystemConfigFile());
}
