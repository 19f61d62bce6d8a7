#pragma once
// Menus and dialogs drawn with Dear ImGui over the game window, through the window's
// SDL_Renderer. The menu bar is drawn in the window's menu strip with every frame; opening it or
// a dialog runs a loop of its own that takes the window's events and redraws the picture under
// the menu or dialog until the player is done. Texts use IPA Gothic with the Japanese glyph
// ranges (16 pixels; text views 12).

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/message_box.h"

struct SDL_Texture;
union SDL_Event;
struct ImFont;
struct ImDrawData;

namespace platform::sdl {

class CSdlWindow;
class CSdlWindows;

// The menus' and dialogs' fonts are built with a glyph for the Unicode code point (where the
// font file has one).
bool OverlayFontsCover(uint32_t codePoint);

// An ImGui frame drawn by the renderer the current context's SDL_Renderer backend draws with,
// its corners first put on a grid of a sixty-fourth of a pixel.
void RenderOverlayFrame(ImDrawData& data);

class CSdlDialogs final : public IDialogService {
 public:
  explicit CSdlDialogs(CSdlWindows& windows);
  ~CSdlDialogs() override;
  CSdlDialogs(const CSdlDialogs&) = delete;
  CSdlDialogs& operator=(const CSdlDialogs&) = delete;

  void SetMenuBar(WindowHandle window, CMenu* menu) override;
  void ShowMenuBarOverPicture(WindowHandle window, bool shown) override;
  int RunMenu(WindowHandle window, CMenu& menu, int keyboardPopup) override;
  bool RunDialog(WindowHandle owner, CDialog& dialog, IDialogHandler& handler) override;
  // A message box drawn with the dialogs' font: modal over the window when it is one of this
  // backend's, else in a small window of its own. The answer of the button chosen; closing the
  // box (Esc, the window's close button) answers as its last button.
  MessageBoxAnswer RunMessageBox(WindowHandle owner, const MessageBoxRequest& request);

  // Called after each frame of a modal loop with the frame's number (from 1); false ends the
  // loop as Esc would. For screenshots.
  void SetModalFrameHook(std::function<bool(int frame)> hook) { m_frameHook = std::move(hook); }
  // The menu bar's top-level items as last drawn: left and right edges in window pixels.
  bool GetMenuBarItem(int index, int& left, int& right) const;
  // Where the overlay last saw the pointer, in window pixels, and whether an item lay under
  // it; false before the overlay was first drawn. For tests.
  bool GetOverlayPointer(int& x, int& y, bool& hovering) const;
  // The control of the open dialog as last drawn, in the overlay's pixels (the picture's in
  // full screen); false for a control not drawn. For tests.
  bool GetControlRect(int id, WindowRect& out) const;
  // The id of the open dialog's control that has the keyboard focus as last drawn; 0 when none
  // has. For tests.
  int GetFocusedControl() const { return m_focusedControl; }

 private:
  // The ImGui frame drawn over the picture at each flush.
  void DrawOverlay(WindowHandle window);
  bool EnsureContext(WindowHandle window);
  // The current ImGui context's style and fonts for a renderer of that kind; the text views'
  // font.
  static ImFont* SetUpContext(bool softwareRenderer);
  // Points the renderer at a cleared texture of the picture's size for the overlay of a full
  // screen window; null when the renderer cannot draw into one.
  SDL_Texture* BeginFullScreenOverlay(CSdlWindow& own);
  void DrawMenuBar(CMenu& menu, bool interactive);
  // The open dialog, at each frame of its loop: the tabs of its pages and the controls of the
  // pages shown, then its own controls, each drawn by its kind.
  void DrawDialog();
  void DrawDialogPages(float originX, float originY);
  // One page's controls (-1: the dialog's own), placed from the given corner.
  void DrawDialogControls(int page, std::vector<DialogControl>& controls, float left, float top);
  // After the item that stands for a control: notes whether it has the focus, or gives it the
  // focus when Tab moved there. stop is the control's place in the Tab order, -1 for none.
  void NoteTabStop(int stop, const DialogControl& control);
  // The message box's caption, text and buttons in the current ImGui window; sets the answer
  // when a button is chosen.
  void DrawMessageBoxBody();
  // Tab or Shift+Tab pressed while a box is up: noted for the box's next frame; true when taken.
  bool TakeBoxTab(const SDL_Event& event);
  // The box in a window of its own, with an ImGui context of its own.
  MessageBoxAnswer RunMessageBoxAlone(const MessageBoxRequest& request);
  // One modal frame: the window's events to ImGui, then the picture and the overlay. False when
  // the window asked to close.
  bool ModalFrame(WindowHandle window, int frame);
  // At the end of a modal loop: a key's release still held back for its next frame is the
  // program's again, and the program hears the releases of the presses it saw
  // (CSdlWindows::HandBackModalReleases).
  void EndHeldRelease();

  CSdlWindows& m_windows;
  WindowHandle m_contextWindow = nullptr;
  std::map<WindowHandle, CMenu*> m_menuBars;
  std::set<WindowHandle> m_barsOverPicture;
  // The modal loop in progress.
  CMenu* m_openMenu = nullptr;
  int m_chosen = 0;
  // The menu was opened by a press on its strip, which ImGui takes at the menu's first frame.
  bool m_openingPress = false;
  int m_keyboardPopup = kMenuByPointer;  // to open at the next frame
  bool m_focusFirstItem = false;
  char m_menuLetter = 0;              // a letter typed in the open menu, upper case
  MenuItem* m_letterPopup = nullptr;  // a popup its letter opens at the next frame
  bool m_textInput = false;
  CDialog* m_dialog = nullptr;
  IDialogHandler* m_handler = nullptr;
  bool m_dialogOpened = false;
  // The frames the open dialog has been drawn, this one included: its first frames select the
  // remembered page (ImGui's own frame count goes on across dialogs).
  int m_dialogFrames = 0;
  // The dialog's Tab order: the enabled controls that take the focus, the shown page's first,
  // then the dialog's own, counted as they are drawn.
  int m_tabStops = 0;
  int m_focusedStop = -1;
  int m_focusedControl = 0;
  int m_tabStep = 0;        // +1 (Tab) or -1 (Shift+Tab) pressed since the last frame
  int m_tabTarget = -1;     // the stop that takes the focus as it is drawn
  int m_selectAllEdit = 0;  // the edit entered by Tab: its text is selected as it activates
  bool m_focusMoved = false;  // Tab gave a control the focus in this frame
  // The message box in progress.
  const MessageBoxRequest* m_box = nullptr;
  bool m_boxAnswered = false;
  bool m_boxFocusPending = false;
  // Tab goes round the box's buttons as the arrows do: the step pressed since the last frame and
  // the button that had the focus when it was drawn last.
  int m_boxTabStep = 0;
  int m_boxFocused = 0;
  MessageBoxAnswer m_boxAnswer = MessageBoxAnswer::Ok;
  std::string m_textViewUtf8;
  std::vector<std::pair<int, int>> m_barItems;
  std::map<int, WindowRect> m_controlRects;
  int m_pointerX = 0;
  int m_pointerY = 0;
  bool m_hovering = false;
  std::function<bool(int)> m_frameHook;
};

}  // namespace platform::sdl
