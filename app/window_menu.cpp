/*
 * Builds the window's menu as a tree of items and runs the loop that opens it. One menu object is
 * built on first use and shared by the mouse and keyboard entry points, which differ only in the
 * popup they ask for. Listeners adjust that object before it is shown, and the player's choice
 * comes back to the window as a posted command.
 */
#include "app/window_menu.h"

#include <string>

#include "foundation/text_encoding.h"
#include "platform/message_queue.h"
#include "platform/platform.h"
#include "platform/window_messages.h"

namespace {

using platform::MenuItem;
using platform::MenuItemKind;

MenuItem Popup(const char* utf8, std::vector<MenuItem> items) {
  MenuItem item;
  item.kind = MenuItemKind::Popup;
  item.text = ShiftJisFromUtf8(utf8);
  item.items = std::move(items);
  return item;
}

MenuItem Command(int command, const char* utf8, bool enabled = true) {
  MenuItem item;
  item.command = command;
  item.text = ShiftJisFromUtf8(utf8);
  item.enabled = enabled;
  return item;
}

MenuItem Separator() {
  MenuItem item;
  item.kind = MenuItemKind::Separator;
  return item;
}

}  // namespace

platform::CMenu MakeWindowMenu() {
  platform::CMenu menu;
  // The order matters: F10 opens the popup at index 0, here the system one.
  menu.items = {
      Popup("システム(S)", {Command(kMenuExit, "終了(X)")}),
      Popup("設定(C)",
            {Popup("スクリーンモード(S)", {Command(kMenuFull32, "フルスクリーン( 32bit )"),
                                           Command(kMenuFull24, "フルスクリーン( 24bit )", false),
                                           Command(kMenuFull16, "フルスクリーン( 16bit )", false),
                                           Separator(), Command(kMenuWindow, "ウィンドウ", false)}),
             Command(kMenuDefaultWindowSize, "ウィンドウサイズを標準に戻す(W)"),
             Command(kMenuSettings, "詳細設定(C)..."), Separator(),
             Command(kMenuVolumeControl, "Windowsのボリュームコントロールを開く(V)...")}),
      Popup("ヘルプ(H)",
            {Command(kMenuReadMe, "ReadMeを見る(R)"), Command(kMenuDiagnosis, "診断情報を見る(D)"),
             Command(kMenuWebSite, "Webサイトを見る(W)"), Separator(),
             Command(kMenuAbout, "バージョン情報(V)")}),
  };
  return menu;
}

platform::CMenu& WindowMenu() {
  // Kept between openings, so a state set by a listener stays until something changes it back.
  static platform::CMenu menu = MakeWindowMenu();
  return menu;
}

namespace {

int RunWindowMenu(platform::WindowHandle window, int keyboardPopup) {
  platform::CMenu& menu = WindowMenu();
  // Sent, not posted, so the listeners have finished with the menu before RunMenu shows it.
  platform::SendMessage(window, platform::WM_INITMENU, reinterpret_cast<platform::WPARAM>(&menu),
                        0);
  platform::SendMessage(window, platform::WM_ENTERMENULOOP, 0, 0);
  const int command = platform::Dialogs().RunMenu(window, menu, keyboardPopup);
  platform::SendMessage(window, platform::WM_EXITMENULOOP, 0, 0);
  // Posted, so the command is handled from the queue after the menu loop has ended; 0 means
  // nothing was chosen and posts nothing.
  if (command != 0)
    platform::PostMessage(window, platform::WM_COMMAND, static_cast<platform::WPARAM>(command), 0);
  return command;
}

}  // namespace

int OpenWindowMenu(platform::WindowHandle window) {
  return RunWindowMenu(window, platform::IDialogService::kMenuByPointer);
}

int OpenWindowMenuFromKey(platform::WindowHandle window, char key) {
  const int popup = key == 0 ? 0 : WindowMenu().FindMnemonic(key);
  // A negative index is no match and returns before any menu message is sent.
  return popup < 0 ? 0 : RunWindowMenu(window, popup);
}

CFilePath ReadMeFile() { return CFilePath("ReadMe.txt"); }
