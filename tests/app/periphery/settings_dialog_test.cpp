// The settings dialog's page model driven as a player would: the system page's check boxes and
// size edits, the defaults button, the remembered tab, the dialog's results, the menu command
// that applies it, and the text viewer's failure box.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings_dialog.h"
#include "app/system_config.h"
#include "app/window_menu.h"
#include "foundation/text_encoding.h"
#include "platform/headless/headless_platform.h"
#include "platform/message_queue.h"
#include "platform/window_messages.h"
#include "tests/app/periphery/periphery_fixture.h"

namespace {

using platform::headless::CDialogRun;

constexpr int kSystemPage = 0;
constexpr int kEditWidth = 1289;
constexpr int kScrollWidth = 1290;
constexpr int kEditHeight = 1226;
constexpr int kScrollHeight = 1224;
constexpr int kCheckLock = 1016;
constexpr int kCheckSoundOff = 1015;
constexpr int kCheckDiagnosis = 1013;

// The system page and a second, empty page, so that a tab can be chosen.
class CTwoPageDialog : public CSettingsDialog {
 protected:
  void AddPages() override {
    AddPage(MakeSystemSettingsPage());
    CSettingsPage other;
    other.title = "other";
    AddPage(other);
  }
  void ResetExtraDefaults() override {}
};

// Runs the system-page dialog on the configuration with the script as the player.
template <typename Dialog = CSystemSettingsDialog>
int RunDialog(Dialog& dialog, platform::headless::CDialogDriver::DialogScript script) {
  platform::headless::InstallHeadless().dialogs.QueueDialog(std::move(script));
  return dialog.Run(nullptr, SystemConfig());
}

std::string Text(CDialogRun& run, int id) { return run.Find(id, kSystemPage)->text; }

}  // namespace

