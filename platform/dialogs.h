#pragma once
// Menus and dialogs as models: the engine describes a menu bar or a dialog (controls by id, their
// texts and states), and a backend runs it modally, handing the player's actions back as the
// commands and scroll codes the engine's handlers were written against. The headless backend
// drives them from a test's script; the SDL2 backend draws them with Dear ImGui over the window.
//
// Texts are the system's own Shift-JIS bytes; access-key marks ("&") are not part of them.

#include <functional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform {

// ---- Menus ----

enum class MenuItemKind { Popup, Command, Separator };

struct MenuItem {
  MenuItemKind kind = MenuItemKind::Command;
  int command = 0;   // commands only
  std::string text;  // popups and commands
  bool enabled = true;
  bool checked = false;
  std::vector<MenuItem> items;  // a popup's items
};

// A menu bar: its top-level popups in order.
class CMenu {
 public:
  std::vector<MenuItem> items;

  // The command item, searched through every popup; null when none has that command.
  MenuItem* Find(int command);
  const MenuItem* Find(int command) const;
  void Enable(int command, bool enabled);
  void Check(int command, bool checked);
  bool IsEnabled(int command) const;
  bool IsChecked(int command) const;
  // The top-level popup whose text carries the mnemonic "(K)" for the letter key (either case);
  // -1 when none does.
  int FindMnemonic(char key) const;
};

// The first item of the list (a popup or a command) whose text carries the mnemonic "(K)" for
// the letter key (either case); -1 when none does.
int FindMenuMnemonic(const std::vector<MenuItem>& items, char key);

// ---- Dialogs ----

enum class ControlKind {
  Button,
  CheckBox,
  Edit,      // one line; `limit` characters at most (0: no limit)
  TextView,  // read-only, many lines, scrolled
  Label,
  GroupBox,
  ScrollBar,  // a vertical arrow pair: SB_LINEUP (-) and SB_LINEDOWN (+)
  ComboBox,   // a drop-down list of items, each with a number of the owner's
  TrackBar,   // a horizontal slider over minimum..maximum
};

struct ComboItem {
  std::string text;
  intptr_t data = 0;
};

// Scroll codes of WM_VSCROLL.
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINEDOWN = 1;
// Notification of WM_COMMAND from an edit whose text the player changed.
inline constexpr int EN_CHANGE = 0x0300;
// Notification of WM_COMMAND from a button or check box.
inline constexpr int BN_CLICKED = 0;
// Notification of WM_COMMAND from a combo box whose selection the player changed.
inline constexpr int CBN_SELCHANGE = 1;
// Scroll code of WM_HSCROLL from a track bar the player moved.
inline constexpr int TB_THUMBPOSITION = 4;
// Dialog results and the ids of their buttons.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// A control; its rectangle in pixels from the top-left corner of its page (or of the dialog).
struct DialogControl {
  int id = 0;
  ControlKind kind = ControlKind::Label;
  std::string text;  // caption, or the edit's contents
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool checked = false;
  bool enabled = true;
  int limit = 0;
  // Combo boxes: the items and the selected one (-1: none).
  std::vector<ComboItem> items;
  int selected = -1;
  // Track bars: the range, the position, the steps of a key and of a page, the tick marks.
  int minimum = 0;
  int maximum = 100;
  int position = 0;
  int lineSize = 1;
  int pageSize = 10;
  std::vector<int> ticks;
};

struct DialogPage {
  std::string title;
  std::vector<DialogControl> controls;
  bool visible = false;
};

// The player's actions, as the dialog's owner hears them. Page -1 is the dialog itself.
class IDialogHandler {
 public:
  virtual ~IDialogHandler() = default;
  // WM_COMMAND from a control (a button pressed, a box toggled, an edit changed).
  virtual void OnCommand(int page, int control, int notification) = 0;
  // WM_VSCROLL from a scroll bar, or WM_HSCROLL (horizontal) from a track bar.
  virtual void OnScroll(int page, int control, int code, bool horizontal) = 0;
  // Another tab chosen.
  virtual void OnSelectPage(int page) = 0;
  // The dialog has ended (with its result): the backend closes it.
  virtual bool IsEnded() const = 0;
};

class CDialog {
 public:
  std::string title;
  int width = 0;  // pixels of the client area
  int height = 0;
  // The dialog's own controls (the buttons), then its pages (tabs), each with its controls.
  std::vector<DialogControl> controls;
  std::vector<DialogPage> pages;
  int selectedPage = -1;
  // Where the pages sit (the tab control's display area).
  int pageX = 0;
  int pageY = 0;
  // The font's pixel height for the text views (0: the dialog's own).
  int textViewFontHeight = 0;

  // The control of the page (-1: the dialog's own); null when absent.
  DialogControl* Find(int page, int id);
  const DialogControl* Find(int page, int id) const;

  // What the player does, as a backend passes it on: the control's state changes first (a
  // check box toggles, an edit takes the text up to its limit), then the handler hears of it.
  // Disabled controls refuse. False when nothing happened.
  bool Press(IDialogHandler& handler, int page, int id);
  bool Type(IDialogHandler& handler, int page, int id, const std::string& text);
  bool Scroll(IDialogHandler& handler, int page, int id, int code);
  // A combo box's item chosen; a track bar moved to a position (kept in its range).
  bool Choose(IDialogHandler& handler, int page, int id, int item);
  bool Slide(IDialogHandler& handler, int page, int id, int position);
  bool SelectPage(IDialogHandler& handler, int page);
};

class IDialogService {
 public:
  virtual ~IDialogService() = default;
  // The menu bar the window shows in its menu strip (null: none). The menu stays the caller's.
  virtual void SetMenuBar(WindowHandle window, CMenu* menu) {}
  // In full screen the menu bar is drawn over the picture's top band while shown.
  virtual void ShowMenuBarOverPicture(WindowHandle window, bool shown) {}
  // Opens the menu bar's popups over the window and waits: the command the player chose, or 0
  // when the menu was left without one. Disabled commands cannot be chosen. `keyboardPopup` is
  // the top-level popup opened from the keyboard (the player goes on with the arrows, Enter and
  // Esc), or kMenuByPointer when the pointer opened the menu.
  static constexpr int kMenuByPointer = -1;
  virtual int RunMenu(WindowHandle window, CMenu& menu, int keyboardPopup) = 0;
  // Shows the dialog modally over the owner until the handler says it ended; false when it could
  // not be shown.
  virtual bool RunDialog(WindowHandle owner, CDialog& dialog, IDialogHandler& handler) = 0;
};

}  // namespace platform
