#include "platform/audio_mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/timer_service.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/wave_files.h"

namespace {

using platform::CAudioVoice;
using platform::PcmFormat;

PcmFormat Pcm(int channels, int rate, int bits) {
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  return {1,
          static_cast<uint16_t>(channels),
          static_cast<uint32_t>(rate),
          static_cast<uint32_t>(rate * align),
          align,
          static_cast<uint16_t>(bits)};
}

// A voice of the given format holding `bytes`, released with the fixture.
class MixerTest : public testing::Test {
 protected:
  void SetUp() override {
    m_headless = &platform::headless::InstallHeadless();
    std::string error;
    ASSERT_TRUE(m_headless->audio.Open(error));
    m_headless->audio.StartCapture();
  }
  void TearDown() override {
    for (CAudioVoice* voice : m_voices) platform::AudioMixer().ReleaseVoice(voice);
    m_headless->audio.Close();
  }

  CAudioVoice* Voice(const PcmFormat& format, const void* data, size_t bytes,
                     uint32_t flags = platform::kVoiceCtrlFrequency | platform::kVoiceCtrlPan |
                                      platform::kVoiceCtrlVolume) {
    CAudioVoice* voice = nullptr;
    EXPECT_EQ(
        platform::AudioMixer().CreateVoice(format, static_cast<uint32_t>(bytes), flags, &voice),
        platform::kDsOk);
    if (voice == nullptr) return nullptr;
    m_voices.push_back(voice);
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0;
    uint32_t secondBytes = 0;
    EXPECT_EQ(
        voice->Lock(0, static_cast<uint32_t>(bytes), &first, &firstBytes, &second, &secondBytes),
        platform::kDsOk);
    std::memcpy(first, data, firstBytes);
    voice->Unlock(first, firstBytes, second, secondBytes);
    return voice;
  }
  CAudioVoice* Voice16(int channels, int rate, const std::vector<int16_t>& samples) {
    return Voice(Pcm(channels, rate, 16), samples.data(), samples.size() * 2);
  }

  // Advances the virtual clock until exactly `frames` more output frames are mixed.
  void MixFrames(uint64_t frames) {
    m_target += frames;
    const uint64_t due = (m_target * 1'000'000 + 44099) / 44100;
    m_headless->clock.AdvanceMicroseconds(due - m_headless->clock.NowMicroseconds());
    ASSERT_EQ(Captured().size(), (m_target - m_captureStart) * 2);
  }
  void RestartCapture() {
    m_headless->audio.StartCapture();
    m_captureStart = m_target;
  }
  const std::vector<int16_t>& Captured() const { return m_headless->audio.Capture(); }

