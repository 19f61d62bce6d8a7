/*
 * Builds the pages of the game's settings dialog and carries values between their controls and the
 * dialog's working copies. Each page is a group of free functions that Page bundles: one lays out
 * the controls, one sets ranges and fills lists, one shows the stored values, and a message
 * handler or a read function takes the user's input back. Tables of control ids tie these steps
 * together, so a row added to a table reaches the layout and the loops over it. Run fills the
 * copies before the base dialog starts, and the page functions work on those copies, not on the
 * caller's settings.
 */
#include "game/settings/game_settings_dialog.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "foundation/sjis_string.h"
#include "foundation/text_encoding.h"
#include "game/stage/game_run_state.h"
#include "platform/window_messages.h"

using platform::ControlKind;
using platform::DialogControl;

namespace {

// A reference bound to the function, so that the layout code below can call it by a short name.
constexpr auto& Control = MakeDialogControl;

// A track bar shows a position outside its range at the nearer end, as a system track bar does.
void ShowBarPosition(platform::CDialog& dialog, int page, int id, int position) {
  // An auto wait of 7000 ms asks for position 70 and is shown at 50. If the control is not found,
  // the position goes on unclamped.
  if (const DialogControl* bar = dialog.Find(page, id))
    position = std::clamp(position, bar->minimum, bar->maximum);
  SetTrackBarPos(dialog, page, id, position);
}

// ---- The basic page (166) ----

constexpr int kSpeedBar = 1309;
constexpr int kSpeedText = 1310;
constexpr int kActionWaitBar = 1307;
constexpr int kActionWaitText = 1308;
constexpr int kAutoWaitBar = 1305;
constexpr int kAutoWaitText = 1306;
constexpr int kSEVolumeBar = 1300;
constexpr int kSEVolumeText = 1303;
constexpr int kBGMVolumeBar = 1299;
constexpr int kBGMVolumeText = 1302;
constexpr int kSystemVolumeBar = 1301;
constexpr int kSystemVolumeText = 1304;
constexpr int kScreenModeCombo = 1291;

// A track bar of the basic page: its row, its range and the text beside it.
struct CBasicBar {
  int bar;
  int text;
  const char* label;
  // Both limits count bar steps, not the setting's own unit: tenths for the speed and the action
  // wait, 100 ms for the auto wait, percent for the volumes.
  int minimum;
  int maximum;
};
// The order here is the order of the rows on the page. In the settings' units the speed runs from
// 1.0 to 16.0, the action wait from 0.0 to 5.0 and the auto wait from 0 to 5000 ms.
constexpr CBasicBar kBasicBars[] = {
    {kSpeedBar, kSpeedText, "基本速度", 10, 160},
    {kActionWaitBar, kActionWaitText, "演出の間隔", 0, 50},
    {kAutoWaitBar, kAutoWaitText, "オート待ち時間", 0, 50},
    {kSEVolumeBar, kSEVolumeText, "効果音の音量", 0, 100},
    {kBGMVolumeBar, kBGMVolumeText, "音楽の音量", 0, 100},
    {kSystemVolumeBar, kSystemVolumeText, "操作音の音量", 0, 100},
};

// The screen modes of the combo box: the window, then each full-screen depth found available.
struct CScreenModeItem {
  const char* label;
  // Attached to the combo item as its data, and so the value screenMode takes when the item is
  // chosen.
  int mode;
  int bitsPerPixel;  // 0: always listed
};
constexpr CScreenModeItem kScreenModes[] = {
    {"ウィンドウ", 2, 0},
    {"フルスクリーン(16bpp)", 6, 16},
    {"フルスクリーン(24bpp)", 7, 24},
    {"フルスクリーン(32bpp)", 8, 32},
};

constexpr int kLabelX = 24;
constexpr int kBarX = 220;
constexpr int kBarWidth = 380;
constexpr int kValueX = 620;
constexpr int kRowHeight = 40;

std::vector<DialogControl> BasicPageControls() {
  std::vector<DialogControl> controls;
  int y = 16;
  for (const CBasicBar& row : kBasicBars) {
    // Captions have the id 0 because nothing on the page addresses them later; the value text
    // beside the bar has an id of its own, since ShowBasicPage rewrites it. The offset of 4
    // centres a label 22 high against a bar 30 high.
    controls.push_back(Control(0, ControlKind::Label, row.label, kLabelX, y + 4, 190, 22));
    controls.push_back(Control(row.bar, ControlKind::TrackBar, "", kBarX, y, kBarWidth, 30));
    controls.push_back(Control(row.text, ControlKind::Label, "", kValueX, y + 4, 100, 22));
    y += kRowHeight;
  }
  // After six rows of 40 from 16, y is 256, which puts the combo box at 264 and its caption at
  // 268.
  controls.push_back(Control(0, ControlKind::Label, "画面モード", kLabelX, y + 12, 190, 22));
  controls.push_back(Control(kScreenModeCombo, ControlKind::ComboBox, "", kBarX, y + 8, 260, 28));
  return controls;
}

void InitBasicPage(CSettingsDialog& dialog, int page) {
  platform::CDialog& controls = dialog.GetDialog();
  // Every bar has a key step of 1 and a page step and ticks of 10.
  for (const CBasicBar& row : kBasicBars)
    SetupTrackBar(controls, page, row.bar, row.minimum, row.maximum, 1, 10, 10);
  for (const CScreenModeItem& item : kScreenModes) {
    // An unavailable depth gets no item, so an item's position in the list does not tell its mode.
    // That is why the mode travels as item data and is selected and read back by that data.
    if (item.bitsPerPixel == 0 || IsFullScreenModeAvailable(item.bitsPerPixel))
      AddComboItem(controls, page, kScreenModeCombo, ShiftJisFromUtf8(item.label), item.mode);
  }
}

void ShowBasicPage(CSettingsDialog& dialog, int page) {
  // The cast holds because these page functions are private to this file and
  // CGameSettingsDialog::AddPages alone registers them.
  auto& game = static_cast<CGameSettingsDialog&>(dialog);
  platform::CDialog& controls = dialog.GetDialog();
  const CGameConfigValues& values = game.GetGameValues();
  const CSystemConfigValues& system = dialog.GetValues();
  // Rounded, not truncated: a speed of 2.3 held as a float is slightly below 2.3, and cutting off
  // 22.9999995 would put the bar at 22 instead of 23.
  ShowBarPosition(controls, page, kSpeedBar, RoundToInt(values.gameSpeed * 10.0));
  ShowBarPosition(controls, page, kActionWaitBar, RoundToInt(values.actionWait * 10.0));
  // Integer division drops whatever lies below 100 ms, so 1250 stands at 12.
  ShowBarPosition(controls, page, kAutoWaitBar, values.autoWait / 100);
  ShowBarPosition(controls, page, kSEVolumeBar, system.seVolume);
  ShowBarPosition(controls, page, kBGMVolumeBar, system.bgmVolume);
  ShowBarPosition(controls, page, kSystemVolumeBar, system.systemVolume);
  // "倍" (times) and "秒" (seconds) are written as their Shift-JIS bytes.
  SetDlgItemTextFormat(controls, page, kSpeedText, "%3.1f\x94\x7b", values.gameSpeed);
  // The texts print the stored values, not the bar positions: a speed of 0.5 reads 0.5 while its
  // bar rests at 10, the lower end.
  SetDlgItemTextFormat(controls, page, kActionWaitText, "%3.1f\x94\x7b", values.actionWait);
  SetDlgItemTextFormat(controls, page, kAutoWaitText, "%3.1f\x95\x62", values.autoWait * 0.001);
  SetDlgItemTextFormat(controls, page, kSEVolumeText, "%d%%", system.seVolume);
  SetDlgItemTextFormat(controls, page, kBGMVolumeText, "%d%%", system.bgmVolume);
  SetDlgItemTextFormat(controls, page, kSystemVolumeText, "%d%%", system.systemVolume);
  SelectComboItemByData(controls, page, kScreenModeCombo, system.screenMode);
}

void ReadBasicPage(CSettingsDialog& dialog, int page) {
  // Starts as the present mode, so a call that writes nothing leaves the setting as it was. The
  // separate variable is needed because item data is an intptr_t while screenMode is an int.
  intptr_t mode = dialog.GetValues().screenMode;
  GetComboSelectedData(dialog.GetDialog(), page, kScreenModeCombo, mode);
  dialog.GetValues().screenMode = static_cast<int>(mode);
}

// Answers true for a message it has used and false for the others. It changes the stored values
// only; the value texts follow when ShowBasicPage runs again.
bool OnBasicPageMessage(CSettingsDialog& dialog, int page, uint32_t message, uintptr_t wParam,
                        intptr_t) {
  auto& game = static_cast<CGameSettingsDialog&>(dialog);
  const platform::CDialog& controls = dialog.GetDialog();
  if (message == platform::WM_COMMAND) {
    // The low word of WM_COMMAND's wParam is the control's id. The notification code in the high
    // word is not looked at, so any notice from the combo box reads the selection again, which
    // does no harm when it has not changed.
    if (platform::LoWord(wParam) != kScreenModeCombo) return false;
    ReadBasicPage(dialog, page);
    return true;
  }
  // A horizontal track bar reports its movement to the parent window with WM_HSCROLL.
  if (message != platform::WM_HSCROLL) return false;
  // Any bar moved reads every bar: a value the bars cannot show (a speed of 0.5, an auto wait of
  // 1250 ms) becomes the one its bar shows.
  CSystemConfigValues& system = dialog.GetValues();
  CGameConfigValues& values = game.GetGameValues();
  system.seVolume = GetTrackBarPos(controls, page, kSEVolumeBar);
  system.bgmVolume = GetTrackBarPos(controls, page, kBGMVolumeBar);
  system.systemVolume = GetTrackBarPos(controls, page, kSystemVolumeBar);
  // The reverse of the scaling in ShowBasicPage: position 23 is stored as 2.3, which rounds back
  // to 23 when shown.
  values.gameSpeed = static_cast<float>(GetTrackBarPos(controls, page, kSpeedBar) * 0.1);
  values.actionWait = static_cast<float>(GetTrackBarPos(controls, page, kActionWaitBar) * 0.1);
  // Position 12 is stored as 1200 ms.
  values.autoWait = GetTrackBarPos(controls, page, kAutoWaitBar) * 100;
  return true;
}

// ---- The extended page (173) ----

constexpr int kFrameRateBar = 1315;
constexpr int kFrameRateText = 1316;
// Bar positions 1 to 4 stand for 15, 30, 45 and 60 frames per second.
constexpr int kFramesPerStep = 15;

// A check box of the extended page and the flag it shows: a game value, or the engine's
// IsHideCursor.
struct CExtendedCheck {
  int id;
  const char* text;
  // In each row exactly one of the two member pointers is set. FlagOf follows systemFlag untested
  // whenever gameFlag is null, so a row with neither would break it.
  bool CGameConfigValues::*gameFlag;
  bool CSystemConfigValues::*systemFlag;
};
// The order decides the layout: ExtendedPageControls places rows by their index, so a new
// behaviour row belongs among the first ones and kBehaviourChecks must grow with it.
constexpr CExtendedCheck kExtendedChecks[] = {
    {1311, "既読個所を自動的にスキップする", &CGameConfigValues::isAutoSkip, nullptr},
    {1292, "未読箇所もスキップ可能にする", &CGameConfigValues::isFullSkip, nullptr},
    {1317, "オート状態を維持する", &CGameConfigValues::isSaveAuto, nullptr},
    {1312, "決定操作でショートスキップを\n可能にする", &CGameConfigValues::isValidShortSkip,
     nullptr},
    {1314, "マウスカーソルを隠す", nullptr, &CSystemConfigValues::isHideCursor},
    {1313, "一定時間操作しなかったら\nボタンを消去する", &CGameConfigValues::isHideControl,
     nullptr},
    {1131, "データをセーブする", &CGameConfigValues::isCautionSave, nullptr},
    {1133, "データをロードする", &CGameConfigValues::isCautionLoad, nullptr},
    {1132, "データを上書きする", &CGameConfigValues::isCautionOverwrite, nullptr},
    {1134, "データを削除する", &CGameConfigValues::isCautionDelete, nullptr},
    {1128, "ゲームを終了する", &CGameConfigValues::isCautionEndGame, nullptr},
    {1130, "タイトルへ戻る", &CGameConfigValues::isCautionGoTitle, nullptr},
    {1129, "ギャラリーへ戻る", &CGameConfigValues::isCautionGoGallery, nullptr},
    {1099, "データをクイックロードする", &CGameConfigValues::isCautionQuickLoad, nullptr},
    {1105, "前の選択肢に戻る", &CGameConfigValues::isCautionReturn, nullptr},
    {1135, "シーンを閲覧する", &CGameConfigValues::isCautionPlayScene, nullptr},
    {1106, "シーンの冒頭に戻る", &CGameConfigValues::isCautionRestart, nullptr},
    {1107, "前のシーンに戻る", &CGameConfigValues::isCautionBefore, nullptr},
};
// The first six stand in the left column (behaviour), the questions in two columns on the right.
constexpr int kBehaviourChecks = 6;

// Answers a reference into the dialog's working values, so one function serves both for showing a
// flag and for changing it.
bool& FlagOf(CGameSettingsDialog& dialog, const CExtendedCheck& check) {
  return check.gameFlag != nullptr ? dialog.GetGameValues().*check.gameFlag
                                   : dialog.GetValues().*check.systemFlag;
}

std::vector<DialogControl> ExtendedPageControls() {
  std::vector<DialogControl> controls = {
      Control(0, ControlKind::Label, "基本フレームレート", 24, 20, 170, 22),
      Control(kFrameRateBar, ControlKind::TrackBar, "", 196, 16, 140, 30),
      Control(kFrameRateText, ControlKind::Label, "", 344, 20, 70, 22),
      Control(0, ControlKind::GroupBox, "確認メッセージを表示する", 338, 56, 422, 266),
  };
  int index = 0;
  // Advances by each box's own height plus a gap of 12, because the heights differ: the six boxes
  // start at 64, 100, 136, 172, 228 and 264.
  int behaviourY = 64;
  for (const CExtendedCheck& check : kExtendedChecks) {
    if (index < kBehaviourChecks) {
      // A text too long for the column beside the questions stands on two lines.
      const int height = std::strchr(check.text, '\n') != nullptr ? 44 : 24;
      controls.push_back(
          Control(check.id, ControlKind::CheckBox, check.text, 16, behaviourY, 316, height));
      behaviourY += height + 12;
    } else {
      // The right column is the wider: "データをクイックロードする" stands in it.
      const int question = index - kBehaviourChecks;
      // Questions fill the two columns row by row, even ones left and odd ones right. Question 7
      // goes right in row 3, at y = 84 + 3 * 38 = 198. Twelve questions make six rows, the last
      // ending at 298, inside the group box that ends at 322.
      const bool right = question % 2 == 1;
      controls.push_back(Control(check.id, ControlKind::CheckBox, check.text, right ? 520 : 344,
                                 84 + (question / 2) * 38, right ? 236 : 172, 24));
    }
    ++index;
  }
  return controls;
}

void InitExtendedPage(CSettingsDialog& dialog, int page) {
  // The range of 1 to 4 is in steps of kFramesPerStep, and the key step, page step and ticks are
  // all a single position.
  SetupTrackBar(dialog.GetDialog(), page, kFrameRateBar, 1, 4, 1, 1, 1);
}

void ShowExtendedPage(CSettingsDialog& dialog, int page) {
  auto& game = static_cast<CGameSettingsDialog&>(dialog);
  platform::CDialog& controls = dialog.GetDialog();
  const int fps = dialog.GetValues().baseFPS;
  // A rate between two steps is shown at the lower one: 50 stands at 3, the place of 45, while the
  // text still reads 50. A rate of 75 would be position 5 and is held at 4.
  ShowBarPosition(controls, page, kFrameRateBar, fps / kFramesPerStep);
  SetDlgItemTextFormat(controls, page, kFrameRateText, "%dFPS", fps);
  for (const CExtendedCheck& check : kExtendedChecks)
    SetDlgItemCheck(controls, page, check.id, FlagOf(game, check));
}

bool OnExtendedPageMessage(CSettingsDialog& dialog, int page, uint32_t message, uintptr_t wParam,
                           intptr_t) {
  auto& game = static_cast<CGameSettingsDialog&>(dialog);
  // The page has a single track bar, so the message needs no check of which bar sent it.
  if (message == platform::WM_HSCROLL) {
    dialog.GetValues().baseFPS =
        GetTrackBarPos(dialog.GetDialog(), page, kFrameRateBar) * kFramesPerStep;
    return true;
  }
  if (message != platform::WM_COMMAND) return false;
  const int id = platform::LoWord(wParam);
  // A linear search for the box that sent the command; an id that is not in the table falls
  // through to false.
  for (const CExtendedCheck& check : kExtendedChecks) {
    if (check.id != id) continue;
    bool& flag = FlagOf(game, check);
    // The stored flag is flipped without asking the box for its state. The two agree because
    // ShowExtendedPage sets every box from its flag, so each click must arrive here exactly once.
    flag = !flag;
    return true;
  }
  return false;
}

// ---- The operation page (251) ----

// A combo box of the page and the input (key map index) it sets.
struct CKeyCombo {
  int id;
  // Used directly as the index into CKeyMap::codes, both when showing and when reading.
  int input;
  const char* label;
};
// The order fills the page's columns from top to bottom, ten rows each. The function keys count on
// from kKeyMapF1, so their twelve indices must stay consecutive. The ids 1105 to 1107 also occur
// in kExtendedChecks, and the calls on controls therefore name the page along with the id.
constexpr CKeyCombo kKeyCombos[] = {
    {1113, kKeyMapLeftButton, "左ボタン"},
    {1112, kKeyMapMiddleButton, "中ボタン"},
    {1111, kKeyMapRightButton, "右ボタン"},
    {1115, kKeyMapWheelToward, "ホイール手前"},
    {1274, kKeyMapWheelAway, "ホイール奥"},
    {1114, kKeyMapSpace, "Space"},
    {1100, kKeyMapCtrl, "Ctrl"},
    {1101, kKeyMapShift, "Shift"},
    {1106, kKeyMapPageUp, "PageUp"},
    {1107, kKeyMapPageDown, "PageDown"},
    {1108, kKeyMapHome, "Home"},
    {1109, kKeyMapEnd, "End"},
    {1104, kKeyMapInsert, "Insert"},
    {1102, kKeyMapDelete, "Delete"},
    {1103, kKeyMapBackSpace, "BackSpace"},
    {1105, kKeyMapEscape, "Esc"},
    {1110, kKeyMapApplications, "Apps"},
    {1083, kKeyMapF1, "F1"},
    {1084, kKeyMapF1 + 1, "F2"},
    {1085, kKeyMapF1 + 2, "F3"},
    {1086, kKeyMapF1 + 3, "F4"},
    {1087, kKeyMapF1 + 4, "F5"},
    {1088, kKeyMapF1 + 5, "F6"},
    {1089, kKeyMapF1 + 6, "F7"},
    {1090, kKeyMapF1 + 7, "F8"},
    {1091, kKeyMapF1 + 8, "F9"},
    {1092, kKeyMapF1 + 9, "F10"},
    {1093, kKeyMapF1 + 10, "F11"},
    {1094, kKeyMapF1 + 11, "F12"},
};

// The actions a combo box lists, in this order (label, action code).
struct CActionItem {
  const char* label;
  // Stored as the item's data and written to the key map when the item is chosen, so the list may
  // be reordered without changing what a saved code means.
  int action;
};
// FillActionCombo keeps the converted labels in a second list with the same indices and offers
// every row here, apart from the decide action for two of the mouse buttons.
constexpr CActionItem kActionItems[] = {
    {"なし", kActionNone},
    {"決定", kActionDecide},
    {"キャンセル", kActionCancel},
    {"オート", kActionAuto},
    {"オート(×32)", kActionAutoFastest},
    {"オート(減速)", kActionAutoSlow},
    {"スキップ", kActionSkip},
    {"ショートスキップ", kActionShortSkip},
    {"クイックセーブ", kActionQuickSave},
    {"クイックロード", kActionQuickLoad},
    {"メインメニュー", kActionMainMenu},
    {"クイックメニュー", kActionQuickMenu},
    {"バルーン消去", kActionHideBalloon},
    {"フレーム消去", kActionHideFrame},
    {"セーブ", kActionSaveScreen},
    {"ロード", kActionLoadScreen},
    {"バックログ", kActionHistory},
    {"シーンの頭に戻る", kActionRestartScene},
    {"前のシーンに戻る", kActionPreviousScene},
    {"前の選択肢に戻る", kActionReturnToChoice},
    {"タイトルに戻る", kActionBackToTitle},
    {"ゲーム終了", kActionEndGame},
};

// Three columns of combo boxes, each with its input's name in front: the names take the width of
// the column's longest ("ホイール手前", "BackSpace", "F12"), the lists the width of the longest
// action ("クイックメニュー", "シーンの頭に戻る") with the list's arrow.
constexpr int kKeyRows = 10;
struct CKeyColumn {
  int x;
  int labelWidth;
};
constexpr CKeyColumn kKeyColumns[] = {{8, 100}, {284, 80}, {540, 32}};
// One width for all three columns. The first ends at 8 + 100 + 166 = 274, before the second at
// 284; the second ends at 530, before the third at 540; the third ends at 738.
constexpr int kKeyComboWidth = 166;
std::vector<DialogControl> KeyPageControls() {
  std::vector<DialogControl> controls;
  int index = 0;
  for (const CKeyCombo& combo : kKeyCombos) {
    // The quotient is the column and the remainder the row. The last of the 29 combo boxes, index
    // 28, lands in column 2, row 8, at y = 260. Three columns hold 30 boxes, so a 31st would index
    // past kKeyColumns.
    const CKeyColumn& column = kKeyColumns[index / kKeyRows];
    const int y = 12 + (index % kKeyRows) * 31;
    controls.push_back(
        Control(0, ControlKind::Label, combo.label, column.x, y + 4, column.labelWidth, 22));
    controls.push_back(Control(combo.id, ControlKind::ComboBox, "", column.x + column.labelWidth, y,
                               kKeyComboWidth, 28));
    ++index;
  }
  return controls;
}

// Fills a combo box with the actions; the decide action is left out for the right and middle
// buttons (the button that decides is the left one).
void FillActionCombo(CSettingsDialog& dialog, int page, const CKeyCombo& combo) {
  // The labels in Shift-JIS, converted once: 29 lists of them are filled at every opening.
  static const std::vector<std::string> labels = [] {
    std::vector<std::string> converted;
    // Every action is converted, including the one some boxes leave out, so labels[i] always
    // belongs to kActionItems[i].
    for (const CActionItem& item : kActionItems) converted.push_back(ShiftJisFromUtf8(item.label));
    return converted;
  }();
  const bool decides = combo.input != kKeyMapRightButton && combo.input != kKeyMapMiddleButton;
  for (size_t i = 0; i < std::size(kActionItems); ++i) {
    // Skipping an item moves the later ones up in that list, so the same action can stand at
    // different positions in two boxes. Only the item data identifies it.
    if (kActionItems[i].action == kActionDecide && !decides) continue;
    AddComboItem(dialog.GetDialog(), page, combo.id, labels[i], kActionItems[i].action);
  }
}

void InitKeyPage(CSettingsDialog& dialog, int page) {
  for (const CKeyCombo& combo : kKeyCombos) FillActionCombo(dialog, page, combo);
}

// Each box is set by matching its stored action code against the item data, not by a list
// position.
void ShowKeyPage(CSettingsDialog& dialog, int page) {
  const CKeyMap& keys = static_cast<CGameSettingsDialog&>(dialog).GetKeyMap();
  for (const CKeyCombo& combo : kKeyCombos)
    SelectComboItemByData(dialog.GetDialog(), page, combo.id, keys.codes[combo.input]);
}

void ReadKeyPage(CSettingsDialog& dialog, int page) {
  CKeyMap& keys = static_cast<CGameSettingsDialog&>(dialog).GetKeyMap();
  for (const CKeyCombo& combo : kKeyCombos) {
    // Starts from the stored code, so a box from which nothing is read keeps its action. This
    // matters for a right or middle button mapped to the decide action, which has no item in its
    // list.
    intptr_t code = keys.codes[combo.input];
    GetComboSelectedData(dialog.GetDialog(), page, combo.id, code);
    // Item data is an intptr_t, while the key map holds 32-bit codes.
    keys.codes[combo.input] = static_cast<int32_t>(code);
  }
}

// A choice changes nothing until the dialog is accepted.
bool OnKeyPageMessage(CSettingsDialog&, int, uint32_t, uintptr_t, intptr_t) { return false; }

// Bundles a page's functions under the names the base dialog uses: show becomes refresh, read
// becomes apply and message becomes command. The control list is taken by value and moved on, so
// the caller's temporary is not copied.
CSettingsPage Page(uint32_t id, const char* title, std::vector<DialogControl> controls,
                   void (*init)(CSettingsDialog&, int), void (*show)(CSettingsDialog&, int),
                   void (*read)(CSettingsDialog&, int),
                   bool (*message)(CSettingsDialog&, int, uint32_t, uintptr_t, intptr_t)) {
  CSettingsPage page;
  page.templateId = id;
  // The titles are written in UTF-8 here and must be Shift-JIS in the page.
  page.title = ShiftJisFromUtf8(title);
  page.controls = std::move(controls);
  page.init = init;
  page.refresh = show;
  page.apply = read;
  page.command = message;
  return page;
}

}  // namespace

