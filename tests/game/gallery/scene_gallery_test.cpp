// The gallery's scene mode: the panels of the scenes, the question before a replay and its
// answers by mouse and keyboard, and the replay itself through a scene flow in memory mode (a
// flow file, or a scene script played alone), after which the gallery's music starts again.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "decor/core/stage_manager.h"
#include "game/data/game_config.h"
#include "game/flow/scene_stage.h"
#include "game/play/play_stage.h"
#include "platform/audio_device.h"
#include "script/values/command_value.h"
#include "script/values/variant.h"
#include "tests/game/gallery/gallery_fixture.h"
#include "tests/game/support/stand_in_play.h"

namespace {

using gallery_test::CLines;
using gallery_test::GalleryStageTest;
using gallery_test::kFourEntries;

// Scene 0 a scene script, 1 locked, 2 a flow file whose extension is written in capitals.
constexpr const char* kScenes =
    "true, \"Thumbs\\\\t0.png\", \"Scenario\\\\s01.txt\"\r\n"
    "false, \"Thumbs\\\\t1.png\", \"Scenario\\\\s02.txt\"\r\n"
    "true, \"Thumbs\\\\t2.png\", \"System\\\\Flow.SSC\"\r\n";

constexpr const char* kFlow =
    "#base_path \"../Scenario\"\r\nscene Main() {\r\n[S1] Sarrow(script = \"a.txt\");\r\n}\r\n";

class GallerySceneTest : public GalleryStageTest {
 protected:
  GallerySceneTest()
      : GalleryStageTest(kFourEntries, "true, \"Thumbs\\\\t0.png\", \"Sound\\\\Gallery.ogg\"\r\n",
                         kScenes, {{"Flow.SSC", kFlow}, {"Save.def", "\"S*\", 4, 1\r\n"}}) {
    velmora_test::WriteScriptPack("Scenario", {{"s01.txt", "motion Main() { Note(v = \"S01\"); }"},
                                               {"a.txt", "motion Main() { Note(v = \"A\"); }"}});
    WriteRecord(gallery_test::RecordBytes("GALLERY ", 100, 3, 0, 0, 0));
  }
  ~GallerySceneTest() override { SetCaution(true); }

  static void SetCaution(bool on) { GameConfig().SetIsCautionPlayScene(on); }
  // The gallery in scene mode, with sound (it plays its first piece), with the question before a
  // replay or without it.
  CGalleryStage& OpenScenes(bool caution) {
    const bool before = platform::SoundDeviceAvailable();
    platform::SetSoundDeviceAvailable(true);
    CGalleryStage& gallery = Open();
    platform::SetSoundDeviceAvailable(before);
    // The first game screen has read the player's configuration.
    SetCaution(caution);
    runner.RunFrames(60, 2);  // "Act_ModeScene" takes 100 ms
    Notes();
    return gallery;
  }
  // A click that starts a replay, then frames until it has returned to the gallery; the sound
  // log from the click on.
  CLines ClickAndReplay(int x, int y) {
    runner.sound.log.clear();
    Click(x, y);
    runner.RunFrames(16, 6);
    return runner.sound.log;
  }
  // Whether the log, after its "ReleaseAll", loads and plays the gallery's piece from its start.
  static bool PlaysTheMusicAgain(const CLines& log) {
    const CLines again = {"ReleaseAll", "LoadChannel 3 0 Sound\\Gallery.ogg"};
    const auto at = std::search(log.begin(), log.end(), again.begin(), again.end());
    return at != log.end() &&
           std::find(at, log.end(), "Play 3 channel=0 loop=1 volume=0.7 pan=0 ratio=1") !=
               log.end();
  }

  game_test::CStandInPlayScreens plays;
};

}  // namespace

// Without the question, a scene panel runs "SelectPanel" and "Act_ScenePlay" with its number;
// then the replay plays the scene script alone (a replay), the gallery's music is released, and
// when the flow comes back with "EndMemory" the gallery plays its piece again from the start and
// runs "Act_SceneReturn". A locked panel only changes the selection.
TEST_F(GallerySceneTest, WithoutTheQuestionAPanelReplaysItsScene) {
  CGalleryStage& gallery = OpenScenes(false);
  ASSERT_EQ(gallery.GetState(), CGalleryStage::kStateScene);
  ASSERT_NE(Find(gallery, "Panel0/Thumb"), nullptr);
  EXPECT_EQ(Find(gallery, "Panel1/Thumb"), nullptr);

  Click(260, 122);  // "Panel1", locked
  EXPECT_EQ(gallery.GetSelectedScene(), 1);
  EXPECT_EQ(Notes(), CLines{});

  const CLines log = ClickAndReplay(120, 122);  // "Panel0"
  EXPECT_EQ(plays.made, CLines{"s01.txt replay"});
  EXPECT_EQ(Notes(), (CLines{"SelectPanel", "Act_ScenePlay", "0", "S01", "UpdateCheck",
                             "Act_SceneReturn", "0"}));
  EXPECT_EQ(runner.manager.GetCurrentStage(), &gallery);
  EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateScene);
  EXPECT_TRUE(PlaysTheMusicAgain(log));
}