  platform::headless::CHeadlessPlatform* m_headless = nullptr;
  std::vector<CAudioVoice*> m_voices;
  uint64_t m_target = 0;        // output frames mixed since the device opened
  uint64_t m_captureStart = 0;  // the first of them captured
};

std::vector<double> LeftChannel(const std::vector<int16_t>& stereo, size_t frames) {
  std::vector<double> out;
  for (size_t i = 0; i < frames; ++i) out.push_back(stereo[2 * i]);
  return out;
}

// A full-level voice at the output rate passes its samples through untouched.
TEST_F(MixerTest, AVoiceAtFullLevelAndTheOutputRateEqualsItsData) {
  const auto data = test_support::Noise(2 * 2000, 7);
  Voice16(2, 44100, data)->Play(0);
  MixFrames(2000);
  EXPECT_EQ(Captured(), data);
  MixFrames(10);  // a one-shot voice ends and leaves silence
  EXPECT_EQ(Captured().back(), 0);
}

// Two voices add exactly and the sum saturates once, at both ends of the range.
TEST_F(MixerTest, TwoVoicesSumExactlyAndSaturate) {
  const std::vector<int16_t> a = {1000, -2000, 30000, -30000, 32767, -32768};
  const std::vector<int16_t> b = {-7, 2500, 2767, -2768, 1, -1};
  Voice16(2, 44100, a)->Play(0);
  Voice16(2, 44100, b)->Play(0);
  MixFrames(3);
  const std::vector<int16_t> expected = {993, 500, 32767, -32768, 32767, -32768};
  EXPECT_EQ(Captured(), expected);
}

// Volume and pan scale each side by 10^(mB / 2000), as sox scales its inputs.
TEST_F(MixerTest, VolumeAndPanMatchSoxAtTheSameGains) {
  ASSERT_EQ(std::system("command -v sox > /dev/null"), 0) << "sox is a test dependency";
  constexpr size_t kFrames = 4000;
  std::vector<int16_t> a = test_support::Noise(kFrames * 2, 11);
  std::vector<int16_t> b = test_support::Noise(kFrames * 2, 12);
  for (int16_t& sample : a) sample = static_cast<int16_t>(sample / 2);
  for (int16_t& sample : b) sample = static_cast<int16_t>(sample / 2);
  CAudioVoice* first = Voice16(2, 44100, a);
  CAudioVoice* second = Voice16(2, 44100, b);
  first->SetVolume(-602);
  first->SetPan(602);
  second->SetVolume(-1500);
  second->SetPan(-10000);
  first->Play(0);
  second->Play(0);
  MixFrames(kFrames);

  test_support::CTemporaryFolder folder("mixer");
  auto gain = [](int mB) { return std::pow(10.0, mB / 2000.0); };
  const double gains[2][2] = {{gain(-602 - 602), gain(-602)}, {gain(-1500), gain(-1500 - 10000)}};
  for (int side = 0; side < 2; ++side) {
    std::vector<int16_t> monoA;
    std::vector<int16_t> monoB;
    for (size_t i = 0; i < kFrames; ++i) {
      monoA.push_back(a[2 * i + side]);
      monoB.push_back(b[2 * i + side]);
    }
    const std::string fileA = folder.Write("a.wav", test_support::PcmWave(1, 44100, monoA));
    const std::string fileB = folder.Write("b.wav", test_support::PcmWave(1, 44100, monoB));
    const std::string out = folder.File("out.raw");
    const std::string command = "sox -D -m -v " + std::to_string(gains[0][side]) + " " + fileA +
                                " -v " + std::to_string(gains[1][side]) + " " + fileB +
                                " -t raw -e signed-integer -b 16 -L " + out + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string bytes = folder.Read("out.raw");
    ASSERT_EQ(bytes.size(), kFrames * 2);
    int worst = 0;
    for (size_t i = 0; i < kFrames; ++i) {
      int16_t expected;
      std::memcpy(&expected, bytes.data() + 2 * i, 2);
      worst = std::max(worst, std::abs(expected - Captured()[2 * i + side]));
    }
    EXPECT_LE(worst, 1) << "side " << side;
  }
}

// A voice at half the output rate is resampled: a 1 kHz tone stays 1 kHz; at a quarter of the
// output rate it plays an octave lower and lasts twice as long.
TEST_F(MixerTest, TheRateRatioResamplesByLinearInterpolation) {
  const auto tone = test_support::Sine(1000, 22050, 22050);
  CAudioVoice* voice = Voice16(1, 22050, tone);
  voice->Play(0);
  MixFrames(44100);
  const auto atOwnRate = LeftChannel(Captured(), 44100);
  EXPECT_GT(test_support::Goertzel(atOwnRate, 1000, 44100),
            100 * test_support::Goertzel(atOwnRate, 900, 44100));
  EXPECT_GT(test_support::Goertzel(atOwnRate, 1000, 44100),
            100 * test_support::Goertzel(atOwnRate, 1100, 44100));
  EXPECT_EQ(Captured()[2 * 44099 + 1], Captured()[2 * 44099]);  // mono feeds both sides

  RestartCapture();
  voice->SetCurrentPosition(0);
  voice->SetFrequency(11025);
  voice->Play(0);
  MixFrames(88200 + 10);
  const auto slowed = LeftChannel(Captured(), 88200);
  EXPECT_GT(test_support::Goertzel(slowed, 500, 44100),
            100 * test_support::Goertzel(slowed, 450, 44100));
  EXPECT_GT(test_support::Goertzel(slowed, 500, 44100),
            100 * test_support::Goertzel(slowed, 550, 44100));
  uint32_t status = 1;
  voice->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  for (size_t i = 88200; i < 88210; ++i) EXPECT_EQ(Captured()[2 * i], 0) << i;
}

// Attenuations below the -10000 floor are silence; 8-bit voices centre on 128.
TEST_F(MixerTest, AttenuationsBelowTheFloorAreSilent) {
  const std::vector<int16_t> loud(2 * 64, 32767);
  for (int volume : {-10001, -13847}) {
    CAudioVoice* voice = Voice16(2, 44100, loud);
    EXPECT_EQ(voice->SetVolume(volume), platform::kDsOk);
    voice->Play(0);
  }
  const std::vector<uint8_t> quiet(64, 128);
  Voice(Pcm(1, 44100, 8), quiet.data(), quiet.size())->Play(0);
  MixFrames(64);
  EXPECT_EQ(Captured(), std::vector<int16_t>(128, 0));
  EXPECT_FLOAT_EQ(platform::AttenuationToAmplitude(-10000), 1e-5f);
  EXPECT_EQ(platform::AttenuationToAmplitude(-10001), 0.0f);
}

// The play cursor moves only past mixed frames; a lock across the end of the ring comes in two
// regions.
TEST_F(MixerTest, TheCursorFollowsTheMixAndLocksSplitAtTheWrap) {
  const std::vector<int16_t> data(2 * 100, 5);
  CAudioVoice* voice = Voice16(2, 44100, data);
  voice->Play(platform::kVoicePlayLooping);
  uint32_t play = 1;
  voice->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 0u);
  MixFrames(130);
  voice->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 30u * 4);
  void* first = nullptr;
  void* second = nullptr;
  uint32_t firstBytes = 0;
  uint32_t secondBytes = 0;
  ASSERT_EQ(voice->Lock(392, 16, &first, &firstBytes, &second, &secondBytes), platform::kDsOk);
  EXPECT_EQ(firstBytes, 8u);
  EXPECT_EQ(secondBytes, 8u);
  EXPECT_EQ(static_cast<uint8_t*>(first) - static_cast<uint8_t*>(second), 392);
}

