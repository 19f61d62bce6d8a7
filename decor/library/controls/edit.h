#pragma once
// CEdit: a one-way text entry box. A press on it starts editing ("OnEdit_Begin") and switches
// the main window's input method on; while editing, typed printable characters and the input
// method's finished strings are appended to its text and shown in its DynamicText child "Text";
// a press elsewhere ends editing ("OnEdit_End", input method off) and is used up. A press on
// the box moves the "Caret" child (made by the script class) to the character under the
// pointer; Left and Right move it a character; typing always appends at the end. Enter breaks
// the line on screen only; Backspace does nothing. Hovering raises "OnEdit_Focus" and
// "OnEdit_UnFocus". As a composition starts, the input method's composition window takes the
// gothic face at the Text child's base size and stands at the caret, both as the window shows
// the picture (mapped into its client area through the shell).
//
// Typed characters reach the "Text" child escaped, each preceded by "&", so that none of them
// means markup there; the "format" (the child's base text) and the "default" text stay markup
// as written.

#include <string>

#include "decor/library/controls/control.h"

class CEditTextService;

class CEdit : public CControl {
 public:
  // The Text child's size; the tab place starts invalid (index 1), format and default empty.
  CEdit(int x, int y, int orderKey, int width, int height, const CFilePath& scriptFile,
        const CCommandValue& classCommand);
  // The control's settings, the size, format and default; the text is set by Start.
  CEdit(const CEdit& other);

  void SetTab(bool valid, int index);
  void SetFormat(const std::string& format) { m_format = format; }
  void SetDefault(const std::string& text) { m_default = text; }
  const std::string& GetFormat() const { return m_format; }
  const std::string& GetDefault() const { return m_default; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  // The default followed by every character and string typed since Start (Shift-JIS).
  const std::string& GetText() const { return m_text; }
  bool IsEditing() const { return m_editing; }
  bool IsFocused() const { return m_focused; }
  int GetCaretIndex() const { return m_caretIndex; }

  // ---- Decor operations ----

  CDecor* Clone() const override;
  // Idle with the default text, the control's start, then the "Text" child showing the text.
  void Start() override;
  // An edit stopped while editing switches the input method off (without "OnEdit_End").
  void Stop() override;
  int GetKind() const override;

  // ---- CFocusTarget ----

  bool CanFocus() override;
  void SetFocus() override;
  void KillFocus() override;
  // While editing, Left and Right move the caret a character (1); anything else 0.
  int OnKeyDown(CFocusNavigator& navigator, int virtualKey) override;
  int OnKeyUp(int virtualKey) override { return 0; }

  // ---- The state machine ----

  void HoverTest();
  // A mouse press (message, or -1 / 1 for a wheel notch up / down) at the picture point; 1 when
  // it was used.
  int PressTest(int message, int x, int y);
  void BeginEdit();
  void EndEdit();
  // Moves the caret to the element (nothing for -1) and the "Caret" child to its position.
  void PlaceCaret(int index);

 protected:
  int OnWindowMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                      platform::LPARAM lParam) override;

 private:
  void Raise(const char* event);
  void Focus();
  void UnFocus();
  // The "Text" child when it is a DynamicText and the service is installed, else null.
  CDecor* FindText();
  // Appends typed Shift-JIS characters to the text and shows them.
  void Type(const std::string& characters);
  void PlaceCompositionWindow(platform::WindowHandle window);

  int m_width;
  int m_height;
  std::string m_format;
  std::string m_default;
  bool m_focused = false;
  bool m_enabled = true;
  bool m_editing = false;
  int m_caretIndex = 0;
  std::string m_text;
  bool m_inHoverTest = false;
  int m_wheelRemainder = 0;
};

// Each character of the Shift-JIS text preceded by "&": markup that shows it as written.
std::string EscapeTypedText(const std::string& text);
