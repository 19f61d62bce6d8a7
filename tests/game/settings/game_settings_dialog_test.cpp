// The game's settings dialog: its pages and lists, the values its track bars, texts and check
// boxes show and write, restoring the defaults, the page it reopens on; and the game
// application's settings command, which applies and writes the three copies only when the
// player accepts.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/system_config.h"
#include "foundation/text_encoding.h"
#include "game/data/game_config.h"
#include "game/data/key_map.h"
#include "game/game_application.h"
#include "game/game_layer.h"
#include "game/settings/game_settings_dialog.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/rename_counter.h"
#include "tests/support/script_packs.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBasic = 0;
constexpr int kExtended = 1;
constexpr int kKeys = 2;

std::vector<intptr_t> ItemData(const platform::DialogControl& combo) {
  std::vector<intptr_t> data;
  for (const platform::ComboItem& item : combo.items) data.push_back(item.data);
  return data;
}

class GameSettingsDialogTest : public ::testing::Test {
 protected:
  GameSettingsDialogTest() { ResetGameRunState(); }
  ~GameSettingsDialogTest() override { ResetGameRunState(); }

  // Runs the dialog on the three with the script as the player.
  int Run(std::function<void(platform::headless::CDialogRun&)> script) {
    headless.dialogs.QueueDialog(std::move(script));
    return dialog.Run(nullptr, config, game, keys);
  }

  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  CSystemConfig config;
  CGameConfig game;
  CKeyMap keys;
  CGameSettingsDialog dialog;
};

}  // namespace

// Three game pages in front of the system page; without a full-screen mode the screen modes are
// the window alone; every input's list holds the actions in their order, "決定" left out for the
// right and middle buttons, where a code not in the list selects nothing.
TEST_F(GameSettingsDialogTest, PagesAndTheirLists) {
  keys.codes[kKeyMapRightButton] = kActionDecide;
  Run([](platform::headless::CDialogRun& run) {
    const platform::CDialog& shown = run.Dialog();
    ASSERT_EQ(shown.pages.size(), 4u);
    EXPECT_EQ(Utf8FromShiftJis(shown.pages[0].title), "基本設定");
    EXPECT_EQ(Utf8FromShiftJis(shown.pages[1].title), "拡張設定");
    EXPECT_EQ(Utf8FromShiftJis(shown.pages[2].title), "操作設定");
    EXPECT_EQ(Utf8FromShiftJis(shown.pages[3].title), "システム設定");
    EXPECT_EQ(shown.selectedPage, 0);

    const platform::DialogControl* modes = run.Find(1291, kBasic);
    ASSERT_NE(modes, nullptr);
    ASSERT_EQ(modes->items.size(), 1u);
    EXPECT_EQ(Utf8FromShiftJis(modes->items[0].text), "ウィンドウ");
    EXPECT_EQ(modes->selected, 0);

    const std::vector<intptr_t> all = {1,  2, 3, 5,  23, 19, 6,  20, 11, 12, 13,
                                       14, 7, 8, 17, 18, 9,  21, 22, 15, 16, 10};
    std::vector<intptr_t> withoutDecide = all;
    withoutDecide.erase(withoutDecide.begin() + 1);
    const platform::DialogControl* left = run.Find(1113, kKeys);
    const platform::DialogControl* middle = run.Find(1112, kKeys);
    const platform::DialogControl* right = run.Find(1111, kKeys);
    const platform::DialogControl* f12 = run.Find(1094, kKeys);
    ASSERT_TRUE(left && middle && right && f12);
    EXPECT_EQ(ItemData(*left), all);
    EXPECT_EQ(Utf8FromShiftJis(left->items[4].text), "オート(×32)");
    EXPECT_EQ(ItemData(*middle), withoutDecide);
    EXPECT_EQ(ItemData(*right), withoutDecide);
    EXPECT_EQ(ItemData(*f12), all);
    EXPECT_EQ(right->selected, -1);
    EXPECT_EQ(left->items[left->selected].data, CKeyMap().codes[kKeyMapLeftButton]);
  });
}

