// The SDL sound device mixes in its callback: under SDL's dummy driver a playing voice's cursor
// advances in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/audio_device.h"
#include "platform/audio_mixer.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/alsa_mixer.h"
#include "platform/sdl/sdl_devices.h"
#include "tests/support/patience.h"

namespace {

TEST(SdlAudioTest, APlayingVoiceAdvancesInRealTime) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::sdl::InstallSdlDevices();
  std::string error;
  ASSERT_TRUE(platform::AudioDevice().Open(error)) << error;
  EXPECT_EQ(platform::AudioDevice().DriverName(), "dummy");
  const platform::PcmFormat format{1, 2, 44100, 176400, 4, 16};
  platform::CAudioVoice* voice = nullptr;
  ASSERT_EQ(platform::AudioMixer().CreateVoice(format, 176400, 0, &voice), platform::kDsOk);
  voice->Play(platform::kVoicePlayLooping);
  uint32_t cursor = 0;
  test_support::CPatience waiting(std::chrono::seconds(5));
  while (cursor < 4 * 4410 && waiting.Lasts()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    voice->GetCurrentPosition(&cursor, nullptr);
  }
  EXPECT_GE(cursor, 4u * 4410);  // at least 100 ms played
  platform::AudioMixer().ReleaseVoice(voice);
  platform::sdl::ShutdownSdlDevices();
  platform::headless::InstallHeadless();
}

// The desktop mixer through ALSA: on a machine without a card (CI) both lines answer false,
// with a sound server or a card they read within their range; ALSA prints nothing either way,
// and a line kind the mixer does not know answers false.
TEST(SdlAudioTest, DesktopMixerReadsQuietly) {
  testing::internal::CaptureStderr();
  for (const int kind : {platform::kMixerSpeakers, platform::kMixerWaveOut}) {
    platform::MixerLineState state;
    if (platform::sdl::ReadAlsaMixerLine(kind, state)) {
      EXPECT_TRUE(state.hasVolume || state.hasSwitch) << kind;
      EXPECT_LE(state.volume, state.maximum) << kind;
    }
  }
  platform::MixerLineState state;
  state.volume = 7;
  EXPECT_FALSE(platform::sdl::ReadAlsaMixerLine(3, state));
  EXPECT_EQ(state.volume, 7u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
