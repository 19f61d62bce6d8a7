#pragma once
// The window menu (menu 193): its commands, the model the menu bar shows, and the menu loop that
// opens it. WM_INITMENU (wParam: the CMenu) lets the listeners set what is enabled and checked
// before the player sees it.

#include "foundation/file_path.h"
#include "platform/dialogs.h"
#include "platform/window.h"

// The commands of the window menu (WM_COMMAND, low word of wParam).
enum : int {
  kMenuExit = 40002,
  kMenuWindow = 40011,
  kMenuFull24 = 40048,
  kMenuFull16 = 50015,
  kMenuFull32 = 50016,
  kMenuDefaultWindowSize = 40460,
  kMenuSettings = 40462,
  kMenuVolumeControl = 40173,
  kMenuReadMe = 40151,
  kMenuDiagnosis = 40167,
  kMenuWebSite = 40174,
  kMenuAbout = 40097,
};

// The menu 193 as the resource defines it, grayed items included.
platform::CMenu MakeWindowMenu();
// The main window's menu, made on first use and kept for the run.
platform::CMenu& WindowMenu();

// The menu loop: WM_INITMENU and WM_ENTERMENULOOP, the menu open until the player chooses or
// leaves, WM_EXITMENULOOP, then the chosen command posted as WM_COMMAND. The command, or 0.
int OpenWindowMenu(platform::WindowHandle window);
// The same from the keyboard: F10 (key 0) opens the first popup, Alt with a letter the popup
// whose mnemonic it is; a letter that is no popup's mnemonic opens nothing and answers 0.
int OpenWindowMenuFromKey(platform::WindowHandle window, char key);

// The ReadMe the help menu shows, in the program's folder (the diagnosis report's file is
// DiagnosisReportFile()).
CFilePath ReadMeFile();
