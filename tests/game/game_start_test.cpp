// The provisional game application's start and end around the player's data: the sweep of
// temporaries that interrupted writes left in UserData, the share variables loaded at the
// beginning with the reset question for a file that cannot be read, and the save at the end.

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/data_definitions.h"
#include "app/shared_data.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/text_encoding.h"
#include "game/game_application.h"
#include "platform/headless/headless_platform.h"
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