// Planned faults: refused controls k times, then a lost voice once until restored.
TEST_F(MixerTest, PlannedFaultsAnswerTheirCodes) {
  m_headless->audio.PlanControlRefusals(2);
  CAudioVoice* voice = nullptr;
  const PcmFormat format = Pcm(2, 44100, 16);
  EXPECT_EQ(platform::AudioMixer().CreateVoice(format, 400, 0xE0, &voice),
            platform::kDsErrControlUnavail);
  EXPECT_EQ(platform::AudioMixer().CreateVoice(format, 400, 0xC0, &voice),
            platform::kDsErrControlUnavail);
  const std::vector<int16_t> data(200, 1);
  voice = Voice(format, data.data(), 400, 0x80);
  ASSERT_NE(voice, nullptr);
  EXPECT_EQ(voice->Flags(), 0x80u);
  EXPECT_EQ(voice->SetFrequency(22050), platform::kDsErrControlUnavail);
  m_headless->audio.PlanBufferLoss();
  EXPECT_EQ(voice->Play(0), platform::kDsErrBufferLost);
  EXPECT_EQ(voice->Play(0), platform::kDsErrBufferLost);
  voice->Restore();
  EXPECT_EQ(voice->Play(0), platform::kDsOk);
  const PcmFormat wide = Pcm(2, 44100, 24);
  EXPECT_EQ(platform::AudioMixer().CreateVoice(wide, 600, 0, &voice), platform::kDsErrBadFormat);
}

// ---- Timers ----

