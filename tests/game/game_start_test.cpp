// The game application's start and end around the player's data: the sweep of
// temporaries that interrupted writes left in UserData, the share variables loaded at the
// beginning with the reset question for a file that cannot be read, and the save at the end.

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/data_definitions.h"
#include "app/shared_data.h"
#include "app/system_config.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/text_encoding.h"
#include "game/game_application.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/permission_bound_run.h"
#include "tests/support/script_packs.h"

namespace fs = std::filesystem;

namespace {

// The game's window application with a body of the test's own instead of the game.
class CBodyShell : public CGameShell {
 public:
  std::function<void()> body;

 protected:
  void RunBody() override {
    if (body) body();
  }
};

class GameStartTest : public ::testing::Test {
 protected:
  GameStartTest() {
    velmora_test::WriteScriptPack("System", {{"Data.def", "share int $Count = 0;"}});
    fs::remove_all(UserData());
    fs::create_directories(UserData());
  }
  static fs::path UserData() { return fs::path(velmora_test::ScriptPackFolder()) / "UserData"; }
  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
};

}  // namespace

// Temporaries that writes interrupted in an earlier run left in UserData are gone after the next
// start; the files they would have replaced, and other files, stay.
TEST_F(GameStartTest, StartRemovesStaleTemporaries) {
  Write(UserData() / "Share.dat", "old share");
  Write(UserData() / "Share.dat.tmp-Ab3xYz", "half a share");
  Write(UserData() / "Config.ini.tmp-000000", "half a config");
  Write(UserData() / "Notes.txt", "notes");
  bool ran = false;
  CBodyShell shell;
  shell.body = [&] {
    ran = true;
    EXPECT_FALSE(fs::exists(UserData() / "Share.dat.tmp-Ab3xYz"));
    EXPECT_FALSE(fs::exists(UserData() / "Config.ini.tmp-000000"));
  };
  ASSERT_EQ(shell.Run(), CWindowApp::kRunDone);
  EXPECT_TRUE(ran);
  std::ifstream share(UserData() / "Share.dat", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(share), {}), "old share");
  EXPECT_TRUE(fs::exists(UserData() / "Notes.txt"));
}

// The beginning loads Data.def and Share.dat; a file that cannot be read asks the reset question:
// No ends the program quietly, Yes resets the share variables and goes on; the end writes them.
TEST_F(GameStartTest, UnreadableShareDataAsksWhetherToReset) {
  Write(UserData() / "Share.dat", std::string("SharData\x64\0\0\0\x01\x02", 14));
  CBodyShell shell;
  headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
  headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::Yes);
  shell.body = [&] {
    CGameApplication application;
    EXPECT_THROW(application.LoadSystemDefinitions(), CException_Internal);
    ASSERT_EQ(headless.messageBoxes.Shown().size(), 1u);
    EXPECT_EQ(headless.messageBoxes.Shown()[0].caption, "Velmora!");
    EXPECT_EQ(Utf8FromShiftJis(headless.messageBoxes.Shown()[0].text)
                  .rfind("シェアデータファイルを開けません\n", 0),
              0u);

    application.LoadSystemDefinitions();
    EXPECT_EQ(headless.messageBoxes.Shown().size(), 2u);
    ASSERT_NE(SharedData().FindShareVariable("Count"), nullptr);
    EXPECT_FALSE(SharedData().HasChanged());
    SharedData().FindShareVariable("Count")->GetValue().SetInt(9);
    EXPECT_EQ(application.SaveData(), 0);

    // The file just written loads without a question.
    SharedData().FindShareVariable("Count")->GetValue().SetInt(0);
    application.LoadSystemDefinitions();
    EXPECT_EQ(headless.messageBoxes.Shown().size(), 2u);
    EXPECT_EQ(SharedData().FindShareVariable("Count")->GetValue().GetInt(), 9);
  };
  ASSERT_EQ(shell.Run(), CWindowApp::kRunDone);
}

// Share variables that the game does not declare because its Data.def is missing (left out of
// System.dat, or its index entry damaged) are the game's fault: a load error ends the start with
// no reset question and Share.dat as it was. With Data.def present, share variables it does not
// declare (a Share.dat of another version) are still the player's file to reset.
TEST_F(GameStartTest, ShareDataOfAGameWithoutItsDefinitionsIsKept) {
  CBodyShell shell;
  shell.body = [&] {
    CGameApplication application;
    application.LoadSystemDefinitions();
    ASSERT_EQ(application.SaveData(), 0);
  };
  ASSERT_EQ(shell.Run(), CWindowApp::kRunDone);
  const auto readShare = [] {
    std::ifstream share(UserData() / "Share.dat", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(share), {});
  };
  const std::string written = readShare();
  ASSERT_FALSE(written.empty());

  for (const bool declared : {false, true}) {
    SCOPED_TRACE(declared);
    velmora_test::WriteScriptPack(
        "System", declared ? velmora_test::CPackMembers{{"Data.def", "share int $Other = 0;"}}
                           : velmora_test::CPackMembers{{"Voice.def", ""}});
    headless.messageBoxes.Clear();
    headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
    CBodyShell again;
    again.body = [&] {
      CGameApplication application;
      EXPECT_THROW(application.LoadSystemDefinitions(), CException_Internal);
      ASSERT_EQ(headless.messageBoxes.Shown().size(), 1u);
      EXPECT_EQ(headless.messageBoxes.Shown()[0].caption,
                declared ? "Velmora!" : "Velmora! - Load Error");
    };
    ASSERT_EQ(again.Run(), CWindowApp::kRunDone);
    EXPECT_EQ(readShare(), written);
  }
}

