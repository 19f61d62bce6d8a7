// Sound objects, channels, groups, channel specs and the configuration, on the headless device.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/system_config.h"
#include "platform/audio_device.h"
#include "platform/window_messages.h"
#include "sound/channel_spec.h"
#include "sound/sound_actions.h"
#include "sound/sound_system.h"
#include "tests/fatal_reports.h"
#include "tests/sound/sound_fixture.h"
#include "tests/support/stage_shell.h"
#include "tests/support/wave_files.h"
#include "tools/sound_writer/ogg_writer.h"

namespace {

using velmora_test::FatalReports;
using CLines = std::vector<std::string>;

constexpr int kRate = 44100;
constexpr unsigned kEndless = 0xFFFFFFFFu;

class SoundSystemTest : public sound_test::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    SystemConfig().ResetToDefaults();
    platform::SetSoundDeviceAvailable(true);
    m_use = std::make_unique<CSoundDeviceUse>();
    m_headless->audio.StartCapture();
  }
  void TearDown() override {
    m_system.reset();
    m_use.reset();
    ClearClockSync();
    platform::SetSoundDeviceAvailable(false);
    SystemConfig().ResetToDefaults();
    SoundTest::TearDown();
  }
  // A mono 16-bit WAVE of a 1 kHz sine lasting ms.
  CFilePath Tone(const std::string& name, int ms, int rate = kRate) {
    return Write(name,
                 test_support::PcmWave(1, rate, test_support::Sine(1000, rate, rate * ms / 1000)));
  }
  CSoundSystem& System() {
    if (!m_system) m_system = std::make_unique<CSoundSystem>(m_shell);
    return *m_system;
  }
  CSoundGroup& Group(int kind) { return *System().GetGroup(kind); }
  // The channel of the group, loaded with the file (a new one-second tone when none is given).
  CSoundChannel& Loaded(int kind, int index, const CFilePath& file) {
    Group(kind).LoadChannel(index, file);
    return *Group(kind).GetChannel(index);
  }
  void SetConfig(void (*change)(CSystemConfigValues&)) {
    CSystemConfigValues values;
    SystemConfig().GetValues(values);
    change(values);
    SystemConfig().Assign(values);
  }

  velmora_test::CTestStageShell m_shell;
  std::unique_ptr<CSoundDeviceUse> m_use;
  std::unique_ptr<CSoundSystem> m_system;
};

// The volume, pan and frequency rules, as the buffer receives them through a group.
TEST_F(SoundSystemTest, VolumePanAndFrequencyReachTheBufferInHundredthsOfADecibel) {
  const CFilePath file = Tone("tone.wav", 500);
  const struct {
    float own;
    float group;
    int attenuation;
    bool muted;
  } kVolumes[] = {
      {0.5f, 1.0f, -602, false},
      {1.0f, 1.0f, 0, false},
      {0.0f, 1.0f, -10000, true},
      {1.0f, 0.0f, -10000, true},
      {1.0f, 0.5f, -602, false},
      {1.0f, 2.0f, 0, false},
      // Just past a step, where a float logarithm would fall to the step below: the one rule
      // of foundation's VolumeToAttenuation holds for channels too.
      {0.0111814998f, 1.0f, -3902, false},
  };
  for (const auto& c : kVolumes) {
    CSoundChannel& channel = Loaded(kSoundGroupBGM, 1, file);
    Group(kSoundGroupBGM).SetVolume(c.group);
    channel.SetVolume(c.own);
    CSoundBuffer& buffer = channel.GetSound().GetBuffer();
    EXPECT_EQ(buffer.GetVolume(), c.attenuation) << c.own << " x " << c.group;
    EXPECT_EQ(buffer.IsMute(), c.muted) << c.own << " x " << c.group;
  }

  const struct {
    float pan;
    int attenuation;
  } kPans[] = {{0.5f, 602},     {-0.5f, -602}, {1.0f, 10000},
               {-1.0f, -10000}, {0.0f, 0},     {3.0f, 10000}};
  for (const auto& c : kPans) {
    CSoundChannel& channel = Loaded(kSoundGroupSE, 0, file);
    channel.SetPan(c.pan);
    EXPECT_EQ(channel.GetSound().GetBuffer().GetPan(), c.attenuation) << c.pan;
  }

  CSoundChannel& channel = Loaded(kSoundGroupSE, 0, file);
  channel.SetFrequency(2.0f);
  EXPECT_EQ(channel.GetFrequency(), 1.0f);
  EXPECT_EQ(channel.GetSound().GetBuffer().GetFrequency(), kRate);
  channel.SetFrequency(0.5f);
  EXPECT_EQ(channel.GetSound().GetBuffer().GetFrequency(), kRate / 2);
  Group(kSoundGroupSE).CreateChannel(5);
  EXPECT_EQ(Group(kSoundGroupSE).GetChannel(5)->SetFrequency(0.5f), -1);
}

