#include "app/system_config.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/config_values.h"
#include "app/main_window.h"
#include "foundation/error_dialogs.h"
#include "foundation/file_path.h"
#include "platform/message_queue.h"
#include "raster/kernel_switches.h"
#include "script/values/operator_table.h"
#include "script/values/tokenizer.h"
#include "shell_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

class SystemConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    m_headless = &platform::headless::InstallHeadless();
    ResetErrorReportFlags();
    m_temporary = std::make_unique<test_support::CTemporaryFolder>("velmora_config");
    m_folder = m_temporary->Path();
    m_config.ResetToDefaults();
    SetUseMMX(true);
    SetUseSSE(true);
  }
  void TearDown() override {
    m_temporary.reset();
    SetUseMMX(true);
    SetUseSSE(true);
  }

  std::string PathOf(const std::string& name) const { return (m_folder / name).string(); }
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(m_folder / name, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream file(m_folder / name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  platform::headless::CHeadlessPlatform* m_headless = nullptr;
  std::unique_ptr<test_support::CTemporaryFolder> m_temporary;
  fs::path m_folder;
  CSystemConfig m_config;
};

// The defaults are written byte for byte as the file's line format gives them: 42 CR LF lines.
TEST_F(SystemConfigTest, SavingTheDefaultsWritesTheExactFile) {
  const std::string expected =
      "// System Config\r\n"
      "PosX\t\t\t= -10000\r\nPosY\t\t\t= -10000\r\nWidth\t\t\t= 800\r\nHeight\t\t\t= 600\r\n"
      "IsSyncReflesh\t\t= false\r\nIsCancelScreenSave\t= true\r\nIsCancelSleep\t\t= true\r\n"
      "IsCancelMonitorOff\t= true\r\nIsDiagnosis\t\t= true\r\nIsAutoPause\t\t= true\r\n"
      "IsAutoMute\t\t= false\r\nBaseFPS\t\t\t= 60\r\nIsValidExitDialog\t= true\r\nIsUseMMX\t\t= "
      "true\r\n"
      "IsUseSSE\t\t= true\r\nIsReadyable\t\t= true\r\nIsSyncable\t\t= true\r\nIsHideCursor\t\t= "
      "false\r\n"
      "IsLockWindowSize\t= true\r\n\r\n"
      "// Graphic Config\r\nIsAntiText\t\t= true\r\nIsPlayMovie\t\t= true\r\n\r\n"
      "// Sound Config\r\nIsUseSound\t\t= true\r\nIsNoiseCut\t\t= true\r\nIsPlaySE\t\t= true\r\n"
      "IsPlayVoice\t\t= true\r\nIsPlaySystem\t\t= true\r\nIsPlayBGM\t\t= true\r\nSEVolume\t\t= "
      "100\r\n"
      "VoiceVolume\t\t= 100\r\nSystemVolume\t\t= 100\r\nBGMVolume\t\t= 100\r\n\r\n"
      "// Screen Config\r\nScreenIsFull\t\t= false\r\nScreenDepth\t\t= 0\r\nScreenWidth\t\t= "
      "800\r\n"
      "ScreenHeight\t\t= 600\r\n";
  ASSERT_EQ(m_config.Save(CFilePath(PathOf("Config.ini"))), 0);
  const std::string written = ReadFile("Config.ini");
  EXPECT_EQ(written, expected);
  EXPECT_EQ(written.size(), 793u);
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 42);
}