// Edits take four digits at most; leading zeros are read past, an empty or cleared edit keeps
// the value (and shows it again), and the arrows stay within 0..9999.
TEST(SettingsDialogTest, SizeEditsAndArrows) {
  SystemConfig().ResetToDefaults();
  CSystemSettingsDialog dialog;
  const int result = RunDialog(dialog, [](CDialogRun& run) {
    ASSERT_TRUE(run.Press(kCheckLock, kSystemPage));  // the size lock is on by default
    EXPECT_EQ(Text(run, kEditWidth), "800");
    run.Type(kEditWidth, "12345", kSystemPage);
    EXPECT_EQ(Text(run, kEditWidth), "1234");
    run.Type(kEditWidth, "0800", kSystemPage);
    EXPECT_EQ(Text(run, kEditWidth), "800");
    run.Type(kEditWidth, "", kSystemPage);
    EXPECT_EQ(Text(run, kEditWidth), "800");
    run.Type(kEditHeight, "9999", kSystemPage);
    run.Scroll(kScrollHeight, platform::SB_LINEDOWN, kSystemPage);
    EXPECT_EQ(Text(run, kEditHeight), "9999");
    run.Type(kEditWidth, "0", kSystemPage);
    run.Scroll(kScrollWidth, platform::SB_LINEUP, kSystemPage);
    EXPECT_EQ(Text(run, kEditWidth), "0");
    run.Scroll(kScrollWidth, platform::SB_LINEDOWN, kSystemPage);
    run.Scroll(kScrollWidth, platform::SB_LINEDOWN, kSystemPage);
    EXPECT_EQ(Text(run, kEditWidth), "2");
    run.Press(platform::IDOK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(dialog.GetValues().width, 2);
  EXPECT_EQ(dialog.GetValues().height, 9999);
  EXPECT_FALSE(dialog.GetValues().isLockWindowSize);
}

// Checking the size lock disables the size controls at once; the sound box is checked when the
// sound is off.
TEST(SettingsDialogTest, CheckBoxesFollowTheirValues) {
  SystemConfig().ResetToDefaults();
  CSystemSettingsDialog dialog;
  RunDialog(dialog, [](CDialogRun& run) {
    for (int id : {kEditWidth, kScrollWidth, kEditHeight, kScrollHeight})
      EXPECT_FALSE(run.Find(id, 0)->enabled) << id;
    EXPECT_FALSE(run.Type(kEditWidth, "640", kSystemPage));
    run.Press(kCheckLock, kSystemPage);
    for (int id : {kEditWidth, kScrollWidth, kEditHeight, kScrollHeight})
      EXPECT_TRUE(run.Find(id, 0)->enabled) << id;
    run.Press(kCheckLock, kSystemPage);
    EXPECT_FALSE(run.Find(kEditWidth, kSystemPage)->enabled);
    EXPECT_FALSE(run.Find(kCheckSoundOff, kSystemPage)->checked);
    run.Press(kCheckSoundOff, kSystemPage);
    run.Press(kCheckDiagnosis, kSystemPage);
    run.Press(platform::IDOK);
  });
  EXPECT_FALSE(dialog.GetValues().isUseSound);
  EXPECT_FALSE(dialog.GetValues().isDiagnosis);
  EXPECT_TRUE(dialog.GetValues().isLockWindowSize);
}

// 初期設定に戻す resets every value but the screen mode; キャンセル answers 2 and the
// configuration stays as it was, as it does on 適用 (the caller applies the working copy).
TEST(SettingsDialogTest, DefaultsCancelAndApply) {
  SystemConfig().ResetToDefaults();
  CSystemConfigValues changed;
  SystemConfig().GetValues(changed);
  changed.screenMode = kScreenFull32;
  changed.width = 1024;
  changed.seVolume = 30;
  changed.isDiagnosis = false;
  SystemConfig().Assign(changed);
  CSystemSettingsDialog dialog;
  EXPECT_EQ(RunDialog(dialog,
                      [](CDialogRun& run) {
                        EXPECT_FALSE(run.Find(kCheckDiagnosis, kSystemPage)->checked);
                        run.Press(CSettingsDialog::kButtonDefaults);
                        EXPECT_TRUE(run.Find(kCheckDiagnosis, kSystemPage)->checked);
                        EXPECT_EQ(Text(run, kEditWidth), "800");
                        run.Press(platform::IDOK);
                      }),
            1);
  const CSystemConfigValues& values = dialog.GetValues();
  EXPECT_EQ(values.screenMode, kScreenFull32);
  EXPECT_EQ(values.width, 800);
  EXPECT_EQ(values.seVolume, 100);
  EXPECT_TRUE(values.isDiagnosis);
  EXPECT_EQ(SystemConfig().GetWidth(), 1024);

  EXPECT_EQ(RunDialog(dialog,
                      [](CDialogRun& run) {
                        run.Press(kCheckDiagnosis, kSystemPage);
                        run.Press(platform::IDCANCEL);
                      }),
            2);
  EXPECT_FALSE(SystemConfig().IsDiagnosis());
  EXPECT_EQ(SystemConfig().GetSEVolume(), 30);
}

// The tab chosen last is shown at the next opening.
TEST(SettingsDialogTest, RemembersTheTab) {
  SystemConfig().ResetToDefaults();
  CTwoPageDialog dialog;
  RunDialog(dialog, [](CDialogRun& run) {
    EXPECT_EQ(run.Dialog().selectedPage, 0);
    EXPECT_TRUE(run.SelectPage(1));
    EXPECT_FALSE(run.Dialog().pages[0].visible);
  });
  RunDialog(dialog, [](CDialogRun& run) {
    EXPECT_EQ(run.Dialog().selectedPage, 1);
    EXPECT_TRUE(run.Dialog().pages[1].visible);
    run.SelectPage(0);
  });
}

// A dialog that cannot be shown answers -1 after one box.
TEST(SettingsDialogTest, FailureBox) {
  auto& headless = platform::headless::InstallHeadless();
  headless.dialogs.RefuseNextDialog();
  CSystemSettingsDialog dialog;
  EXPECT_EQ(dialog.Run(nullptr, SystemConfig()), -1);
  headless.dialogs.RefuseNextDialog();
  CTextViewerDialog viewer;
  EXPECT_EQ(viewer.Run(nullptr, "ReadMe", CFilePath("ReadMe.txt")), -1);
  const std::vector<platform::MessageBoxRequest> boxes = headless.messageBoxes.Shown();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, ShiftJisFromUtf8("設定ダイアログの生成に失敗しました"));
  EXPECT_EQ(boxes[0].caption, ShiftJisFromUtf8("エラー"));
}

// Menu 詳細設定 applies an accepted dialog: the configuration takes the values (announcing
// them), the window its size, and "UserData/Config.ini" is written.
TEST(SettingsDialogTest, MenuCommandAppliesTheDialog) {
  periphery_test::CProgramFolder folder;
  folder.Write("UserData/keep", "");
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  SystemConfig().ResetToDefaults();
  periphery_test::CCountingShell shell;
  shell.body = [&](shell_test::CTestApp& app) {
    periphery_test::CCountingApplication application;
    application.SetupScreen();
    headless.dialogs.QueueDialog([](CDialogRun& run) {
      run.Press(kCheckLock, kSystemPage);
      run.Type(kEditWidth, "640", kSystemPage);
      run.Type(kEditHeight, "480", kSystemPage);
      run.Press(platform::IDOK);
    });
    EXPECT_EQ(platform::SendMessage(app.GetMainWindow().GetHandle(), platform::WM_COMMAND,
                                    kMenuSettings, 0),
              1);
    int width = 0;
    int height = 0;
    app.GetMainWindow().GetClientSize(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
  };
  shell.Run();
  EXPECT_EQ(SystemConfig().GetWidth(), 640);
  EXPECT_FALSE(SystemConfig().IsLockWindowSize());
  CSystemConfig saved;
  ASSERT_EQ(saved.Load(CFilePath("UserData\\Config.ini")), 0);
  EXPECT_EQ(saved.GetHeight(), 480);
}

// The combo and track-bar helpers the game's pages use: selection by number (kept when the
// selected item has it already), ticks strictly inside the range plus both ends, and the
// player's choices reaching the page as WM_COMMAND and WM_HSCROLL.
TEST(SettingsDialogTest, ComboAndTrackBarHelpers) {
  platform::CDialog model;
  model.pages.resize(1);
  platform::DialogControl combo;
  combo.id = 10;
  combo.kind = platform::ControlKind::ComboBox;
  platform::DialogControl track;
  track.id = 11;
  track.kind = platform::ControlKind::TrackBar;
  model.pages[0].controls = {combo, track};

  AddComboItem(model, 0, 10, "a", 5);
  AddComboItem(model, 0, 10, "b", 7);
  AddComboItem(model, 0, 10, "c", 7);
  intptr_t data = -1;
  GetComboSelectedData(model, 0, 10, data);
  EXPECT_EQ(data, -1);
  SelectComboItemByData(model, 0, 10, 7);
  EXPECT_EQ(model.Find(0, 10)->selected, 1);
  model.Find(0, 10)->selected = 2;
  SelectComboItemByData(model, 0, 10, 7);
  EXPECT_EQ(model.Find(0, 10)->selected, 2);
  GetComboSelectedData(model, 0, 10, data);
  EXPECT_EQ(data, 7);

  SetupTrackBar(model, 0, 11, 0, 100, 1, 10, 25);
  EXPECT_EQ(model.Find(0, 11)->ticks, (std::vector<int>{25, 50, 75, 0, 100}));
  SetTrackBarPos(model, 0, 11, 40);
  EXPECT_EQ(GetTrackBarPos(model, 0, 11), 40);

  struct CLog : platform::IDialogHandler {
    std::vector<std::string> seen;
    void OnCommand(int, int control, int notification) override {
      seen.push_back("command " + std::to_string(control) + " " + std::to_string(notification));
    }
    void OnScroll(int, int control, int code, bool horizontal) override {
      seen.push_back("scroll " + std::to_string(control) + " " + std::to_string(code) +
                     (horizontal ? " h" : " v"));
    }
    void OnSelectPage(int) override {}
    bool IsEnded() const override { return false; }
  } log;
  EXPECT_TRUE(model.Choose(log, 0, 10, 0));
  EXPECT_FALSE(model.Choose(log, 0, 10, 0));
  EXPECT_TRUE(model.Slide(log, 0, 11, 250));
  EXPECT_EQ(GetTrackBarPos(model, 0, 11), 100);
  EXPECT_EQ(log.seen, (std::vector<std::string>{"command 10 1", "scroll 11 4 h"}));
}