// The group's volume 0 mutes every channel it holds, and channels made later.
TEST_F(SoundSystemTest, AGroupVolumeOfZeroMutesTheGroup) {
  const CFilePath file = Tone("tone.wav", 500);
  CSoundChannel& before = Loaded(kSoundGroupVoice, 0, file);
  Group(kSoundGroupVoice).SetVolume(0.0f);
  CSoundChannel& after = Loaded(kSoundGroupVoice, 1, file);
  EXPECT_TRUE(before.GetSound().GetBuffer().IsMute());
  EXPECT_TRUE(after.GetSound().GetBuffer().IsMute());
  EXPECT_FALSE(Loaded(kSoundGroupSE, 0, file).GetSound().GetBuffer().IsMute());
}

// The decoder follows the extension whatever its case; the buffer follows the length.
TEST_F(SoundSystemTest, LoadingPicksTheDecoderByExtensionAndTheBufferByLength) {
  const CFilePath ogg = Write(
      "BGM01.OGG", sound_writer::OggVorbisFile(1, 22050, test_support::Sine(440, 22050, 22050)));
  CSoundObject sound;
  EXPECT_EQ(sound.Load(ogg, false), 0);
  EXPECT_TRUE(sound.IsLoaded());

  EXPECT_EQ(sound.Load(Tone("short.wav", 1500), false), 0);
  EXPECT_FALSE(sound.IsStreamed());
  EXPECT_EQ(sound.Load(Tone("exact.wav", 2000, 8000), false), 0);
  EXPECT_TRUE(sound.IsStreamed());
  EXPECT_EQ(sound.Load(Tone("long.wav", 60000, 8000), false), 0);
  EXPECT_TRUE(sound.IsStreamed());
  EXPECT_EQ(sound.Load(Tone("long.wav", 60000, 8000), true), 0);
  EXPECT_FALSE(sound.IsStreamed());
  EXPECT_EQ(sound.GetLength(), 60000);
}

// A definition always streams: a short sound named through one is refused by the stream.
TEST_F(SoundSystemTest, ADefinitionOfAShortSoundIsFatal) {
  Tone("short.wav", 1500);
  m_folder.Write("short.txt", "\"short.wav\"");
  CSoundObject sound;
  EXPECT_EQ(FatalReports([&] { sound.Load(CFilePath("short.txt"), false); }),
            CLines{"Sound Error 10148-80"});
}

// A definition holding only the name streams the sound once to its end.
TEST_F(SoundSystemTest, ADefinitionWithoutPairsPlaysToItsEnd) {
  Tone("tune.wav", 2500, 8000);
  m_folder.Write("tune.txt", "// the tune\r\n\"tune.wav\" /* no loop */\r\n");
  CSoundObject sound;
  ASSERT_EQ(sound.Load(CFilePath("tune.txt"), false), 0);
  EXPECT_TRUE(sound.IsStreamed());
  sound.Play();
  Advance(2400);
  EXPECT_TRUE(sound.IsPlaying());
  Advance(400);
  EXPECT_FALSE(sound.IsPlaying());
}