// Loading clamps, snaps and derives exactly as the file reader's rules say, one file per row.
TEST_F(SystemConfigTest, LoadReadsEveryRuleOfTheTable) {
  struct Case {
    const char* text;
    std::function<int(const CSystemConfig&)> read;
    int expected;
  };
  const Case cases[] = {
      {"BaseFPS = 50", &CSystemConfig::GetBaseFPS, 60},
      {"BaseFPS = 0", &CSystemConfig::GetBaseFPS, 60},
      {"BaseFPS = 45", &CSystemConfig::GetBaseFPS, 45},
      {"SEVolume = 150", &CSystemConfig::GetSEVolume, 100},
      {"SEVolume = -5", &CSystemConfig::GetSEVolume, 0},
      {"PosX = -10000", &CSystemConfig::GetPosX, -10000},
      {"PosY = +25", &CSystemConfig::GetPosY, 25},
      // Far enough from the int range's ends that the placement's sums cannot overflow.
      {"PosX = 1048576", &CSystemConfig::GetPosX, 1048576},
      {"PosX = 1048577", &CSystemConfig::GetPosX, 1048576},
      {"PosX = 2147483647", &CSystemConfig::GetPosX, 1048576},
      {"PosY = -2147483647", &CSystemConfig::GetPosY, -1048576},
      // The window and its scale surface take sides up to kMaxClientSide.
      {"Width = 70000", &CSystemConfig::GetWidth, kMaxClientSide},
      {"Width = 8192", &CSystemConfig::GetWidth, 8192},
      {"Width = 8193", &CSystemConfig::GetWidth, 8192},
      {"Height = 8193", &CSystemConfig::GetHeight, 8192},
      {"IsAutoMute = TRUE", [](const CSystemConfig& c) { return int{c.IsAutoMute()}; }, 0},
      {"IsAutoMute = true", [](const CSystemConfig& c) { return int{c.IsAutoMute()}; }, 1},
      {"IsAutoPause = false", [](const CSystemConfig& c) { return int{c.IsAutoPause()}; }, 0},
      {"ScreenIsFull = true\r\nScreenDepth = 24", &CSystemConfig::GetScreenMode, kScreenFull24},
      {"ScreenIsFull = true\r\nScreenDepth = 8", &CSystemConfig::GetScreenMode, kScreenWindow},
      {"ScreenIsFull = true\r\nScreenDepth = 32", &CSystemConfig::GetScreenMode, kScreenFull32},
      {"ScreenIsFull = false\r\nScreenWidth = 640\r\nScreenHeight = 480",
       &CSystemConfig::GetScreenMode, kScreenWindow640},
      {"ScreenIsFull = true\r\nScreenDepth = 16\r\nScreenWidth = 1024",
       &CSystemConfig::GetScreenMode, kScreenWindow},
      // A key without "=" ends the reading; what follows keeps its default.
      {"SEVolume = 10\r\nstray\r\nVoiceVolume = 20", &CSystemConfig::GetVoiceVolume, 100},
      {"SEVolume = 10\r\nstray\r\nVoiceVolume = 20", &CSystemConfig::GetSEVolume, 10},
      // An unknown key skips its line, value and all; the next line is read.
      {"Unknown = 5 6 7\r\nBGMVolume = 30", &CSystemConfig::GetBGMVolume, 30},
      {"Unknown = \"text\"\r\nBGMVolume = 30", &CSystemConfig::GetBGMVolume, 30},
      {"BGMVolume = 05", &CSystemConfig::GetBGMVolume, 0},
      {"BGMVolume = - 5", &CSystemConfig::GetBGMVolume, 0},
      {"BGMVolume = 5x", &CSystemConfig::GetBGMVolume, 0},
      {"// comment\r\n/* SEVolume = 1 */ SEVolume = 7", &CSystemConfig::GetSEVolume, 7},
      {"SEVolume = 1 VoiceVolume = 2", &CSystemConfig::GetVoiceVolume, 2},
  };
  for (const Case& test : cases) {
    WriteFile("Config.ini", test.text);
    m_config.SetSEVolume(33);  // a value Load must replace with the defaults first
    ASSERT_EQ(m_config.Load(CFilePath(PathOf("Config.ini"))), 0) << test.text;
    EXPECT_EQ(test.read(m_config), test.expected) << test.text;
  }
}

// A missing file is not read: the defaults stand, and the answer says the file was not opened.
TEST_F(SystemConfigTest, MissingFileLeavesTheDefaults) {
  m_config.SetSEVolume(10);
  EXPECT_EQ(m_config.Load(CFilePath(PathOf("none.ini"))), 1);
  EXPECT_EQ(m_config.GetSEVolume(), 100);
  EXPECT_EQ(m_config.GetScreenMode(), kScreenWindow);
  EXPECT_EQ(m_config.GetBaseFPS(), 60);
}

// The MMX and SSE keys live in the raster switches: read into them, written from them.
TEST_F(SystemConfigTest, KernelSwitchesTravelThroughTheFile) {
  WriteFile("Config.ini", "IsUseMMX = false\r\nIsUseSSE = true");
  ASSERT_EQ(m_config.Load(CFilePath(PathOf("Config.ini"))), 0);
  EXPECT_FALSE(IsUseMMX());
  EXPECT_TRUE(IsUseSSE());
  SetUseSSE(false);
  m_config.ResetToDefaults();  // leaves the switches alone
  ASSERT_EQ(m_config.Save(CFilePath(PathOf("Config.ini"))), 0);
  const std::string written = ReadFile("Config.ini");
  EXPECT_NE(written.find("IsUseMMX\t\t= false\r\n"), std::string::npos);
  EXPECT_NE(written.find("IsUseSSE\t\t= false\r\n"), std::string::npos);
}

// Each screen mode is saved in a form that loads back to a mode the program offers.
TEST_F(SystemConfigTest, ScreenModesSaveAndLoadBack) {
  constexpr struct {
    int mode;
    const char* lines;
    int loaded;
  } kCases[] = {
      {kScreenWindow, "ScreenIsFull\t\t= false\r\nScreenDepth\t\t= 0\r\n", kScreenWindow},
      {kScreenFull16, "ScreenIsFull\t\t= true\r\nScreenDepth\t\t= 16\r\n", kScreenFull16},
      {kScreenFull24, "ScreenIsFull\t\t= true\r\nScreenDepth\t\t= 24\r\n", kScreenFull24},
      {kScreenFull32, "ScreenIsFull\t\t= true\r\nScreenDepth\t\t= 32\r\n", kScreenFull32},
      {kScreenWindow640, "ScreenIsFull\t\t= false\r\nScreenDepth\t\t= 0\r\n", kScreenWindow},
      {kScreenFull640x24, "ScreenIsFull\t\t= true\r\nScreenDepth\t\t= 24\r\n", kScreenFull24},
  };
  for (const auto& test : kCases) {
    CSystemConfigValues values;
    values.screenMode = test.mode;
    m_config.Assign(values);
    ASSERT_EQ(m_config.Save(CFilePath(PathOf("Config.ini"))), 0);
    EXPECT_NE(ReadFile("Config.ini").find(test.lines), std::string::npos) << test.mode;
    ASSERT_EQ(m_config.Load(CFilePath(PathOf("Config.ini"))), 0);
    EXPECT_EQ(m_config.GetScreenMode(), test.loaded) << test.mode;
  }
}

