// The clock master: a channel played in step with the clock drives the application's frame
// time, SoundSyncPlay ends the frame with a Draw, and Stop or SoundUnsync gives the clock back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/system_config.h"
#include "decor/core/stage.h"
#include "platform/audio_device.h"
#include "sound/sound_device.h"
#include "sound/sound_system.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/stage_runner.h"
#include "tests/support/wave_files.h"

namespace {

using CNotes = std::vector<std::string>;

constexpr int kTuneRate = 8000;

std::vector<uint8_t> Tune(int ms) {
  return test_support::PcmWave(1, kTuneRate,
                               test_support::Sine(500, kTuneRate, kTuneRate * ms / 1000));
}

class SoundClockTest : public testing::Test {
 protected:
  void SetUp() override {
    SystemConfig().ResetToDefaults();
    platform::SetSoundDeviceAvailable(true);
  }
  void TearDown() override {
    ClearClockSync();
    platform::SetSoundDeviceAvailable(false);
    SystemConfig().ResetToDefaults();
  }
};

// While a 3 s stream is the clock master, the frame times add up to the change of its play
// position; once it stops, the frame time is the clock's again.
TEST_F(SoundClockTest, FrameTimeFollowsTheMastersPlayPosition) {
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  const std::vector<uint8_t> tune = Tune(3000);
  velmora_test::WriteScriptPack("Clock", {{"Tune.wav", std::string(tune.begin(), tune.end())}},
                                false);
  InstallSoundSystem();
  shell_test::CTestApp app;
  app.body = [&](shell_test::CTestApp&) {
    CApplication application;
    CSoundDeviceUse use;
    auto& sound = static_cast<CSoundSystem&>(application.GetStageManager().GetSound());
    sound.LoadChannel(kSoundGroupBGM, 1, CFilePath("Clock\\Tune.wav"));
    CSoundChannel& channel = *sound.GetChannel(kSoundGroupBGM, 1);
    ASSERT_TRUE(channel.GetSound().IsStreamed());
    application.FrameTime();
    channel.Play(true);
    ASSERT_TRUE(IsClockSyncMaster());
    unsigned total = 0;
    for (int frame = 0; frame < 50; ++frame) {
      headless.clock.AdvanceMilliseconds(frame % 2 == 0 ? 16 : 17);
      total += application.FrameTime();
    }
    EXPECT_GT(total, 700u);
    EXPECT_EQ(total, static_cast<unsigned>(channel.GetSound().GetPosition()));
    channel.Stop();
    EXPECT_FALSE(IsClockSyncMaster());
    headless.clock.AdvanceMilliseconds(25);
    EXPECT_EQ(application.FrameTime(), 25u);
  };
  app.Run();
}

// SoundSyncPlay ends the frame (its Draw); SoundUnsync gives the clock back and the sound
// follows its own cursor again; a second SoundUnsync finds no master and does nothing.
TEST_F(SoundClockTest, SoundUnsyncGivesTheClockBack) {
  velmora_test::CStageRunner runner;
  CSoundDeviceUse use;
  const std::vector<uint8_t> tune = Tune(3000);
  velmora_test::WriteScriptPack(
      "Sync",
      {{"Main.txt",
        "motion Main() { SoundLoad(channel = \"BGM2\", sound = \"Tune.wav\");"
        " SoundSyncPlay(to = \"BGM2\"); Note(v = \"synced\"); WaitKey();"
        " SoundUnsync(); Note(v = \"unsynced\"); WaitKey(); SoundUnsync(); Note(v = \"again\"); }"},
       {"Tune.wav", std::string(tune.begin(), tune.end())}},
      false);
  runner.Start(std::make_unique<CStage>(CFilePath("Sync\\Main.txt"), CCommandValue("Main")));
  EXPECT_TRUE(runner.notes.empty());
  EXPECT_TRUE(IsClockSyncMaster());
  runner.RunFrame(20);
  EXPECT_EQ(runner.notes, (CNotes{"synced@20"}));
  auto& sound = static_cast<CSoundSystem&>(runner.manager.GetSound());
  CSoundChannel* channel = sound.GetChannel(kSoundGroupBGM, 2);
  ASSERT_NE(channel, nullptr);
  EXPECT_FALSE(channel->GetSound().GetBuffer().IsClockSync());
  runner.PressKey(platform::VK_RETURN);
  runner.RunFrames(20, 2);
  EXPECT_FALSE(IsClockSyncMaster());
  EXPECT_TRUE(channel->GetSound().GetBuffer().IsClockSync());
  EXPECT_TRUE(channel->GetSound().IsPlaying());
  runner.PressKey(platform::VK_RETURN);
  runner.RunFrames(20, 2);
  EXPECT_EQ(runner.notes, (CNotes{"synced@20", "unsynced@60", "again@100"}));
  runner.manager.Shutdown();
}

// With IsSyncable off a sync play is a plain play: no channel takes the clock.
TEST_F(SoundClockTest, WithoutIsSyncableNoChannelTakesTheClock) {
  CSystemConfigValues values;
  SystemConfig().GetValues(values);
  values.isSyncable = false;
  SystemConfig().Assign(values);
  velmora_test::CStageRunner runner;
  CSoundDeviceUse use;
  const std::vector<uint8_t> tune = Tune(3000);
  velmora_test::WriteScriptPack(
      "NoSync",
      {{"Main.txt",
        "motion Main() { SoundLoad(channel = \"BGM1\", sound = \"Tune.wav\");"
        " SoundSyncPlay(to = \"BGM1\"); }"},
       {"Tune.wav", std::string(tune.begin(), tune.end())}},
      false);
  runner.Start(std::make_unique<CStage>(CFilePath("NoSync\\Main.txt"), CCommandValue("Main")));
  EXPECT_FALSE(IsClockSyncMaster());
  EXPECT_TRUE(runner.manager.GetSound().IsBusy("BGM1", CSoundSystem::kWhatPlay));
  runner.manager.Shutdown();
}

}  // namespace