// The definition's text: the name, then pairs; each malformation has its line.
TEST_F(SoundSystemTest, LoopDefinitionsAreReadAsDecimalPairs) {
  const struct {
    const char* text;
    const char* report;
    std::vector<int64_t> offsets;
  } kCases[] = {
      {"\"a.wav\"", "no fatal error", {}},
      {"\"a.wav\" 529200, 176400", "no fatal error", {529200, 176400}},
      {"\"a.wav\" 0100,0 7,0007", "no fatal error", {100, 0, 7, 7}},
      {"a.wav", "Sintax Error 10128-93", {}},
      {"\"a.wav\" x, 1", "Sintax Error 10128-112", {}},
      {"\"a.wav\" 100 200", "Sintax Error 10128-116", {}},
      {"\"a.wav\" 100,", "Sintax Error 10128-121", {}},
      {"\"a.wav\" 100, 2x", "Sintax Error 10128-121", {}},
  };
  for (const auto& c : kCases) {
    const std::string text = c.text;
    CFilePath path;
    std::vector<SoundLoopPair> pairs;
    EXPECT_EQ(FatalReports([&] {
                ParseLoopDefinition(text.c_str(), static_cast<int>(text.size()), path, pairs);
              }).front(),
              c.report)
        << c.text;
    if (std::string(c.report) != "no fatal error") continue;
    EXPECT_EQ(path.GetRawName(), "a.wav");
    std::vector<int64_t> offsets;
    for (const SoundLoopPair& pair : pairs) {
      offsets.push_back(pair.jumpPoint);
      offsets.push_back(pair.jumpTarget);
    }
    EXPECT_EQ(offsets, c.offsets) << c.text;
  }
}

// Extensions other than the three sound kinds, and an empty path, are fatal.
TEST_F(SoundSystemTest, UnknownKindsAreFatal) {
  m_folder.Write("loop.txt", "\"other.txt\"");
  const struct {
    const char* path;
    const char* report;
  } kCases[] = {{"", "Sound Error 10128-60"},
                {"a.mp3", "Sound Error 10128-136"},
                {"loop.txt", "Sound Error 10128-103"}};
  for (const auto& c : kCases) {
    CSoundObject sound;
    EXPECT_EQ(FatalReports([&] { sound.Load(CFilePath(c.path), false); }).front(), c.report)
        << c.path;
  }
}

// Loading the path a static buffer holds rewinds it without reading the file again; the mute
// flag survives every load.
TEST_F(SoundSystemTest, ReloadingTheHeldStaticPathRewindsWithoutReading) {
  const CFilePath file = Tone("click.wav", 500);
  CSoundChannel& channel = Loaded(kSoundGroupSE, 0, file);
  channel.SetMute(true);
  channel.SetVolume(0.5f);
  channel.Play(false);
  Advance(100);
  std::remove(m_folder.File("click.wav").c_str());
  EXPECT_EQ(channel.Load(file, false), 0);
  EXPECT_FALSE(channel.GetSound().IsPlaying());
  EXPECT_FALSE(channel.IsStarted());
  EXPECT_EQ(channel.GetVolume(), 1.0f);
  EXPECT_TRUE(m_headless->messageBoxes.Shown().empty());
  EXPECT_EQ(channel.Load(Tone("other.wav", 500), false), 0);
  EXPECT_TRUE(channel.GetSound().GetBuffer().IsMute());
}

// A second play through the group within its 17 ms hold changes nothing; at 17 ms it applies.
TEST_F(SoundSystemTest, TheGroupHoldsAChannelFor17MsAfterAPlay) {
  CSoundChannel& channel = Loaded(kSoundGroupSystem, 0, Tone("click.wav", 500));
  CSoundPlayParams params;
  params.volume = 0.5f;
  System().Play(kSoundGroupSystem, params);
  EXPECT_EQ(channel.GetVolume(), 0.5f);
  params.volume = 1.0f;
  System().Update(16);
  System().Play(kSoundGroupSystem, params);
  EXPECT_EQ(channel.GetVolume(), 0.5f);
  System().Update(1);
  System().Play(kSoundGroupSystem, params);
  EXPECT_EQ(channel.GetVolume(), 1.0f);
  params.channel = 9;
  EXPECT_EQ(FatalReports([&] { System().Play(kSoundGroupSystem, params); }),
            CLines{"Sound Error 20525-292"});
}

// The started flag stays after a one-shot ended by itself: a play does not repeat it; stop,
// then play, does.
TEST_F(SoundSystemTest, AFinishedOneShotIsNotReplayedUntilStopped) {
  CSoundChannel& channel = Loaded(kSoundGroupSE, 0, Tone("click.wav", 100));
  channel.Play(false);
  Advance(200);
  EXPECT_FALSE(channel.GetSound().IsPlaying());
  EXPECT_TRUE(channel.IsStarted());
  channel.Play(false);
  EXPECT_FALSE(channel.GetSound().IsPlaying());
  channel.Stop();
  channel.Play(false);
  EXPECT_TRUE(channel.GetSound().IsPlaying());
}