struct TickLog {
  std::vector<uint64_t> times;
  std::vector<size_t> mixed;
  int killAt = 0;
  uint32_t sleepOnFirst = 0;
  platform::headless::CHeadlessPlatform* headless = nullptr;
};

void LogTick(uint32_t id, void* user) {
  auto& log = *static_cast<TickLog*>(user);
  log.times.push_back(platform::Clock().NowMicroseconds());
  log.mixed.push_back(log.headless->audio.Capture().size() / 2);
  if (log.times.size() == 1 && log.sleepOnFirst != 0)
    platform::Clock().SleepMilliseconds(log.sleepOnFirst);
  if (static_cast<int>(log.times.size()) == log.killAt) platform::TimerService().Kill(id);
}

// On the virtual clock each tick runs when the mix has reached its due time.
TEST_F(MixerTest, VirtualTimersRunWhenTheMixReachesTheirTime) {
  TickLog log;
  log.headless = m_headless;
  ASSERT_NE(platform::TimerService().SetEvent(100, &LogTick, &log), 0u);
  m_headless->clock.AdvanceMilliseconds(350);
  EXPECT_EQ(log.times, (std::vector<uint64_t>{100000, 200000, 300000}));
  EXPECT_EQ(log.mixed, (std::vector<size_t>{4410, 8820, 13230}));
  EXPECT_EQ(Captured().size(), 2u * 15435);
}

// A tick that comes late is not caught up; a callback may kill its own timer.
TEST_F(MixerTest, LateTicksAreSkippedAndACallbackMayKillItsTimer) {
  TickLog log;
  log.headless = m_headless;
  log.sleepOnFirst = 250;
  log.killAt = 3;
  platform::TimerService().SetEvent(100, &LogTick, &log);
  m_headless->clock.AdvanceMilliseconds(1000);
  EXPECT_EQ(log.times, (std::vector<uint64_t>{100000, 400000, 500000}));
  EXPECT_EQ(m_headless->timers.Count(), 0u);
}

// The worker-thread timers: Kill from another thread waits out a callback in progress; Kill
// from the callback itself ends the timer at once.
TEST(ThreadTimers, KillEndsTheCallbackFromAnyThread) {
  platform::InstallTimerService(nullptr);
  struct State {
    std::atomic<int> calls{0};
    std::atomic<bool> inside{false};
  } state;
  auto slow = [](uint32_t, void* user) {
    auto& s = *static_cast<State*>(user);
    s.inside = true;
    ++s.calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    s.inside = false;
  };
  const uint32_t id = platform::TimerService().SetEvent(1, slow, &state);
  while (!state.inside) std::this_thread::yield();
  platform::TimerService().Kill(id);
  EXPECT_FALSE(state.inside);
  const int calls = state.calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(state.calls, calls);

  struct Self {
    std::atomic<int> calls{0};
  } self;
  auto selfKill = [](uint32_t timer, void* user) {
    if (++static_cast<Self*>(user)->calls == 3) platform::TimerService().Kill(timer);
  };
  platform::TimerService().SetEvent(1, selfKill, &self);
  while (self.calls < 3) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(self.calls, 3);
  platform::headless::InstallHeadless();
}

// Timers made while the worker sleeps until the earliest due time (as streams start while another
// one plays) leave it sleeping on a time of its own, not on a timer the new ones moved: the
// sanitizer build sees a read of the moved timer's memory otherwise.
TEST(ThreadTimers, NewTimersWhileTheWorkerWaits) {
  platform::InstallTimerService(nullptr);
  std::atomic<int> calls{0};
  auto count = [](uint32_t, void* user) { ++*static_cast<std::atomic<int>*>(user); };
  std::vector<uint32_t> ids = {platform::TimerService().SetEvent(60000, count, &calls)};
  for (int i = 0; i < 8; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ids.push_back(platform::TimerService().SetEvent(60000, count, &calls));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (const uint32_t id : ids) platform::TimerService().Kill(id);
  EXPECT_EQ(calls, 0);
  platform::headless::InstallHeadless();
}

}  // namespace
