#pragma once
// The settings dialog's framework and the text viewer. A settings dialog is a host with tabs,
// each tab a page (a set of controls with four steps: Init once, Refresh from the working copy,
// Apply into it, Command for the player's actions), editing a working copy of the engine
// configuration that the caller applies after 適用. The system page (dialog 257) is the engine's
// own. The dialogs are models run through the platform's dialog service (drawn over the game
// window, or driven by tests).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/system_config.h"
#include "foundation/file_path.h"
#include "platform/dialogs.h"

class CSettingsDialog;

// One tab: its controls and its four steps. `page` is the page's index in the dialog.
struct CSettingsPage {
  uint32_t templateId = 0;
  std::string title;  // Shift-JIS, shown on the tab
  std::vector<platform::DialogControl> controls;
  void (*init)(CSettingsDialog& dialog, int page) = nullptr;
  void (*refresh)(CSettingsDialog& dialog, int page) = nullptr;
  void (*apply)(CSettingsDialog& dialog, int page) = nullptr;
  // WM_COMMAND (wParam: control id in the low word, notification in the high word),
  // WM_VSCROLL or WM_HSCROLL (wParam: the scroll code, lParam: the scroll or track bar's id).
  // True asks for a refresh of the page.
  bool (*command)(CSettingsDialog& dialog, int page, uint32_t message, uintptr_t wParam,
                  intptr_t lParam) = nullptr;
};

class CSettingsDialog : public platform::IDialogHandler {
 public:
  // The dialog's buttons.
  static constexpr int kButtonApply = platform::IDOK;
  static constexpr int kButtonCancel = platform::IDCANCEL;
  static constexpr int kButtonDefaults = 3;
  // Run's result when the dialog could not be shown.
  static constexpr int kRunFailed = -1;

  CSettingsDialog();
  ~CSettingsDialog() override;
  CSettingsDialog(const CSettingsDialog&) = delete;
  CSettingsDialog& operator=(const CSettingsDialog&) = delete;

  // Copies the configuration into the working copy, builds the pages and runs the dialog over
  // the parent: 1 (適用), 2 (キャンセル) or -1 after telling the player it could not be shown.
  int Run(platform::WindowHandle parent, const CSystemConfig& source);

  CSystemConfigValues& GetValues() { return m_values; }
  platform::CDialog& GetDialog() { return m_dialog; }

  // ---- platform::IDialogHandler ----
  void OnCommand(int page, int control, int notification) override;
  void OnScroll(int page, int control, int code, bool horizontal) override;
  void OnSelectPage(int page) override;
  bool IsEnded() const override { return m_result != 0; }

  // Refreshes one page from the working copy.
  void RefreshPage(int page);

 protected:
  // The subclass appends its pages.
  virtual void AddPages() = 0;
  // The subclass resets its own settings (初期設定に戻す).
  virtual void ResetExtraDefaults() = 0;
  // The tab shown at the next opening; process-wide, 0 at start.
  virtual int& SelectedPageIndex();

  void AddPage(CSettingsPage page) { m_pages.push_back(std::move(page)); }

 private:
  void ShowPage(int page);
  void ResetToDefaults();

  std::vector<CSettingsPage> m_pages;
  CSystemConfigValues m_values;
  platform::CDialog m_dialog;
  int m_result = 0;
};

// The system page (dialog 257): the behaviour flags, the sound switches and the window size.
CSettingsPage MakeSystemSettingsPage();

// The settings dialog with the system page alone (the game adds its own pages in front).
class CSystemSettingsDialog : public CSettingsDialog {
 protected:
  void AddPages() override { AddPage(MakeSystemSettingsPage()); }
  void ResetExtraDefaults() override {}
};

// ---- Control helpers of the pages; a missing control is left alone ----

// A control of a page: its id, kind, text (UTF-8, kept as Shift-JIS) and rectangle in pixels.
platform::DialogControl MakeDialogControl(int id, platform::ControlKind kind, const char* utf8Text,
                                          int x, int y, int width, int height);

// Checks or clears the box only when its state differs.
void SetDlgItemCheck(platform::CDialog& dialog, int page, int id, bool checked);
// Sets the text only when it differs, so a refresh causes no edit notifications.
void SetWindowTextIfChanged(platform::DialogControl& control, const std::string& text);
// printf into 512 bytes (cut there), then SetWindowTextIfChanged.
void SetDlgItemTextFormat(platform::CDialog& dialog, int page, int id, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The edit's unsigned decimal number (leading zeros allowed), limited to min..max, into value;
// text that is no number leaves value unchanged.
void GetDlgItemNumber(const platform::CDialog& dialog, int page, int id, int& value, int min,
                      int max);
void EnableDlgItem(platform::CDialog& dialog, int page, int id, bool enabled);
// Appends an item with its number to a combo box.
void AddComboItem(platform::CDialog& dialog, int page, int id, const std::string& text,
                  intptr_t data);
// Selects the first item with the number, unless the selected item has it already.
void SelectComboItemByData(platform::CDialog& dialog, int page, int id, intptr_t data);
// The number of the selected item into data; nothing without a selection.
void GetComboSelectedData(const platform::CDialog& dialog, int page, int id, intptr_t& data);
// The track bar's range, its key and page steps, and ticks at every multiple of tickStep strictly
// inside the range, then at both ends.
void SetupTrackBar(platform::CDialog& dialog, int page, int id, int minimum, int maximum,
                   int lineSize, int pageSize, int tickStep);
void SetTrackBarPos(platform::CDialog& dialog, int page, int id, int position);
int GetTrackBarPos(const platform::CDialog& dialog, int page, int id);

// The read-only viewer of a text file (dialog 198): the file's bytes, read plain file first,
// then pack archive; a file that cannot be read shows empty. 1 when closed, -1 (after telling
// the player) when it could not be shown.
class CTextViewerDialog : public platform::IDialogHandler {
 public:
  // The control ids of the viewer.
  static constexpr int kTextControl = 1023;
  static constexpr int kCloseButton = platform::IDOK;

  int Run(platform::WindowHandle parent, const std::string& title, const CFilePath& file);

  void OnCommand(int page, int control, int notification) override;
  void OnScroll(int, int, int, bool) override {}
  void OnSelectPage(int) override {}
  bool IsEnded() const override { return m_ended; }

 private:
  bool m_ended = false;
};

// The box both dialogs show when they cannot be shown.
void ReportDialogFailure(platform::WindowHandle parent);