// Every word of the game's pages stands whole inside its control, and no control runs into
// another (but a group box into the controls it frames): a label's or a check box's longest line,
// and each item a list may show, measured at the window's 16-pixel gothic face (16 pixels a
// full-width character, 8 a half-width one), with the check box's mark or the list's arrow.
TEST_F(GameSettingsDialogTest, WordsFitTheirControls) {
  constexpr int kCheckMark = 26;  // the box and the gap before the words
  constexpr int kListArrow = 30;  // the arrow button and the margins of the shown item
  const auto lineWidth = [](const std::string& shiftJis) {
    int widest = 0;
    int width = 0;
    for (size_t i = 0; i < shiftJis.size(); ++i) {
      const auto byte = static_cast<unsigned char>(shiftJis[i]);
      if (byte == '\n') {
        width = 0;
        continue;
      }
      const bool doubleByte = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
      width += doubleByte ? 16 : 8;
      if (doubleByte) ++i;
      widest = std::max(widest, width);
    }
    return widest;
  };
  const auto frames = [](const platform::DialogControl& frame, const platform::DialogControl& c) {
    return frame.kind == platform::ControlKind::GroupBox && c.x >= frame.x && c.y >= frame.y &&
           c.x + c.width <= frame.x + frame.width && c.y + c.height <= frame.y + frame.height;
  };
  Run([&](platform::headless::CDialogRun& run) {
    for (int page : {kBasic, kExtended, kKeys}) {
      const std::vector<platform::DialogControl>& controls = run.Dialog().pages[page].controls;
      for (const platform::DialogControl& control : controls) {
        const std::string words = Utf8FromShiftJis(control.text);
        SCOPED_TRACE(std::to_string(page) + " " + std::to_string(control.id) + " " + words);
        if (control.kind == platform::ControlKind::Label) {
          EXPECT_LE(lineWidth(control.text), control.width);
        } else if (control.kind == platform::ControlKind::CheckBox) {
          EXPECT_LE(kCheckMark + lineWidth(control.text), control.width);
        }
        for (const platform::ComboItem& item : control.items) {
          EXPECT_LE(kListArrow + lineWidth(item.text), control.width)
              << Utf8FromShiftJis(item.text);
        }
        for (const platform::DialogControl& other : controls) {
          if (&other == &control || frames(control, other) || frames(other, control)) continue;
          const bool apart =
              other.x >= control.x + control.width || control.x >= other.x + other.width ||
              other.y >= control.y + control.height || control.y >= other.y + other.height;
          EXPECT_TRUE(apart) << "runs into " << Utf8FromShiftJis(other.text) << " " << other.id;
        }
      }
    }
  });
}

// The bars show values they cannot hold at their steps (a speed of 0.5 at the minimum 1.0, an
// auto wait of 1250 ms at 12); moving any bar of the page writes what every bar shows.
TEST_F(GameSettingsDialogTest, TrackBarsShowAndWriteTheirSteps) {
  CGameConfigValues values;
  values.gameSpeed = 0.5f;
  values.autoWait = 1250;
  values.actionWait = 1.26f;
  game.Assign(values);
  EXPECT_EQ(Run([](platform::headless::CDialogRun& run) {
              EXPECT_EQ(run.Find(1309, kBasic)->position, 10);
              EXPECT_EQ(run.Find(1305, kBasic)->position, 12);
              EXPECT_EQ(run.Find(1307, kBasic)->position, 13);
              EXPECT_EQ(Utf8FromShiftJis(run.Find(1310, kBasic)->text), "0.5倍");
              EXPECT_EQ(Utf8FromShiftJis(run.Find(1306, kBasic)->text), "1.2秒");
              EXPECT_TRUE(run.Slide(1300, 40, kBasic));
              EXPECT_EQ(Utf8FromShiftJis(run.Find(1310, kBasic)->text), "1.0倍");
              EXPECT_EQ(run.Find(1303, kBasic)->text, "40%");
              run.Press(platform::IDOK);
            }),
            platform::IDOK);
  EXPECT_FLOAT_EQ(dialog.GetGameValues().gameSpeed, 1.0f);
  EXPECT_EQ(dialog.GetGameValues().autoWait, 1200);
  EXPECT_FLOAT_EQ(dialog.GetGameValues().actionWait, 1.3f);
  EXPECT_EQ(dialog.GetValues().seVolume, 40);
  // The dialog edits copies: the configurations it was given are as they were.
  EXPECT_FLOAT_EQ(game.GetGameSpeed(), 0.5f);
  EXPECT_EQ(config.GetSEVolume(), 100);
}

// The frame rate's bar steps by 15 frames; each check box inverts the flag it shows, the
// cursor's being the engine's; the key lists take effect when the dialog is accepted.
TEST_F(GameSettingsDialogTest, ExtendedAndKeyPagesEditTheirCopies) {
  EXPECT_EQ(Run([](platform::headless::CDialogRun& run) {
              run.SelectPage(kExtended);
              EXPECT_TRUE(run.Slide(1315, 3, kExtended));
              EXPECT_EQ(run.Find(1316, kExtended)->text, "45FPS");
              EXPECT_TRUE(run.Press(1311, kExtended));  // IsAutoSkip
              EXPECT_TRUE(run.Press(1314, kExtended));  // IsHideCursor
              EXPECT_TRUE(run.Press(1107, kExtended));  // IsCautionBefore
              run.SelectPage(kKeys);
              EXPECT_TRUE(run.Choose(1105, 21, kKeys));  // Esc: "ゲーム終了"
              run.Press(platform::IDOK);
            }),
            platform::IDOK);
  EXPECT_EQ(dialog.GetValues().baseFPS, 45);
  EXPECT_TRUE(dialog.GetGameValues().isAutoSkip);
  EXPECT_TRUE(dialog.GetValues().isHideCursor);
  EXPECT_FALSE(dialog.GetGameValues().isCautionBefore);
  EXPECT_EQ(dialog.GetKeyMap().codes[kKeyMapEscape], kActionEndGame);
}