// With the question on, a panel shows the caution box (state 103). A click inside the box but
// off its buttons is left to the box; Return, with the panel behind the box focused, answers
// nothing and reaches nothing behind the box; Escape, F12,
// the right button, a click outside the box and a notch of the wheel toward the player each
// answer No ("Act_SceneCancel", the box gone, back to the scenes), the notch used up there as
// every screen's question uses it; "Yes" replays.
TEST_F(GallerySceneTest, TheQuestionAndItsAnswers) {
  CGalleryStage& gallery = OpenScenes(true);
  enum EAnswer { kEscape, kF12, kRightButton, kClickOutside, kWheel, kYes };
  for (const EAnswer answer : {kEscape, kF12, kRightButton, kClickOutside, kWheel, kYes}) {
    Click(120, 122);  // "Panel0"
    runner.RunFrames(16, 2);
    ASSERT_EQ(gallery.GetState(), CGalleryStage::kStateSceneCaution) << answer;
    EXPECT_EQ(Notes(), CLines{"Act_SceneCaution"}) << answer;
    EXPECT_EQ(PressAt(330, 290), 0) << answer;  // inside "Caution"
    runner.SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(330, 290));
    EXPECT_EQ(runner.PressKey(platform::VK_RETURN), 1) << answer;
    EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateSceneCaution) << answer;
    switch (answer) {
      case kEscape: EXPECT_EQ(runner.PressKey(platform::VK_ESCAPE), 1); break;
      case kF12: EXPECT_EQ(runner.PressKey(platform::VK_F1 + 11), 1); break;
      case kRightButton:
        EXPECT_EQ(runner.SendMessage(platform::WM_RBUTTONDOWN, 0, platform::MakeLParam(5, 5)), 1);
        break;
      case kClickOutside: Click(700, 300); break;
      case kWheel: EXPECT_EQ(runner.Wheel(-120), 1); break;
      case kYes:
        EXPECT_TRUE(PlaysTheMusicAgain(ClickAndReplay(250 + 60 + 12, 200 + 160 + 12)));
        break;
    }
    if (answer == kYes) {
      EXPECT_EQ(Notes(),
                (CLines{"Act_ScenePlay", "0", "S01", "UpdateCheck", "Act_SceneReturn", "0"}));
    } else {
      runner.RunFrames(16, 2);
      EXPECT_EQ(Notes(), (CLines{"Act_SceneCancel", "0"})) << answer;
      EXPECT_EQ(Find(gallery, "Caution"), nullptr) << answer;
    }
    EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateScene) << answer;
    // The panel stays locked after its push; a layout frees it when the scenes come back.
    CVariant release;
    release.SetCommand(CCommandValue("ButtonPressRelease"));
    gallery.GetRootDecor()->SendMessageTo("Panel0", release);
  }
  EXPECT_EQ(plays.made, CLines{"s01.txt replay"});
}

// A scene file whose extension "ssc" is written in capitals is a scene flow: its scene plays.
// Here from the keyboard: Tab reaches the unlocked panels only, Return pushes the focused one.
TEST_F(GallerySceneTest, AFlowFileInCapitalsIsAFlow) {
  CGalleryStage& gallery = OpenScenes(false);
  runner.PressKey(platform::VK_TAB);
  runner.PressKey(platform::VK_TAB);
  runner.PressKey(platform::VK_RETURN);  // "Panel2"
  runner.RunFrames(16, 6);
  EXPECT_EQ(plays.made, CLines{"a.txt replay"});
  EXPECT_EQ(Notes(), (CLines{"SelectPanel", "Act_ScenePlay", "2", "A", "UpdateCheck",
                             "Act_SceneReturn", "2"}));
  EXPECT_EQ(runner.manager.GetCurrentStage(), &gallery);
}
