// The game configuration "UserData/VLConfig.ini": its default file byte for byte, the load and
// setter ranges, the announcements of changes, and saves that fail.

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/error_dialogs.h"
#include "foundation/file_path.h"
#include "game/data/game_config.h"
#include "platform/headless/headless_platform.h"
#include "tests/game/support/player_files.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temporary_folder.h"

namespace fs = std::filesystem;
using game_test::CMainWindowRecorder;
using game_test::ReadWhole;
using game_test::WriteWhole;

namespace {

// The default configuration as the file holds it: CR LF line ends, the "=" lined up by tabs.
constexpr const char kDefaultFile[] =
    "// Game Config\r\n"
    "GameSpeed\t\t= 1.00\r\n"
    "AutoWait\t\t= 0\r\n"
    "ActionWait\t\t= 1.00\r\n"
    "IsAutoSkip\t\t= false\r\n"
    "IsFullSkip\t\t= false\r\n"
    "IsSaveAuto\t\t= false\r\n"
    "IsValidShortSkip\t= false\r\n"
    "IsHideControl\t\t= false\r\n"
    "\r\n"
    "// Caution\r\n"
    "IsCautionSave\t\t= true\r\n"
    "IsCautionLoad\t\t= true\r\n"
    "IsCautionOverwrite\t= true\r\n"
    "IsCautionDelete\t\t= true\r\n"
    "IsCautionEndGame\t= true\r\n"
    "IsCautionGoTitle\t= true\r\n"
    "IsCautionGoGallery\t= true\r\n"
    "IsCautionQuickLoad\t= true\r\n"
    "IsCautionReturn\t\t= true\r\n"
    "IsCautionPlayScene\t= true\r\n"
    "IsCautionRestart\t= true\r\n"
    "IsCautionBefore\t\t= true\r\n"
    "\r\n";

class GameConfigTest : public ::testing::Test {
 protected:
  GameConfigTest() {
    SetBaseDirectory(folder.Path().string() + "/");
    fs::create_directories(folder.Path() / "UserData");
  }
  fs::path File() const { return folder.Path() / "UserData" / "VLConfig.ini"; }

  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  test_support::CTemporaryFolder folder{"velmora-config"};
  const CFilePath path{kGameConfigFile};
};

}  // namespace

// The defaults save as the 503 bytes of the listing and read back equal; a changed record
// reads back to the same values (floats to two decimals).
TEST_F(GameConfigTest, SavesTheListingAndReadsItBack) {
  CGameConfig config;
  ASSERT_EQ(config.Save(path), 0);
  EXPECT_EQ(ReadWhole(File()), std::string(kDefaultFile));
  EXPECT_EQ(ReadWhole(File()).size(), 503u);
  CGameConfig loaded;
  loaded.SetAutoWait(5);
  ASSERT_EQ(loaded.Load(path), 0);
  CGameConfigValues a;
  CGameConfigValues b;
  config.CopyTo(a);
  loaded.CopyTo(b);
  EXPECT_EQ(a, b);

  CGameConfigValues changed;
  changed.gameSpeed = 2.5f;
  changed.autoWait = 1500;
  changed.actionWait = 0.25f;
  changed.isFullSkip = true;
  changed.isHideControl = true;
  changed.isCautionDelete = false;
  changed.isCautionBefore = false;
  config.Assign(changed);
  ASSERT_EQ(config.Save(path), 0);
  ASSERT_EQ(loaded.Load(path), 0);
  loaded.CopyTo(b);
  EXPECT_EQ(b, changed);
}

