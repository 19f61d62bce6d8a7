// What stages ask of sound: the stand-in the manager starts with answers as a program without
// sound, and the recording fake logs each call with its arguments.

#include <gtest/gtest.h>

#include "decor/core/stage_services.h"
#include "foundation/file_path.h"
#include "tests/support/recording_sound.h"

using velmora_test::CRecordingSound;

// Every group of the stand-in is silent: no channel exists or comes into being, nothing plays,
// nothing is busy and nothing has time left, whatever is asked of it first.
TEST(StageSoundTest, StandInIsNoSound) {
  CStageSound sound;
  constexpr int kGroups[] = {kSoundGroupSE, kSoundGroupBGM, kSoundGroupVoice, kSoundGroupSystem};
  for (int group : kGroups) {
    sound.CreateChannel(group, 0);
    sound.LoadChannel(group, 1, CFilePath("Sound\\a.wav"));
    sound.Play(group, CSoundPlayParams{1, true, 0.5f, -1.0f, 0.5f});
    sound.StopChannel(group, 1);
    for (int channel : {0, 1}) {
      EXPECT_FALSE(sound.HasChannel(group, channel)) << group;
      EXPECT_EQ(sound.GetChannel(group, channel), nullptr) << group;
      unsigned position = 77;
      EXPECT_FALSE(sound.GetPlayPosition(group, channel, position)) << group;
      EXPECT_EQ(position, 77u);
    }
  }
  EXPECT_FALSE(sound.IsBusy("*", 1));
  EXPECT_EQ(sound.GetRestTime("BGM1,SE*", 2), 0u);
}

// The fake logs each call with its arguments, makes the channels that are created or loaded,
// hands out positions in turn for its position channel, and answers the waits what it is told.
TEST(RecordingSoundTest, LogsEveryCall) {
  CRecordingSound sound;
  sound.busy = true;
  sound.restTime = 250;
  sound.positions = {40, 57};
  EXPECT_FALSE(sound.HasChannel(kSoundGroupSE, 0));
  sound.CreateChannel(kSoundGroupSE, 0);
  EXPECT_TRUE(sound.HasChannel(kSoundGroupSE, 0));
  sound.LoadChannel(kSoundGroupSystem, 0, CFilePath("Sound\\Click.wav"));
  CStageSoundChannel* click = sound.GetChannel(kSoundGroupSystem, 0);
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->GetPath().GetRawName(), "Sound\\Click.wav");
  EXPECT_EQ(sound.GetChannel(kSoundGroupVoice, 3), nullptr);
  sound.Play(kSoundGroupSystem, CSoundPlayParams{0, false, 1.0f, 0.0f, 1.0f});
  click->SetVolume(0.25f);
  click->Stop();
  click->Play();
  sound.StopChannel(kSoundGroupSE, 0);
  unsigned position = 0;
  EXPECT_TRUE(sound.GetPlayPosition(kSoundGroupBGM, 0, position));
  EXPECT_EQ(position, 40u);
  EXPECT_FALSE(sound.GetPlayPosition(kSoundGroupSE, 0, position));
  EXPECT_TRUE(sound.GetPlayPosition(kSoundGroupBGM, 0, position));
  EXPECT_EQ(position, 57u);
  EXPECT_FALSE(sound.GetPlayPosition(kSoundGroupBGM, 0, position));
  EXPECT_TRUE(sound.IsBusy("SE*", 2));
  EXPECT_EQ(sound.GetRestTime("BGM1", 3), 250u);
  const std::vector<std::string> expected = {
      "HasChannel 2 0",
      "CreateChannel 2 0",
      "HasChannel 2 0",
      "LoadChannel 5 0 Sound\\Click.wav",
      "GetChannel 5 0",
      "GetChannel 4 3",
      "Play 5 channel=0 loop=0 volume=1 pan=0 ratio=1",
      "5/0 SetVolume 0.25",
      "5/0 Stop",
      "5/0 Play",
      "StopChannel 2 0",
      "GetPlayPosition 3 0",
      "GetPlayPosition 2 0",
      "GetPlayPosition 3 0",
      "GetPlayPosition 3 0",
      "IsBusy SE* 2",
      "GetRestTime BGM1 3",
  };
  EXPECT_EQ(sound.log, expected);
}