// The clock master: a sync play of at least 2000 ms takes the clock, stop gives it back; with
// IsSyncable off nothing takes it; a shorter sound is fatal.
TEST_F(SoundSystemTest, ASyncPlayMakesTheChannelTheClockMaster) {
  CSoundChannel& channel = Loaded(kSoundGroupBGM, 2, Tone("tune.wav", 2000, 8000));
  channel.Play(true);
  int group = 0;
  int index = 0;
  ASSERT_TRUE(GetClockSyncMaster(group, index));
  EXPECT_EQ(group, kSoundGroupBGM);
  EXPECT_EQ(index, 2);
  Advance(500);
  unsigned position = 0;
  ASSERT_TRUE(System().GetPlayPosition(kSoundGroupBGM, 2, position));
  EXPECT_NEAR(position, 500, 20);
  channel.Stop();
  EXPECT_FALSE(IsClockSyncMaster());

  SetConfig([](CSystemConfigValues& values) { values.isSyncable = false; });
  channel.Play(true);
  EXPECT_FALSE(IsClockSyncMaster());
  SetConfig([](CSystemConfigValues& values) { values.isSyncable = true; });

  CSoundChannel& shortOne = Loaded(kSoundGroupBGM, 3, Tone("short.wav", 1999, 8000));
  EXPECT_EQ(FatalReports([&] { shortOne.Play(true); }), CLines{"Sound Error 20523-179"});
  EXPECT_TRUE(shortOne.IsStarted());
}

// Channel spec items: the group kind and index each names, or the line of its refusal.
TEST_F(SoundSystemTest, ChannelSpecItems) {
  const struct {
    const char* item;
    int kind;
    int index;
    const char* report;
  } kCases[] = {
      {"*", 1, -1, "no fatal error"},
      {"BGM*", 3, -1, "no fatal error"},
      {"SE*", 2, -1, "no fatal error"},
      {"VOICE*", 4, -1, "no fatal error"},
      {"SYSTEM*", 5, -1, "no fatal error"},
      {"BGM0", 3, 0, "no fatal error"},
      {"SE12", 2, 12, "no fatal error"},
      {"VOICE7", 4, 7, "no fatal error"},
      {"SYSTEM3", 5, 3, "no fatal error"},
      {"BGM01", 0, 0, "Internal Error 20527-443"},
      {"BGM", 0, 0, "Internal Error 20527-443"},
      {"SE1a", 0, 0, "Internal Error 20527-449"},
      {"VOICE", 0, 0, "Internal Error 20527-455"},
      {"SYSTEM-1", 0, 0, "Internal Error 20527-461"},
      {"bgm1", 0, 0, "Internal Error 20527-465"},
      {"", 0, 0, "Internal Error 20527-465"},
  };
  for (const auto& c : kCases) {
    int kind = 0;
    int index = 0;
    EXPECT_EQ(FatalReports([&] { ParseChannelSpec(c.item, kind, index); }).front(), c.report)
        << c.item;
    if (std::string(c.report) != "no fatal error") continue;
    EXPECT_EQ(kind, c.kind) << c.item;
    EXPECT_EQ(index, c.index) << c.item;
  }
}

// A whole spec is parsed once into its items, in order; an empty one names no channel, and a
// malformed item refuses the whole spec.
TEST_F(SoundSystemTest, ChannelSpecsParseIntoTheirItems) {
  const CChannelSpec spec("SE12,BGM*,*");
  EXPECT_EQ(spec.GetText(), "SE12,BGM*,*");
  ASSERT_EQ(spec.GetItems().size(), 3u);
  const int kExpected[3][2] = {{kSoundGroupSE, 12}, {kSoundGroupBGM, -1}, {1, -1}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(spec.GetItems()[i].kind, kExpected[i][0]) << i;
    EXPECT_EQ(spec.GetItems()[i].index, kExpected[i][1]) << i;
  }
  EXPECT_TRUE(CChannelSpec("").GetItems().empty());
  EXPECT_EQ(FatalReports([] { CChannelSpec("SE1,BGM"); }), CLines{"Internal Error 20527-443"});
}