int CGameSettingsDialog::Run(platform::WindowHandle owner, const CSystemConfig& config,
                             const CGameConfig& game, const CKeyMap& keys) {
  // Both copies must be complete before the base class runs the dialog, because the page functions
  // read them through GetGameValues and GetKeyMap. The caller's objects are const and stay as they
  // are, so edited values have to be fetched from this dialog afterwards.
  game.CopyTo(m_gameValues);
  m_keyMap = keys;
  return CSettingsDialog::Run(owner, config);
}

void CGameSettingsDialog::AddPages() {
  AddPage(Page(kBasicPage, "基本設定", BasicPageControls(), InitBasicPage, ShowBasicPage,
               ReadBasicPage, OnBasicPageMessage));
  // This page has no read function: its handler writes each change into the working values as it
  // happens, so nothing is left to collect.
  AddPage(Page(kExtendedPage, "拡張設定", ExtendedPageControls(), InitExtendedPage,
               ShowExtendedPage, nullptr, OnExtendedPageMessage));
  // The opposite of the extended page: its handler takes no message, so the choices reach the key
  // map through ReadKeyPage alone.
  AddPage(Page(kKeyPage, "操作設定", KeyPageControls(), InitKeyPage, ShowKeyPage, ReadKeyPage,
               OnKeyPageMessage));
  // The game's dialog names the engine's page in full.
  CSettingsPage system = MakeSystemSettingsPage();
  system.title = ShiftJisFromUtf8("システム設定");
  AddPage(std::move(system));
}

// Resets only what this class adds, the game values and the key map. The system values are not
// touched here, and neither are the controls, which show the defaults once the pages' show
// functions run again.
void CGameSettingsDialog::ResetExtraDefaults() {
  m_gameValues = CGameConfigValues();
  m_keyMap.SetDefaults();
}

// A reference into the run's state rather than a member, so the base class can read and write the
// page index and the choice outlives this dialog object.
int& CGameSettingsDialog::SelectedPageIndex() { return GameRunState().settingsPage; }