// What a file's values load as: the wider load ranges, only the exact word "true", comments and
// unknown keys skipped, a line without "=" ending the reading.
TEST_F(GameConfigTest, LoadClampsAndReadsTheFileCases) {
  const struct {
    const char* text;
    float gameSpeed;
    int autoWait;
    float actionWait;
    bool isAutoSkip;
  } kCases[] = {
      {"GameSpeed = 200\r\n", 100.0f, 0, 1.0f, false},
      {"GameSpeed = 64.5\r\n", 64.5f, 0, 1.0f, false},
      {"GameSpeed = 0.1\r\n", 0.5f, 0, 1.0f, false},
      {"AutoWait = -5\r\n", 1.0f, 0, 1.0f, false},
      {"AutoWait = 100001\r\n", 1.0f, 100000, 1.0f, false},
      {"ActionWait = 150\r\nAutoWait = 70000\r\n", 1.0f, 70000, 100.0f, false},
      {"IsAutoSkip = True\r\n", 1.0f, 0, 1.0f, false},
      {"IsAutoSkip = yes\r\n", 1.0f, 0, 1.0f, false},
      {"IsAutoSkip = true\r\n", 1.0f, 0, 1.0f, true},
      {"// Game Config\r\n", 1.0f, 0, 1.0f, false},
      {"Volume = 3 4 5\r\nAutoWait = 7\r\n", 1.0f, 7, 1.0f, false},
      {"gamespeed = 3\r\n", 1.0f, 0, 1.0f, false},
      {"AutoWait = 7\r\nGameSpeed 3\r\nIsAutoSkip = true\r\n", 1.0f, 7, 1.0f, false},
  };
  for (const auto& test : kCases) {
    WriteWhole(File(), test.text);
    CGameConfig config;
    config.SetActionWait(3.0f);
    EXPECT_EQ(config.Load(path), 0) << test.text;
    EXPECT_EQ(config.GetGameSpeed(), test.gameSpeed) << test.text;
    EXPECT_EQ(config.GetAutoWait(), test.autoWait) << test.text;
    EXPECT_EQ(config.GetActionWait(), test.actionWait) << test.text;
    EXPECT_EQ(config.IsAutoSkip(), test.isAutoSkip) << test.text;
    EXPECT_TRUE(config.IsCautionSave()) << test.text;
  }
  // A missing file: the defaults, and 1.
  fs::remove(File());
  CGameConfig config;
  config.SetGameSpeed(3.0f);
  EXPECT_EQ(config.Load(path), 1);
  EXPECT_EQ(config.GetGameSpeed(), 1.0f);
}

// Setters clamp to their narrower ranges and announce a changed value once, as its integer part;
// Assign goes through the same rules in table order; loading announces nothing.
TEST_F(GameConfigTest, SettersClampAndAnnounceChanges) {
  using Message = CMainWindowRecorder::Message;
  constexpr uint32_t kChanged = platform::WM_CONFIG_CHANGED;
  CMainWindowRecorder window;
  CGameConfig config;
  config.SetGameSpeed(200.0f);
  EXPECT_EQ(config.GetGameSpeed(), 32.0f);
  config.SetGameSpeed(1.5f);
  config.SetGameSpeed(1.5f);
  config.SetGameSpeed(0.0f);
  config.SetAutoWait(70000);
  config.SetAutoWait(-1);
  config.SetActionWait(40.0f);
  config.SetIsCautionSave(true);
  config.SetIsCautionRestart(false);
  EXPECT_EQ(window.Take(), (std::vector<Message>{{kChanged, 2000, 32},
                                                 {kChanged, 2000, 1},
                                                 {kChanged, 2000, 0},
                                                 {kChanged, 2001, 60000},
                                                 {kChanged, 2001, 0},
                                                 {kChanged, 2002, 32},
                                                 {kChanged, 2018, 0}}));
  EXPECT_EQ(config.GetGameSpeed(), 0.5f);
  EXPECT_FALSE(config.IsCautionRestart());

  CGameConfigValues values;
  config.CopyTo(values);
  config.Assign(values);
  EXPECT_TRUE(window.Take().empty());
  values.gameSpeed = 2.75f;
  values.isSaveAuto = true;
  values.isValidShortSkip = true;
  values.isCautionBefore = false;
  config.Assign(values);
  EXPECT_EQ(
      window.Take(),
      (std::vector<Message>{
          {kChanged, 2000, 2}, {kChanged, 2005, 1}, {kChanged, 2006, 1}, {kChanged, 2019, 0}}));

  WriteWhole(File(), "GameSpeed = 7\r\nIsAutoSkip = true\r\n");
  ASSERT_EQ(config.Load(path), 0);
  EXPECT_TRUE(window.Take().empty());
}

// A write that fails part-way, and a folder where the file should be, each keep what was there,
// show one save-error box and answer 1.
TEST_F(GameConfigTest, FailedSaveKeepsTheFileAndReports) {
  CGameConfig config;
  ASSERT_EQ(config.Save(path), 0);
  const std::string before = ReadWhole(File());
  config.SetGameSpeed(4.0f);
  headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
  {
    const test_support::CFileSizeLimit limit(100);
    EXPECT_EQ(config.Save(path), 1);
  }
  EXPECT_EQ(ReadWhole(File()), before);
  ASSERT_EQ(headless.messageBoxes.Shown().size(), 1u);
  EXPECT_NE(headless.messageBoxes.Shown()[0].text.find("50009-256"), std::string::npos);
  EXPECT_EQ(
      std::distance(fs::directory_iterator(folder.Path() / "UserData"), fs::directory_iterator()),
      1);

  fs::remove(File());
  fs::create_directories(File());
  headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
  EXPECT_EQ(config.Save(path), 1);
  EXPECT_TRUE(fs::is_directory(File()));
  EXPECT_EQ(headless.messageBoxes.Shown().size(), 2u);
}