// A fade to one index makes the channel; a group selector touches only existing channels; a
// clear on a whole group removes each channel while the walk goes on.
TEST_F(SoundSystemTest, SpecsSelectChannels) {
  CSoundVolumeAction fade(0.5, false, 300, easing::Linear);
  System().RunActionOnSpec("SE3", fade);
  ASSERT_TRUE(Group(kSoundGroupSE).HasChannel(3));
  EXPECT_TRUE(Group(kSoundGroupSE).GetChannel(3)->HasVolumeAction());
  System().RunActionOnSpec("SE*", fade);
  EXPECT_FALSE(Group(kSoundGroupSE).HasChannel(0));

  for (int index : {0, 4, 7}) Group(kSoundGroupBGM).CreateChannel(index);
  Group(kSoundGroupVoice).CreateChannel(1);
  CSoundClearAction clear;
  System().RunActionOnSpec("BGM*", clear);
  for (int index : {0, 4, 7}) EXPECT_FALSE(Group(kSoundGroupBGM).HasChannel(index));
  EXPECT_TRUE(Group(kSoundGroupVoice).HasChannel(1));
  System().RunActionOnSpec("*", clear);
  EXPECT_FALSE(Group(kSoundGroupVoice).HasChannel(1));
  EXPECT_FALSE(Group(kSoundGroupSE).HasChannel(3));
  EXPECT_EQ(FatalReports([&] { System().RunActionOnSpec("SE1,BGM", clear); }),
            CLines{"Internal Error 20527-443"});
}

