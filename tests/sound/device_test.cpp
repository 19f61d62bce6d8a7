#include <gtest/gtest.h>

#include <memory>

#include "platform/audio_device.h"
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
}

// A device whose desktop mixer has a speaker line with volume and switch and a wave line with a
// volume only.
class CMixerDevice final : public platform::IAudioDevice {
 public:
  bool Open(std::string&) override { return false; }
  void Close() override {}
  std::string DriverName() const override { return "test"; }
  bool ReadMixerLine(int kind, platform::MixerLineState& state) override {
    if (kind == platform::kMixerSpeakers) {
      state = {true, 32767, 0, 65535, true, speakersOn};
      return true;
    }
    if (kind == platform::kMixerWaveOut) {
      state = {true, 3, 0, 87, false, true};
      return true;
    }
    return false;
  }
  bool speakersOn = false;
};

// The controls answer from the device's mixer; a missing line or control, another kind or a
// device without a mixer answers false and leaves the output alone.
TEST(MixerControl, AnswersFromTheDesktopMixer) {
  platform::IAudioDevice& before = platform::AudioDevice();
  CMixerDevice device;
  platform::InstallAudioDevice(&device);
  int percent = -1;
  int muted = -1;
  CMixerControl speakers(1);
  EXPECT_TRUE(speakers.GetVolume(percent));
  EXPECT_EQ(percent, 50);
  EXPECT_TRUE(speakers.GetMute(muted));
  EXPECT_EQ(muted, 1);
  device.speakersOn = true;
  EXPECT_TRUE(speakers.GetMute(muted));
  EXPECT_EQ(muted, 0);
  CMixerControl wave(2);
  EXPECT_TRUE(wave.GetVolume(percent));
  EXPECT_EQ(percent, 3);
  muted = -1;
  EXPECT_FALSE(wave.GetMute(muted));
  CMixerControl other(3);
  EXPECT_FALSE(other.GetVolume(percent));
  EXPECT_FALSE(other.GetMute(muted));
  EXPECT_EQ(percent, 3);
  EXPECT_EQ(muted, -1);
  // The device in force before (the tests' own) has no desktop.
  platform::InstallAudioDevice(&before);
  EXPECT_FALSE(speakers.GetVolume(percent));
  EXPECT_FALSE(speakers.GetMute(muted));
}

}  // namespace