namespace {

// Writes "UserData/Config.ini" with the stored window position.
void WriteStoredPosition(int x, int y) {
  CSystemConfig config;
  CSystemConfigValues values;
  config.GetValues(values);
  values.posX = x;
  values.posY = y;
  config.Assign(values);
  ASSERT_EQ(config.Save(SystemConfigFile()), 0);
}

}  // namespace

// A stored position puts the window there, kept on the headless screen (1024 x 768): past the
// right or bottom edge the window's edge goes to the screen's, a negative one to 0; -10000 on
// either axis leaves the window where the engine centred it.
TEST_F(GameStartTest, StoredPositionIsKeptOnTheScreen) {
  int centredX = -1;
  int centredY = -1;
  int outerWidth = 0;
  int outerHeight = 0;
  {
    WriteStoredPosition(kNoStoredPosition, kNoStoredPosition);
    CBodyShell shell;
    shell.body = [&] {
      shell.GetMainWindow().GetWindowPos(centredX, centredY);
      shell.GetMainWindow().GetWindowSize(outerWidth, outerHeight);
    };
    ASSERT_EQ(shell.Run(), CWindowApp::kRunDone);
  }
  ASSERT_GT(outerWidth, 800);
  ASSERT_GT(outerHeight, 600);
  struct CCase {
    int storedX, storedY;
    int expectedX, expectedY;
  };
  const CCase cases[] = {
      {kNoStoredPosition, 50, centredX, centredY},
      {120, kNoStoredPosition, centredX, centredY},
      {100, 40, 100, 40},
      {5000, 20, 1024 - outerWidth, 20},
      {1024 - outerWidth, 0, 1024 - outerWidth, 0},
      {100, 5000, 100, 768 - outerHeight},
      {-40, -7, 0, 0},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.storedX) + ", " + std::to_string(c.storedY));
    WriteStoredPosition(c.storedX, c.storedY);
    CBodyShell shell;
    int x = -1;
    int y = -1;
    shell.body = [&] { shell.GetMainWindow().GetWindowPos(x, y); };
    ASSERT_EQ(shell.Run(), CWindowApp::kRunDone);
    EXPECT_EQ(x, c.expectedX);
    EXPECT_EQ(y, c.expectedY);
  }
}

// A configuration that cannot be written at the end shows one box, also when the player answers
// No (after which a second report of the same failure would show a second box).
TEST_F(GameStartTest, UnwritableConfigurationAtTheEndShowsOneBox) {
  fs::create_directories(UserData() / "Config.ini");
  headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
  headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
  CBodyShell shell;
  ASSERT_EQ(shell.Run(), CWindowApp::kRunDone);
  ASSERT_EQ(headless.messageBoxes.Shown().size(), 1u);
  EXPECT_NE(Utf8FromShiftJis(headless.messageBoxes.Shown()[0].text).find("Config.ini"),
            std::string::npos);
}

// A configuration that cannot be read asks whether to reset it: No ends the start with no further
// box and the UserData folder as it was; Yes starts on the defaults (an 800 x 600 window) and
// writes them at the end. (Run where the file's permissions hold, also for root.)
TEST_F(GameStartTest, UnreadableConfigurationAsksWhetherToReset) {
  const std::string stored = "Width\t\t= 1024\r\nHeight\t\t= 768\r\n";
  Write(UserData() / "Config.ini", stored);
  fs::permissions(UserData() / "Config.ini", fs::perms::none);
  const auto refused = test_support::RunBoundByPermissions([&](std::string& text) {
    headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::No);
    CBodyShell shell;
    bool ran = false;
    shell.body = [&] { ran = true; };
    const int result = shell.RunShowingFailures();
    for (const auto& box : headless.messageBoxes.Shown()) text += Utf8FromShiftJis(box.text) + "|";
    return result == CWindowApp::kRunStartupRefused && !ran ? 0 : 1;
  });
  if (!refused) GTEST_SKIP() << "the permissions cannot be made to hold";
  EXPECT_EQ(refused->code, 0);
  EXPECT_EQ(refused->text.rfind("設定データファイルを開けません\n", 0), 0u);
  EXPECT_EQ(std::count(refused->text.begin(), refused->text.end(), '|'), 1);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(UserData()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"Config.ini"});
  fs::permissions(UserData() / "Config.ini", fs::perms::owner_read);
  std::ifstream kept(UserData() / "Config.ini", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), stored);
  kept.close();

  fs::permissions(UserData() / "Config.ini", fs::perms::none);
  const auto reset = test_support::RunBoundByPermissions([&](std::string& text) {
    headless.messageBoxes.QueueAnswer(platform::MessageBoxAnswer::Yes);
    CBodyShell shell;
    int width = 0;
    int height = 0;
    shell.body = [&] { shell.GetMainWindow().GetClientSize(width, height); };
    const int result = shell.RunShowingFailures();
    text = std::to_string(width) + "x" + std::to_string(height);
    return result;
  });
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->code, CWindowApp::kRunDone);
  EXPECT_EQ(reset->text, "800x600");
  CSystemConfig written;
  EXPECT_EQ(written.Load(SystemConfigFile()), 0);
  EXPECT_EQ(written.GetWidth(), 800);
}