// The rest times WaitSound waits for: -1 while a sound plays ("All", "Play"), the fade's time
// otherwise; busy only where a channel exists.
TEST_F(SoundSystemTest, RestTimesAndBusyChannels) {
  CSoundChannel& playing = Loaded(kSoundGroupBGM, 1, Tone("tune.wav", 2000, 8000));
  CSoundChannel& fading = Loaded(kSoundGroupSE, 1, Tone("click.wav", 500));
  playing.SetLoop(true);
  playing.Play(false);
  CSoundVolumeAction fade(0.0, false, 300, easing::Linear);
  fading.RunAction(fade);
  const struct {
    const char* spec;
    int what;
    unsigned rest;
    bool busy;
  } kCases[] = {
      {"", 1, 0, false},     {"BGM1", 1, kEndless, true}, {"BGM1", 2, kEndless, true},
      {"BGM1", 3, 0, false}, {"SE1", 1, 300, true},       {"SE1", 2, 300, false},
      {"SE1", 3, 300, true}, {"SE1", 4, 0, false},        {"SE1,BGM1", 1, kEndless, true},
      {"SE*", 5, 0, false},  {"SE9", 2, 0, false},        {"*", 3, 300, true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(System().GetRestTime(c.spec, c.what), c.rest) << c.spec << " " << c.what;
    EXPECT_EQ(System().IsBusy(c.spec, c.what), c.busy) << c.spec << " " << c.what;
  }
  System().Update(299);
  EXPECT_EQ(System().GetRestTime("SE1", 3), 1u);
  System().Update(1);
  EXPECT_FALSE(System().IsBusy("SE1", 3));
  EXPECT_EQ(fading.GetVolume(), 0.0f);
}

// Relative fades start from the channel's value and stop at the end of the range.
TEST_F(SoundSystemTest, ARelativeFadeIsClampedAtFullVolume) {
  CSoundChannel& channel = Loaded(kSoundGroupBGM, 0, Tone("tune.wav", 500));
  channel.SetVolume(0.8f);
  CSoundVolumeAction rise(0.5, true, 1000, easing::Linear);
  channel.RunAction(rise);
  channel.UpdateActions(200);
  EXPECT_NEAR(channel.GetVolume(), 0.9f, 1e-6);
  channel.UpdateActions(200);
  EXPECT_EQ(channel.GetVolume(), 1.0f);
  channel.UpdateActions(600);
  EXPECT_EQ(channel.GetVolume(), 1.0f);
  EXPECT_FALSE(channel.HasVolumeAction());
}

// The configuration: volumes and switches at the start, their changes, and the auto-mute.
TEST_F(SoundSystemTest, TheGroupsFollowTheConfiguration) {
  SetConfig([](CSystemConfigValues& values) {
    values.isAutoMute = true;
    values.isPlayVoice = false;
    values.seVolume = 50;
  });
  System().Start();
  const CFilePath file = Tone("tone.wav", 500);
  CSoundChannel& bgm = Loaded(kSoundGroupBGM, 0, file);
  CSoundChannel& se = Loaded(kSoundGroupSE, 0, file);
  se.SetVolume(1.0f);  // a new buffer gets the volume with the next setter
  EXPECT_EQ(se.GetSound().GetBuffer().GetVolume(), -602);
  EXPECT_TRUE(Group(kSoundGroupVoice).IsMute());

  m_shell.mainWindow.Dispatch(nullptr, platform::WM_CONFIG_CHANGED, kConfigBGMVolume, 50);
  EXPECT_EQ(bgm.GetSound().GetBuffer().GetVolume(), -602);
  m_shell.mainWindow.Dispatch(nullptr, platform::WM_CONFIG_CHANGED, kConfigIsPlayBGM, 0);
  EXPECT_TRUE(bgm.GetSound().GetBuffer().IsMute());
  m_shell.mainWindow.Dispatch(nullptr, platform::WM_CONFIG_CHANGED, kConfigIsPlayBGM, 1);
  EXPECT_FALSE(bgm.GetSound().GetBuffer().IsMute());
  m_shell.mainWindow.Dispatch(nullptr, platform::WM_CONFIG_CHANGED, kConfigIsUseSound, 0);
  EXPECT_FALSE(bgm.GetSound().GetBuffer().IsMute());

  m_shell.mainWindow.Dispatch(nullptr, platform::WM_ACTIVATE, platform::WA_INACTIVE, 0);
  for (int kind : {kSoundGroupSE, kSoundGroupBGM, kSoundGroupVoice, kSoundGroupSystem})
    EXPECT_TRUE(Group(kind).IsMute()) << kind;
  m_shell.mainWindow.Dispatch(nullptr, platform::WM_ACTIVATE, platform::WA_ACTIVE, 0);
  EXPECT_FALSE(Group(kSoundGroupBGM).IsMute());
  EXPECT_FALSE(Group(kSoundGroupSE).IsMute());
  EXPECT_TRUE(Group(kSoundGroupVoice).IsMute());
  System().Stop();
  EXPECT_FALSE(Group(kSoundGroupBGM).HasChannel(0));
}

// While sound is disabled the groups hold nothing and the specs do nothing; a channel made
// before sound was switched off is out of reach until it is on again.
TEST_F(SoundSystemTest, DisabledSoundDoesNothing) {
  CSoundChannel& before = Loaded(kSoundGroupBGM, 2, Tone("tune.wav", 2000, 8000));
  before.Play(false);
  platform::SetSoundDeviceAvailable(false);
  CSoundVolumeAction fade(0.5, false, 300, easing::Linear);
  System().RunActionOnSpec("SE3", fade);
  System().LoadChannel(kSoundGroupSE, 1, Tone("tone.wav", 500));
  EXPECT_FALSE(System().HasChannel(kSoundGroupSE, 3));
  EXPECT_FALSE(System().HasChannel(kSoundGroupSE, 1));
  EXPECT_FALSE(System().HasChannel(kSoundGroupBGM, 2));
  EXPECT_EQ(System().GetChannel(kSoundGroupBGM, 2), nullptr);
  EXPECT_EQ(System().GetRestTime("*", 1), 0u);
  EXPECT_FALSE(System().IsBusy("*", 1));
  platform::SetSoundDeviceAvailable(true);
  EXPECT_EQ(System().GetRestTime("BGM2", 1), kEndless);
}

// A prepared channel has one owner: the first apply hands it to the group, after which the
// action loads as a plain load would; a clone never holds it.
TEST_F(SoundSystemTest, APreloadHandsItsPreparedChannelOverOnce) {
  const CFilePath file = Tone("voice.wav", 500);
  CSoundPreloadAction preload(file, kLoadReload);
  preload.Prepare();
  ASSERT_TRUE(preload.HasPreparedChannel());
  const std::unique_ptr<CSoundAction> clone = preload.CloneAction();
  EXPECT_FALSE(static_cast<CSoundPreloadAction&>(*clone).HasPreparedChannel());

  Group(kSoundGroupVoice).CreateChannel(2);
  System().RunActionOnSpec("VOICE2", preload);
  EXPECT_FALSE(preload.HasPreparedChannel());
  CSoundChannel* swapped = Group(kSoundGroupVoice).GetChannel(2);
  ASSERT_NE(swapped, nullptr);
  EXPECT_TRUE(swapped->GetSound().IsLoaded());
  EXPECT_EQ(swapped->GetIndex(), 2);

  System().RunActionOnSpec("VOICE3", *clone);
  EXPECT_TRUE(Group(kSoundGroupVoice).GetChannel(3)->GetSound().IsLoaded());
  CSoundPreloadAction unused(file, kLoadReload);
  unused.Prepare();
}

// The play action's overlap and flow rules on playing BGM and SE channels.
TEST_F(SoundSystemTest, PlayOverlapAndFlowRules) {
  const CFilePath file = Tone("tune.wav", 2000, 8000);
  const struct {
    int group;
    int overlap;
    int flow;
    bool restarts;
    bool loops;
  } kCases[] = {
      {kSoundGroupBGM, kPlayContinue, kFlowAuto, false, true},
      {kSoundGroupBGM, kPlayReplay, kFlowAuto, true, true},
      {kSoundGroupBGM, kPlayAuto, kFlowAuto, false, true},
      {kSoundGroupSE, kPlayAuto, kFlowAuto, true, false},
      {kSoundGroupSE, kPlayContinue, kFlowAuto, false, false},
      {kSoundGroupSE, kPlayReplay, kFlowRepeat, true, true},
      {kSoundGroupBGM, kPlayReplay, kFlowOnce, true, false},
  };
  for (const auto& c : kCases) {
    CSoundChannel& channel = Loaded(c.group, 0, file);
    CSoundPlayAction first(0.5, 0, 1, c.flow, kPlayReplay, false);
    channel.RunAction(first);
    Advance(300);
    CSoundPlayAction second(1.0, 0, 1, c.flow, c.overlap, false);
    channel.RunAction(second);
    EXPECT_EQ(channel.GetVolume(), c.restarts ? 1.0f : 0.5f) << c.group << " " << c.overlap;
    EXPECT_EQ(channel.GetSound().GetPosition() < 100, c.restarts) << c.group << " " << c.overlap;
    EXPECT_EQ(channel.GetSound().GetBuffer().IsLoop(), c.loops) << c.group << " " << c.flow;
    channel.Stop();
  }
}

// SoundFrequency above 100 % plays at the sound's own rate.
TEST_F(SoundSystemTest, AFrequencyAbove100PercentIsTheOwnRate) {
  CSoundChannel& channel = Loaded(kSoundGroupSE, 0, Tone("click.wav", 500));
  CSoundFrequencyAction faster(1.5, false, 0, easing::Linear);
  channel.RunAction(faster);
  EXPECT_FALSE(channel.HasFrequencyAction());
  EXPECT_EQ(channel.GetFrequency(), 1.0f);
  EXPECT_EQ(channel.GetSound().GetBuffer().GetFrequency(), kRate);
}

// A load with "Continue" skips the path the channel holds, even when that load had failed;
// "Static" loads a long sound whole, the ready state's preload streams it.
TEST_F(SoundSystemTest, LoadOverlapAndBufferRules) {
  m_headless->messageBoxes.QueueAnswer(platform::MessageBoxAnswer::Yes);
  const CFilePath missing("missing.wav");
  CSoundLoadAction load(missing, kLoadContinue, kBufferAuto);
  System().RunActionOnSpec("SE1", load);
  EXPECT_EQ(m_headless->messageBoxes.Shown().size(), 1u);
  System().RunActionOnSpec("SE1", load);
  EXPECT_EQ(m_headless->messageBoxes.Shown().size(), 1u);
  EXPECT_FALSE(Group(kSoundGroupSE).GetChannel(1)->GetSound().IsLoaded());

  const CFilePath longOne = Tone("long.wav", 60000, 8000);
  CSoundLoadAction whole(longOne, kLoadReload, kBufferStatic);
  System().RunActionOnSpec("BGM1", whole);
  EXPECT_FALSE(Group(kSoundGroupBGM).GetChannel(1)->GetSound().IsStreamed());
  CSoundPreloadAction ahead(longOne, kLoadReload);
  ahead.Prepare();
  System().RunActionOnSpec("BGM2", ahead);
  EXPECT_TRUE(Group(kSoundGroupBGM).GetChannel(2)->GetSound().IsStreamed());
}

}  // namespace