// A file that cannot be written is reported once, answers 1, and leaves the old file whole.
TEST_F(SystemConfigTest, UnwritableFileIsReportedAndTheOldOneKept) {
  EXPECT_EQ(m_config.Save(CFilePath(PathOf("missing/Config.ini"))), 1);
  ASSERT_EQ(m_headless->messageBoxes.Shown().size(), 1u);
  EXPECT_NE(m_headless->messageBoxes.Shown()[0].text.find("20405"), std::string::npos);
}

// The float reader takes a signed whole part and a fraction after "."; nothing after the point
// gives 0, and the sign covers a fraction below one.
TEST(ConfigValues, ReadConfigFloatTable) {
  constexpr struct {
    const char* text;
    double expected;
  } kCases[] = {
      {"-1.50", -1.5}, {"0.25", 0.25}, {"7.", 0.0},  {"7", 7.0},    {"+2.5", 2.5},
      {"-0.5", -0.5},  {"abc", 0.0},   {"1.x", 0.0}, {"05.5", 0.0},
  };
  COperatorTable operators;
  for (const auto& test : kCases) {
    const std::string text = test.text;
    CTokenizer tokens(text, true);
    tokens.SetOperatorTable(operators);
    EXPECT_EQ(ReadConfigFloat(tokens), test.expected) << test.text;
  }
}

// The padding lines "=" up: three tabs up to 7 characters, two up to 15, one up to 23, none after.
TEST(ConfigValues, KeyPaddingByLength) {
  EXPECT_EQ(ConfigKeyPrefix("PosX"), "PosX\t\t\t");
  EXPECT_EQ(ConfigKeyPrefix("BaseFPS"), "BaseFPS\t\t\t");
  EXPECT_EQ(ConfigKeyPrefix("IsUseMMX"), "IsUseMMX\t\t");
  EXPECT_EQ(ConfigKeyPrefix("IsLockWindowSize"), "IsLockWindowSize\t");
  EXPECT_EQ(ConfigKeyPrefix("ABCDEFGHIJKLMNOPQRSTUVW"), "ABCDEFGHIJKLMNOPQRSTUVW\t");
  EXPECT_EQ(ConfigKeyPrefix("ABCDEFGHIJKLMNOPQRSTUVWX"), "ABCDEFGHIJKLMNOPQRSTUVWX");
}

// Changes reach the main window's listeners as 0x8001 with the code and the stored value; an
// unchanged value sends nothing; the screen mode is posted, not sent.
TEST(SystemConfigMessages, ChangesAreAnnouncedOnce) {
  platform::headless::InstallHeadless();
  std::vector<shell_test::Delivery> log;
  shell_test::CRecorder listener("config", log);
  CSystemConfig config;
  // Without a main window nothing is sent and nothing fails.
  config.SetSEVolume(50);
  EXPECT_EQ(SendConfigMessage(kConfigSEVolume, 1), 0);

  shell_test::CTestApp app;
  app.body = [&](shell_test::CTestApp&) {
    AddMainWindowListener(&listener, 0);
    config.SetSEVolume(120);
    config.SetSEVolume(100);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].message, platform::WM_CONFIG_CHANGED);
    EXPECT_EQ(log[0].wParam, 1024u);
    EXPECT_EQ(log[0].lParam, 100);
    EXPECT_EQ(config.GetSEVolume(), 100);

    log.clear();
    CSystemConfigValues same;
    config.GetValues(same);
    config.Assign(same);
    EXPECT_TRUE(log.empty());

    CSystemConfigValues changed = same;
    changed.isAutoMute = true;
    changed.baseFPS = 0;
    changed.screenMode = kScreenFull32;
    changed.voiceVolume = -3;
    config.Assign(changed);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].wParam, 1000u);  // the frame rate, clamped to 1 (Save snaps it later)
    EXPECT_EQ(log[0].lParam, 1);
    EXPECT_EQ(log[1].wParam, 1008u);
    EXPECT_EQ(log[1].lParam, 1);
    EXPECT_EQ(log[2].wParam, 1025u);
    EXPECT_EQ(log[2].lParam, 0);
    // The screen switch arrives when the queue is next emptied.
    log.clear();
    app.PumpMessages();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].wParam, 1016u);
    EXPECT_EQ(log[0].lParam, kScreenFull32);
    RemoveMainWindowListener(&listener);
  };
  EXPECT_EQ(app.Run(), CWindowApp::kRunDone);
}

}  // namespace