// "初期設定に戻す" restores the game values, the key map and the engine values but the screen
// mode, and every page shows them.
TEST_F(GameSettingsDialogTest, RestoringDefaultsKeepsTheScreenMode) {
  CGameConfigValues values;
  values.gameSpeed = 2.0f;
  game.Assign(values);
  keys.codes[kKeyMapSpace] = kActionSkip;
  CSystemConfigValues system;
  config.GetValues(system);
  system.screenMode = 6;
  system.seVolume = 30;
  config.Assign(system);
  Run([](platform::headless::CDialogRun& run) {
    run.Press(3);
    EXPECT_EQ(run.Find(1309, kBasic)->position, 10);
    EXPECT_EQ(run.Find(1300, kBasic)->position, 100);
    run.Press(platform::IDOK);
  });
  EXPECT_EQ(dialog.GetGameValues(), CGameConfigValues());
  EXPECT_EQ(dialog.GetKeyMap(), CKeyMap());
  EXPECT_EQ(dialog.GetValues().seVolume, 100);
  EXPECT_EQ(dialog.GetValues().screenMode, 6);
}

// The dialog reopens on the page shown last, even after a cancel; a new run (a replay after its
// recording in one process) opens it on the first page again.
TEST_F(GameSettingsDialogTest, ReopensOnThePageShownLastUntilTheRunEnds) {
  EXPECT_EQ(Run([](platform::headless::CDialogRun& run) { run.SelectPage(kKeys); }),
            platform::IDCANCEL);
  CGameSettingsDialog again;
  headless.dialogs.QueueDialog(
      [](platform::headless::CDialogRun& run) { EXPECT_EQ(run.Dialog().selectedPage, kKeys); });
  again.Run(nullptr, config, game, keys);
  ResetGameRunState();
  CGameSettingsDialog nextRun;
  headless.dialogs.QueueDialog(
      [](platform::headless::CDialogRun& run) { EXPECT_EQ(run.Dialog().selectedPage, kBasic); });
  nextRun.Run(nullptr, config, game, keys);
}

namespace {

// The game's window application running the test's body instead of the game.
class CBodyShell : public CGameShell {
 public:
  std::function<void()> body;

 protected:
  void RunBody() override { body(); }
};

class GameSettingsCommandTest : public ::testing::Test {
 protected:
  GameSettingsCommandTest() {
    velmora_test::WriteScriptPack("System", {{"Data.def", ""}});
    fs::remove_all(UserData());
    fs::create_directories(UserData());
    ResetGameRunState();
  }
  static fs::path UserData() { return fs::path(velmora_test::ScriptPackFolder()) / "UserData"; }

  // Runs the settings command once inside a running game window, the dialog worked by the script;
  // the files of UserData renamed into place meanwhile.
  void RunCommand(std::function<void(platform::headless::CDialogRun&)> script) {
    CBodyShell shell;
    shell.body = [&] {
      CGameApplication application;
      headless.dialogs.QueueDialog(script);
      fs::remove(UserData() / "Config.ini");
      test_support::CRenameCounter counter(UserData());
      application.RunSettingsDialog();
      for (const char* file : {"Config.ini", "VLConfig.ini", "Key.dat"})
        renames.push_back(counter.Count(file));
    };
    ASSERT_EQ(shell.Run(), CWindowApp::kRunDone);
  }

  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  std::vector<int> renames;
};

}  // namespace

// Cancelled, the command writes nothing; accepted, it writes the three files once each, even when
// nothing changed, and the edited values are the live ones.
TEST_F(GameSettingsCommandTest, AcceptingWritesTheThreeFilesOnce) {
  RunCommand([](platform::headless::CDialogRun& run) { run.Press(platform::IDCANCEL); });
  EXPECT_EQ(renames, (std::vector<int>{0, 0, 0}));
  EXPECT_FALSE(fs::exists(UserData() / "VLConfig.ini"));

  renames.clear();
  RunCommand([](platform::headless::CDialogRun& run) { run.Press(platform::IDOK); });
  EXPECT_EQ(renames, (std::vector<int>{1, 1, 1}));

  renames.clear();
  RunCommand([](platform::headless::CDialogRun& run) {
    run.Slide(1309, 20, kBasic);
    run.Press(platform::IDOK);
  });
  EXPECT_EQ(renames, (std::vector<int>{1, 1, 1}));
  EXPECT_FLOAT_EQ(GameConfig().GetGameSpeed(), 2.0f);
  GameConfig().Assign(CGameConfigValues());
}

// A file that cannot be written shows one box, also when the player answers No (a No asks again
// at the next failure, so a failure reported twice would show two); the files after it are
// written all the same.
TEST_F(GameSettingsCommandTest, FailedWriteShowsOneBoxAndLeavesTheOthersWritten) {
  fs::create_directories(UserData() / "VLConfig.ini");
  headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
  headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
  RunCommand([](platform::headless::CDialogRun& run) { run.Press(platform::IDOK); });
  EXPECT_EQ(renames, (std::vector<int>{1, 0, 1}));
  ASSERT_EQ(headless.messageBoxes.Shown().size(), 1u);
  EXPECT_NE(Utf8FromShiftJis(headless.messageBoxes.Shown().front().text).find("VLConfig.ini"),
            std::string::npos);
}
