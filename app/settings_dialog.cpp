/*
 * Runs tabbed settings dialogs and a text viewer as models that the platform's dialog service
 * shows and drives. Run copies the configuration into m_values, lets the subclass add pages,
 * copies their controls into m_dialog, then calls the pages' init steps before any refresh. While
 * the dialog runs, events reach OnCommand and OnScroll, which hand them to the page's command
 * step; that step changes m_values, and a refresh carries the values back to the controls. The
 * apply button collects what is left in the controls, and a non-zero m_result ends the dialog.
 * GetValues still holds the edited values after Run returns.
 */
#include "app/settings_dialog.h"

#include <cstdarg>
#include <cstdio>

#include "foundation/file_reader.h"
#include "foundation/sjis_string.h"
#include "foundation/text_encoding.h"
#include "platform/platform.h"
#include "platform/window_messages.h"

using platform::ControlKind;
using platform::DialogControl;

namespace {

// The host dialog (102) in pixels: its tabs' display area and its three buttons.
constexpr int kHostWidth = 770;
constexpr int kHostHeight = 416;
constexpr int kPageX = 8;
constexpr int kPageY = 40;
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 30;
constexpr int kButtonY = 372;

// The text viewer (198) in pixels, and its text's font height.
constexpr int kViewerWidth = 600;
constexpr int kViewerHeight = 520;
constexpr int kViewerFontHeight = 12;

// SetDlgItemTextFormat's buffer, and the size edits' range and length.
constexpr int kFormatBufferSize = 512;
constexpr int kSizeMax = 9999;
constexpr int kSizeDigits = 4;

// System page controls.
constexpr int kEditWidth = 1289;
constexpr int kScrollWidth = 1290;
constexpr int kEditHeight = 1226;
constexpr int kScrollHeight = 1224;
constexpr int kFirstCheck = 1003;
constexpr int kLastCheck = 1016;
constexpr int kCheckSoundOff = 1015;

int g_selectedPage = 0;

DialogControl Control(int id, ControlKind kind, const char* utf8, int x, int y, int width,
                      int height) {
  return MakeDialogControl(id, kind, utf8, x, y, width, height);
}

// A check box of the system page and the value it stands for.
struct CSystemCheck {
  int id;
  const char* text;
  // A pointer to member, so one table serves both the refresh and the toggle, and a new flag needs
  // just a new row.
  bool CSystemConfigValues::*value;
  bool inverted;  // checked means the value is off
  int x;
  int y;
};

constexpr int kLeftX = 20;
constexpr int kRightX = 468;
constexpr int kRow = 26;

// Ids must lie between kFirstCheck and kLastCheck, or CommandSystemPage ignores the click. The x
// value matters beyond position: rows at kLeftX get a wider box in SystemPageControls.
constexpr CSystemCheck kSystemChecks[] = {
    {1013, "起動時にシステム診断を行う", &CSystemConfigValues::isDiagnosis, false, kLeftX, 32},
    {1012, "非アクティブ時にシステムを一時停止する", &CSystemConfigValues::isAutoPause, false,
     kLeftX, 32 + kRow},
    {1011, "非アクティブ時にサウンドをミュートする", &CSystemConfigValues::isAutoMute, false,
     kLeftX, 32 + 2 * kRow},
    {1010, "自動的にスクリーンセーバーが起動しないようにする",
     &CSystemConfigValues::isCancelScreenSave, false, kLeftX, 32 + 3 * kRow},
    {1009, "自動的にモニターの電源が落ちないようにする", &CSystemConfigValues::isCancelMonitorOff,
     false, kLeftX, 32 + 4 * kRow},
    {1008, "自動的にサスペンドが行われないようにする", &CSystemConfigValues::isCancelSleep, false,
     kLeftX, 32 + 5 * kRow},
    {1006, "ウィンドウを閉じる時に終了確認を行う", &CSystemConfigValues::isValidExitDialog, false,
     kLeftX, 32 + 6 * kRow},
    {1016, "ウィンドウサイズを固定する", &CSystemConfigValues::isLockWindowSize, false, kLeftX,
     32 + 7 * kRow},
    {1003, "SSE拡張命令を使用する", &CSystemConfigValues::isUseSSE, false, kRightX, 32},
    {1004, "MMX拡張命令を使用する", &CSystemConfigValues::isUseMMX, false, kRightX, 32 + kRow},
    {1005, "部品の非同期生成機能を使用する", &CSystemConfigValues::isReadyable, false, kRightX,
     32 + 2 * kRow},
    {1007, "音楽と演出の同期機能を使用する", &CSystemConfigValues::isSyncable, false, kRightX,
     32 + 3 * kRow},
    {kCheckSoundOff, "サウンドを無効にする\n(ゲームの再起動が必要)",
     &CSystemConfigValues::isUseSound, true, kRightX, 180},
    {1014, "ノイズ対策処理を行う", &CSystemConfigValues::isNoiseCut, false, kRightX, 228},
};

const CSystemCheck* FindSystemCheck(int id) {
  for (const CSystemCheck& check : kSystemChecks) {
    if (check.id == id) return &check;
  }
  return nullptr;
}

// The size controls: an edit with its scroll bar, bound to Width or Height.
struct CSizeControls {
  int edit;
  int scrollBar;
  int CSystemConfigValues::*value;
};
constexpr CSizeControls kSizeControls[] = {
    {kEditWidth, kScrollWidth, &CSystemConfigValues::width},
    {kEditHeight, kScrollHeight, &CSystemConfigValues::height},
};

std::vector<DialogControl> SystemPageControls() {
  std::vector<DialogControl> controls = {
      Control(0, ControlKind::GroupBox, "ウィンドウ設定", 8, 8, 440, 304),
      Control(0, ControlKind::GroupBox, "内部設定", 456, 8, 290, 140),
      Control(0, ControlKind::GroupBox, "サウンド設定", 456, 156, 290, 110),
      Control(0, ControlKind::Label, "ウィンドウサイズ", kLeftX, 246, 200, 20),
      Control(0, ControlKind::Label, "横幅", 40, 278, 36, 20),
      Control(kEditWidth, ControlKind::Edit, "", 80, 274, 60, 26),
      Control(kScrollWidth, ControlKind::ScrollBar, "", 142, 274, 56, 26),
      Control(0, ControlKind::Label, "縦幅", 226, 278, 36, 20),
      Control(kEditHeight, ControlKind::Edit, "", 266, 274, 60, 26),
      Control(kScrollHeight, ControlKind::ScrollBar, "", 328, 274, 56, 26),
  };
  for (const CSystemCheck& check : kSystemChecks) {
    const int height = check.id == kCheckSoundOff ? 40 : 22;
    controls.push_back(
        Control(check.id, ControlKind::CheckBox, check.text, check.x, check.y, 270, height));
    // The left group box ends at x = 448, so a box from 20 may be 420 wide and end at 440; on the
    // right, 468 + 270 = 738 stays inside 746.
    if (check.x == kLeftX) controls.back().width = 420;
  }
  return controls;
}

void InitSystemPage(CSettingsDialog& dialog, int page) {
  for (const CSizeControls& size : kSizeControls) {
    // Four digits hold exactly the range up to kSizeMax, 9999, so the two constants must change
    // together.
    if (DialogControl* edit = dialog.GetDialog().Find(page, size.edit)) edit->limit = kSizeDigits;
  }
}

void RefreshSystemPage(CSettingsDialog& dialog, int page) {
  platform::CDialog& controls = dialog.GetDialog();
  CSystemConfigValues& values = dialog.GetValues();
  for (const CSystemCheck& check : kSystemChecks) {
    // The comparison flips the inverted row: with isUseSound false and inverted true the box is
    // checked, with both true it is cleared.
    SetDlgItemCheck(controls, page, check.id, values.*check.value != check.inverted);
  }
  for (const CSizeControls& size : kSizeControls) {
    SetDlgItemTextFormat(controls, page, size.edit, "%d", values.*size.value);
    // While the window size is locked, the numbers are still written but the edit and its scroll
    // bar are disabled. Clicking the lock box asks for a refresh, so this takes effect at once.
    EnableDlgItem(controls, page, size.edit, !values.isLockWindowSize);
    EnableDlgItem(controls, page, size.scrollBar, !values.isLockWindowSize);
  }
}

void ApplySystemPage(CSettingsDialog& dialog, int page) {
  // Check boxes changed m_values when they were clicked, so just the two sizes are read here. An
  // edit whose text is no number keeps the value already held.
  for (const CSizeControls& size : kSizeControls) {
    GetDlgItemNumber(dialog.GetDialog(), page, size.edit, dialog.GetValues().*size.value, 0,
                     kSizeMax);
  }
}

bool CommandSystemPage(CSettingsDialog& dialog, int page, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) {
  CSystemConfigValues& values = dialog.GetValues();
  if (message == platform::WM_COMMAND) {
    const int id = platform::LoWord(wParam);
    if (id >= kFirstCheck && id <= kLastCheck) {
      // The stored value is flipped without reading the control, which works for the inverted row
      // too; the refresh that the true result asks for then sets the box from the value.
      if (const CSystemCheck* check = FindSystemCheck(id))
        values.*check->value = !(values.*check->value);
      return true;
    }
    for (const CSizeControls& size : kSizeControls) {
      if (id != size.edit) continue;
      // Each notification from the edit stores its number, and the refresh then writes it back in
      // plain form: typed "0800" becomes 800 and shows as "800".
      GetDlgItemNumber(dialog.GetDialog(), page, id, values.*size.value, 0, kSizeMax);
      return true;
    }
    return false;
  }
  if (message != platform::WM_VSCROLL) return false;
  const int code = static_cast<int>(wParam);
  if (code != platform::SB_LINEUP && code != platform::SB_LINEDOWN) return false;
  for (const CSizeControls& size : kSizeControls) {
    if (lParam == size.scrollBar) values.*size.value += code == platform::SB_LINEUP ? -1 : 1;
  }
  for (const CSizeControls& size : kSizeControls) {
    // The step above may leave the range by one: 0 goes to -1 and back to 0, 9999 goes to 10000
    // and back to 9999.
    values.*size.value = std::clamp(values.*size.value, 0, kSizeMax);
  }
  dialog.RefreshPage(page);
  // The page is already refreshed here, so false keeps OnScroll from doing it a second time.
  return false;
}

}  // namespace

