#include <gtest/gtest.h>

#include <memory>

#include "platform/audio_mixer.h"
#include "sound/sound_buffer.h"
#include "sound/sound_device.h"
#include "sound/static_buffer.h"
#include "sound/wave_decoder.h"
#include "tests/sound/sound_fixture.h"

namespace {

class DeviceTest : public sound_test::SoundTest {};

// Each buffer holds a use of the shared device; the device lives while any use is held.
TEST_F(DeviceTest, BuffersAndTheApplicationShareOneDevice) {
  CSoundDeviceUse application;
  {
    auto first = std::make_unique<CSoundStaticBuffer>();
    auto second = std::make_unique<CSoundNullBuffer>();
    EXPECT_EQ(CSoundDevice::UseCount(), 3);
    EXPECT_EQ(m_headless->audio.OpenCount(), 1);
    EXPECT_EQ(CSoundDevice::Shared()->GetResult(), kSoundDeviceOpened);
  }
  EXPECT_EQ(CSoundDevice::UseCount(), 1);
  EXPECT_TRUE(m_headless->audio.IsOpen());
}

// A device that cannot be opened leaves result 3 and buffers that do not open.
TEST_F(DeviceTest, ARefusedDeviceLeavesBuffersClosed) {
  m_headless->audio.RefuseOpen(true);
  CSoundStaticBuffer buffer;
  EXPECT_EQ(CSoundDevice::Shared()->GetResult(), kSoundDeviceMissing);
  EXPECT_EQ(CSoundDevice::Shared()->GetMixer(), nullptr);
  EXPECT_FALSE(buffer.Open(nullptr));
  EXPECT_EQ(buffer.SetVolume(-100), 1);
}

// The keep-alive is a looping silent second of 22050 Hz 16-bit stereo.
TEST_F(DeviceTest, TheKeepAliveLoopsSilence) {
  CSoundDeviceUse use;
  CSoundKeepAlive keepAlive;
  keepAlive.Play();  // nothing before Create
  EXPECT_EQ(keepAlive.Stop(), 0u);
  keepAlive.Create(*use.Device().GetMixer());
  ASSERT_TRUE(keepAlive.IsCreated());
  EXPECT_EQ(keepAlive.Voice()->Size(), 88200u);
  EXPECT_EQ(keepAlive.Voice()->Format().samplesPerSec, 22050u);
  keepAlive.Play();
  m_headless->audio.StartCapture();
  Advance(1500);
  uint32_t status = 0;
  const_cast<platform::CAudioVoice*>(keepAlive.Voice())->GetStatus(&status);
  EXPECT_EQ(status, platform::kVoiceStatusPlaying | platform::kVoiceStatusLooping);
  EXPECT_EQ(Captured(), std::vector<int16_t>(Captured().size(), 0));
  EXPECT_EQ(keepAlive.Release(), 1);
  EXPECT_FALSE(keepAlive.IsCreated());
}

// The headless device's capture written as a WAVE file reads back as the mix.
TEST_F(DeviceTest, TheCaptureWritesAsAWaveFile) {
  CSoundDeviceUse use;
  m_headless->audio.StartCapture();
  platform::CAudioVoice* voice = nullptr;
  const platform::PcmFormat format{1, 2, 44100, 176400, 4, 16};
  ASSERT_EQ(use.Device().GetMixer()->CreateVoice(format, 4000, 0, &voice), platform::kDsOk);
  void* data = nullptr;
  uint32_t bytes = 0;
  voice->Lock(0, 4000, &data, &bytes, nullptr, nullptr);
  for (uint32_t i = 0; i < bytes; ++i) static_cast<uint8_t*>(data)[i] = static_cast<uint8_t>(i * 7);
  voice->Play(platform::kVoicePlayLooping);
  Advance(50);
  use.Device().GetMixer()->ReleaseVoice(voice);
  ASSERT_TRUE(m_headless->audio.WriteCaptureWave(m_folder.File("mix.wav")));
  CSoundWaveDecoder decoder;
  ASSERT_EQ(decoder.Open(CFilePath("mix.wav")), 0);
  ASSERT_EQ(decoder.GetDataSize(), Captured().size() * 2);
  std::vector<int16_t> read(Captured().size());
  ASSERT_EQ(decoder.Read(read.data(), static_cast<unsigned>(read.size() * 2)), read.size() * 2);
  EXPECT_EQ(read, Captured());
}

// The mixer's percent rule: to the nearest percent of the range; an empty range answers false.
TEST(MixerControl, PercentOfTheRange) {
  int percent = -1;
  EXPECT_TRUE(MixerVolumePercent(32767, 0, 65535, percent));
  EXPECT_EQ(percent, 50);
  EXPECT_TRUE(MixerVolumePercent(65535, 0, 65535, percent));
  EXPECT_EQ(percent, 100);
  percent = -1;
  EXPECT_FALSE(MixerVolumePercent(7, 7, 7, percent));
  EXPECT_EQ(percent, -1);
  CMixerControl speakers(1);
  EXPECT_FALSE(speakers.GetVolume(percent));
  EXPECT_FALSE(speakers.GetMute(percent));
}

}  // namespace