// ---- Control helpers ----

DialogControl MakeDialogControl(int id, ControlKind kind, const char* utf8Text, int x, int y,
                                int width, int height) {
  DialogControl control;
  control.id = id;
  control.kind = kind;
  control.text = ShiftJisFromUtf8(utf8Text);
  control.x = x;
  control.y = y;
  control.width = width;
  control.height = height;
  return control;
}

void SetDlgItemCheck(platform::CDialog& dialog, int page, int id, bool checked) {
  DialogControl* control = dialog.Find(page, id);
  if (control != nullptr && control->checked != checked) control->checked = checked;
}

void SetWindowTextIfChanged(DialogControl& control, const std::string& text) {
  if (control.text != text) control.text = text;
}

void SetDlgItemTextFormat(platform::CDialog& dialog, int page, int id, const char* format, ...) {
  char buffer[kFormatBufferSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  if (DialogControl* control = dialog.Find(page, id)) SetWindowTextIfChanged(*control, buffer);
}

void GetDlgItemNumber(const platform::CDialog& dialog, int page, int id, int& value, int min,
                      int max) {
  const DialogControl* control = dialog.Find(page, id);
  if (control == nullptr) return;
  // The player may type leading zeros ("0800" is 800); the number parser refuses them, so they
  // are dropped first, keeping one digit.
  const std::string& text = control->text;
  const size_t firstSignificant = text.find_first_not_of('0');
  // Empty text has to be tested first, because the search returns npos for it just as for "000",
  // and it would turn into "0". So "0800" gives "800", "000" gives "0", and empty text goes to the
  // parser as it is.
  const std::string digits = text.empty() ? text
                             : firstSignificant == std::string::npos
                                 ? std::string("0")
                                 : text.substr(firstSignificant);
  int number = 0;
  if (!ParseUnsignedInt(digits, &number)) return;
  // With limits 0 and 9999, a parsed 12000 is stored as 9999; nothing is stored unless the parse
  // succeeds.
  value = number < min ? min : std::min(number, max);
}

void EnableDlgItem(platform::CDialog& dialog, int page, int id, bool enabled) {
  if (DialogControl* control = dialog.Find(page, id)) control->enabled = enabled;
}

void AddComboItem(platform::CDialog& dialog, int page, int id, const std::string& text,
                  intptr_t data) {
  if (DialogControl* control = dialog.Find(page, id)) control->items.push_back({text, data});
}

void SelectComboItemByData(platform::CDialog& dialog, int page, int id, intptr_t data) {
  DialogControl* control = dialog.Find(page, id);
  if (control == nullptr) return;
  const int count = static_cast<int>(control->items.size());
  // Numbers may repeat among the items. Keeping a selection that already matches stops a refresh
  // from jumping back to the first duplicate.
  if (control->selected >= 0 && control->selected < count &&
      control->items[control->selected].data == data)
    return;
  for (int i = 0; i < count; ++i) {
    if (control->items[i].data != data) continue;
    control->selected = i;
    return;
  }
}

void GetComboSelectedData(const platform::CDialog& dialog, int page, int id, intptr_t& data) {
  const DialogControl* control = dialog.Find(page, id);
  if (control == nullptr || control->selected < 0 ||
      control->selected >= static_cast<int>(control->items.size()))
    return;
  data = control->items[control->selected].data;
}

void SetupTrackBar(platform::CDialog& dialog, int page, int id, int minimum, int maximum,
                   int lineSize, int pageSize, int tickStep) {
  DialogControl* control = dialog.Find(page, id);
  if (control == nullptr) return;
  control->minimum = minimum;
  control->maximum = maximum;
  control->pageSize = pageSize;
  control->lineSize = lineSize;
  control->ticks.clear();
  // A step of 0 gives just the two ends and avoids a division by zero. For 0..100 with step 25, k
  // runs from 1 to 3 and adds 25, 50 and 75; then come 0 and 100, so the list is not sorted.
  if (tickStep > 0) {
    for (int k = minimum / tickStep + 1; k <= maximum / tickStep - 1; ++k)
      control->ticks.push_back(tickStep * k);
  }
  control->ticks.push_back(minimum);
  control->ticks.push_back(maximum);
}

void SetTrackBarPos(platform::CDialog& dialog, int page, int id, int position) {
  if (DialogControl* control = dialog.Find(page, id)) control->position = position;
}

int GetTrackBarPos(const platform::CDialog& dialog, int page, int id) {
  const DialogControl* control = dialog.Find(page, id);
  return control != nullptr ? control->position : 0;
}

// ---- CSettingsDialog ----

CSettingsDialog::CSettingsDialog() = default;
CSettingsDialog::~CSettingsDialog() = default;

int& CSettingsDialog::SelectedPageIndex() { return g_selectedPage; }

int CSettingsDialog::Run(platform::WindowHandle parent, const CSystemConfig& source) {
  source.GetValues(m_values);
  m_pages.clear();
  // IsEnded reads m_result, so a result left from an earlier run would end the new one at once.
  m_result = 0;
  AddPages();

  // A fresh model drops what the last run left; the pages below are appended and would otherwise
  // add to the old ones.
  m_dialog = platform::CDialog();
  m_dialog.title = ShiftJisFromUtf8("詳細設定");
  m_dialog.width = kHostWidth;
  m_dialog.height = kHostHeight;
  m_dialog.pageX = kPageX;
  m_dialog.pageY = kPageY;
  // Counted from the right edge, each button takes 120 + 8 pixels: apply starts at 770 - 128 = 642
  // and cancel at 770 - 256 = 514.
  m_dialog.controls = {
      Control(kButtonDefaults, ControlKind::Button, "初期設定に戻す", kPageX, kButtonY,
              kButtonWidth, kButtonHeight),
      Control(kButtonCancel, ControlKind::Button, "キャンセル", kHostWidth - 2 * (kButtonWidth + 8),
              kButtonY, kButtonWidth, kButtonHeight),
      Control(kButtonApply, ControlKind::Button, "適用", kHostWidth - (kButtonWidth + 8), kButtonY,
              kButtonWidth, kButtonHeight),
  };
  for (const CSettingsPage& page : m_pages) {
    platform::DialogPage shown;
    shown.title = page.title;
    // From here on the live controls are these copies; the steps reach them through GetDialog, and
    // a change to the controls in m_pages would not show.
    shown.controls = page.controls;
    m_dialog.pages.push_back(std::move(shown));
  }
  const int count = static_cast<int>(m_pages.size());
  // The init steps all run before the first refresh, so a refresh can rely on what they set up,
  // such as an edit's length limit.
  for (int i = 0; i < count; ++i) {
    if (m_pages[i].init) m_pages[i].init(*this, i);
  }
  for (int i = 0; i < count; ++i) RefreshPage(i);
  int& selected = SelectedPageIndex();
  // The remembered index may come from a dialog with more pages, so one outside this dialog falls
  // back to the first tab.
  ShowPage(selected >= 0 && selected < count ? selected : 0);

  const bool shown = platform::Dialogs().RunDialog(parent, m_dialog, *this);
  m_pages.clear();
  if (!shown) {
    ReportDialogFailure(parent);
    return kRunFailed;
  }
  return m_result != 0 ? m_result : kButtonCancel;
}

void CSettingsDialog::RefreshPage(int page) {
  if (page >= 0 && page < static_cast<int>(m_pages.size()) && m_pages[page].refresh)
    m_pages[page].refresh(*this, page);
}

void CSettingsDialog::ShowPage(int page) {
  m_dialog.selectedPage = page;
  for (int i = 0; i < static_cast<int>(m_dialog.pages.size()); ++i)
    m_dialog.pages[i].visible = i == page;
}

void CSettingsDialog::ResetToDefaults() {
  // The screen mode has no control on the system page and survives the reset. It is put back after
  // ResetExtraDefaults, so a subclass cannot change it there.
  const int screenMode = m_values.screenMode;
  m_values.SetDefaults();
  ResetExtraDefaults();
  m_values.screenMode = screenMode;
  for (int i = 0; i < static_cast<int>(m_pages.size()); ++i) RefreshPage(i);
}

void CSettingsDialog::OnCommand(int page, int control, int notification) {
  // A negative page means the host's own buttons rather than a control on a tab.
  if (page < 0) {
    switch (control) {
      case kButtonApply:
        // Every page with an apply step is collected, shown or not, before m_result is set and
        // IsEnded turns true.
        for (int i = 0; i < static_cast<int>(m_pages.size()); ++i) {
          if (m_pages[i].apply) m_pages[i].apply(*this, i);
        }
        m_result = kButtonApply;
        return;
      case kButtonCancel: m_result = kButtonCancel; return;
      // m_result stays 0 here, so the dialog remains open with the defaults shown.
      case kButtonDefaults: ResetToDefaults(); return;
      default: return;
    }
  }
  if (page >= static_cast<int>(m_pages.size()) || m_pages[page].command == nullptr) return;
  const uintptr_t wParam = platform::MakeWParam(control, notification);
  if (m_pages[page].command(*this, page, platform::WM_COMMAND, wParam, 0)) RefreshPage(page);
}

void CSettingsDialog::OnScroll(int page, int control, int code, bool horizontal) {
  if (page < 0 || page >= static_cast<int>(m_pages.size()) || m_pages[page].command == nullptr)
    return;
  const uint32_t message = horizontal ? platform::WM_HSCROLL : platform::WM_VSCROLL;
  if (m_pages[page].command(*this, page, message, static_cast<uintptr_t>(code), control))
    RefreshPage(page);
}

void CSettingsDialog::OnSelectPage(int page) {
  // Remembered at once, so even a cancelled dialog reopens on this tab.
  SelectedPageIndex() = page;
  ShowPage(page);
}

CSettingsPage MakeSystemSettingsPage() {
  CSettingsPage page;
  page.templateId = 257;
  page.title = ShiftJisFromUtf8("システム");
  page.controls = SystemPageControls();
  page.init = InitSystemPage;
  page.refresh = RefreshSystemPage;
  page.apply = ApplySystemPage;
  page.command = CommandSystemPage;
  return page;
}

// ---- CTextViewerDialog ----

int CTextViewerDialog::Run(platform::WindowHandle parent, const std::string& title,
                           const CFilePath& file) {
  // Reset so the same object can be run again; IsEnded would otherwise report true from the start.
  m_ended = false;
  platform::CDialog dialog;
  dialog.title = title;
  dialog.width = kViewerWidth;
  dialog.height = kViewerHeight;
  dialog.textViewFontHeight = kViewerFontHeight;
  DialogControl text =
      Control(kTextControl, ControlKind::TextView, "", 4, 4, kViewerWidth - 8, 470);
  CFileReader reader;
  // The length is passed along, so the text is not cut at a zero byte, and assign copies it out of
  // the reader.
  if (reader.Open(file, true) == 0 && reader.GetData() != nullptr)
    text.text.assign(reader.GetData(), reader.GetSize());
  dialog.controls = {std::move(text),
                     Control(kCloseButton, ControlKind::Button, "閉じる",
                             (kViewerWidth - kButtonWidth) / 2, 482, kButtonWidth, kButtonHeight)};
  if (!platform::Dialogs().RunDialog(parent, dialog, *this)) {
    ReportDialogFailure(parent);
    return CSettingsDialog::kRunFailed;
  }
  return 1;
}

void CTextViewerDialog::OnCommand(int page, int control, int) {
  // The viewer's one button has the id IDOK; IDCANCEL is accepted as well, though no control here
  // carries it.
  if (page < 0 && (control == platform::IDOK || control == platform::IDCANCEL)) m_ended = true;
}

// Both Run methods call this before they return -1, so their callers need not tell the player
// again.
void ReportDialogFailure(platform::WindowHandle parent) {
  platform::MessageBoxRequest request;
  request.owner = parent;
  request.caption = ShiftJisFromUtf8("エラー");
  request.text = ShiftJisFromUtf8("設定ダイアログの生成に失敗しました");
  request.icon = platform::MessageBoxIcon::Error;
  platform::MessageBoxes().Show(request);
}
