// The sound commands and WaitSound in running scripts, over the real sound system on the
// headless device: the demo's loop scene, fades on the captured mix, waits, ready blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/system_config.h"
#include "decor/core/stage.h"
#include "platform/audio_device.h"
#include "sound/sound_device.h"
#include "sound/sound_system.h"
#include "tests/support/stage_runner.h"
#include "tests/support/wave_files.h"

namespace {

using CNotes = std::vector<std::string>;

constexpr int kRate = 44100;
constexpr int kFrameMs = 20;

std::string Bytes(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// A stereo 16-bit WAVE: each part a sine of its frequency for its length, one after another.
std::string Tones(const std::vector<std::pair<double, int>>& parts, double peak = 12000) {
  std::vector<int16_t> samples;
  for (const auto& [hertz, ms] : parts) {
    const std::vector<int16_t> part = test_support::Sine(hertz, kRate, kRate * ms / 1000, 2, peak);
    samples.insert(samples.end(), part.begin(), part.end());
  }
  return Bytes(test_support::PcmWave(2, kRate, samples));
}

class SoundScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    SystemConfig().ResetToDefaults();
    platform::SetSoundDeviceAvailable(true);
    m_use = std::make_unique<CSoundDeviceUse>();
    runner.headless.audio.StartCapture();
  }
  void TearDown() override {
    runner.manager.Shutdown();
    m_use.reset();
    ClearClockSync();
    platform::SetSoundDeviceAvailable(false);
  }
  // Starts "Main" of a script packed in the folder with the members beside it.
  CStage& Start(const std::string& folder, const std::string& script,
                velmora_test::CPackMembers members = {}) {
    members.insert(members.begin(), {"Main.txt", script});
    velmora_test::WriteScriptPack(folder, members, false);
    return runner.Start(
        std::make_unique<CStage>(CFilePath(folder + "\\Main.txt"), CCommandValue("Main")));
  }
  CSoundSystem& Sound() { return static_cast<CSoundSystem&>(runner.manager.GetSound()); }
  // The left channel of the captured mix from a frame on, as doubles.
  std::vector<double> Left(size_t from, size_t count) const {
    const std::vector<int16_t>& capture = runner.headless.audio.Capture();
    std::vector<double> out;
    for (size_t i = from; i < from + count && 2 * i < capture.size(); ++i)
      out.push_back(capture[2 * i]);
    return out;
  }
  // The first captured frame that is not silent.
  size_t FirstSound() const {
    const std::vector<int16_t>& capture = runner.headless.audio.Capture();
    for (size_t i = 0; i < capture.size(); ++i) {
      if (capture[i] != 0) return i / 2;
    }
    return capture.size() / 2;
  }

  velmora_test::CStageRunner runner;
  std::unique_ptr<CSoundDeviceUse> m_use;
};

double Rms(const std::vector<double>& samples) {
  double sum = 0;
  for (double sample : samples) sum += sample * sample;
  return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// The demo's scene plays one second of 440 Hz, then loops two seconds of 660 Hz: each 100 ms
// holds the right tone, and no seam makes a step larger than the steepest slope of the sine.
TEST_F(SoundScriptTest, TheDemoSceneLoopsTheThemeWithoutSeams) {
  Start("SoundScene",
        velmora_test::PackedScriptText(VELMORA_TEST_SOURCE_DIR "/../demo/scenes/sound.txt"),
        {{"Theme.txt", "\"SoundScene\\\\Theme.wav\" 529200, 176400"},
         {"Theme.wav", Tones({{440, 1000}, {660, 2000}})}});
  runner.RunFrames(kFrameMs, 560);
  EXPECT_TRUE(runner.headless.messageBoxes.Shown().empty());
  const size_t start = FirstSound();
  constexpr size_t kWindow = kRate / 10;
  for (size_t window = 0; window < 110; ++window) {
    const std::vector<double> samples = Left(start + window * kWindow, kWindow);
    ASSERT_EQ(samples.size(), kWindow) << window;
    const double low = test_support::Goertzel(samples, 440, kRate);
    const double high = test_support::Goertzel(samples, 660, kRate);
    if (window < 10) {
      EXPECT_GT(low, 100 * high) << "window " << window;
    } else {
      EXPECT_GT(high, 100 * low) << "window " << window;
    }
  }
  // 2 pi 660 / 44100 x 12000 is the largest step of the 660 Hz sine.
  const std::vector<double> played = Left(start, 110 * kWindow);
  double largest = 0;
  for (size_t i = 1; i < played.size(); ++i)
    largest = std::max(largest, std::fabs(played[i] - played[i - 1]));
  EXPECT_LT(largest, 1200);
  runner.PressKey(platform::VK_RETURN);
  runner.RunFrames(kFrameMs, 2);
  EXPECT_FALSE(Sound().IsBusy("BGM1", 2));
}

// A fade to 0 % over 1000 ms: the gain of each frame is that of the volume at its start, in
// whole hundredths of a decibel, and the sound is silent from 1000 ms.
TEST_F(SoundScriptTest, AVolumeFadeFollowsTheAttenuationFrameByFrame) {
  Start("FadeScene",
        "motion Main() { SoundLoad(channel = \"BGM1\", sound = \"Hum.wav\");"
        " SoundPlay(to = \"BGM1\"); Wait(time = 200);"
        " SoundVolume(to = \"BGM1\", volume = 0%, time = 1000); Note(v = \"fade\"); }",
        {{"Hum.wav", Tones({{1000, 3000}})}});
  runner.RunFrames(kFrameMs, 70);
  ASSERT_EQ(runner.notes.size(), 1u);
  const int fadeStart = std::atoi(runner.notes[0].substr(5).c_str());
  constexpr size_t kFrame = kRate / 1000 * kFrameMs;
  const double full = Rms(Left(static_cast<size_t>(fadeStart - 100) * kRate / 1000, kFrame));
  ASSERT_GT(full, 8000);
  for (int t = 0; t < 1200; t += kFrameMs) {
    const double rms = Rms(Left(static_cast<size_t>(fadeStart + t) * kRate / 1000, kFrame));
    double expected = 0;
    if (t < 1000) {
      const int mB = static_cast<int>(2000 * std::log10(1.0f - static_cast<float>(t) / 1000.0f));
      expected = full * std::pow(10.0, mB / 2000.0);
    }
    EXPECT_NEAR(rms, expected, full * 0.005) << "frame at " << t << " ms";
  }
}

// WaitSound on channels that play nothing resumes at once; on a fade, in the slice in which the
// fade ends.
TEST_F(SoundScriptTest, WaitSoundResumesWhenTheChannelsAreIdle) {
  Start("WaitScene",
        "motion Main() { WaitSound(); Note(v = \"idle\");"
        " SoundLoad(channel = \"SE1\", sound = \"Click.wav\");"
        " SoundVolume(to = \"SE1\", volume = 0%, time = 300);"
        " WaitSound(to = \"SE1\", action = \"Volume\"); Note(v = \"faded\"); }",
        {{"Click.wav", Tones({{1000, 100}})}});
  runner.RunFrames(kFrameMs, 20);
  // The slice of each frame runs before the tick that steps the fade: the fade's last step comes
  // with the tick of the frame at 300 ms, and the wait sees it in the next slice.
  EXPECT_EQ(runner.notes, (CNotes{"idle@0", "faded@320"}));
}

// With sound disabled the commands compile to nothing and WaitSound resumes at once.
TEST_F(SoundScriptTest, DisabledSoundCompilesToNothing) {
  platform::SetSoundDeviceAvailable(false);
  Start("SilentScene",
        "motion Main() { SoundLoad(channel = \"BGM1\", sound = \"Hum.wav\");"
        " SoundPlay(to = \"BGM1\"); SoundVolume(to = \"BGM1\", volume = 0%, time = 300);"
        " WaitSound(to = \"BGM1\"); Note(v = \"on\"); }",
        {{"Hum.wav", Tones({{1000, 100}})}});
  runner.RunFrames(kFrameMs, 2);
  EXPECT_EQ(runner.notes, (CNotes{"on@0"}));
  platform::SetSoundDeviceAvailable(true);
  EXPECT_FALSE(Sound().HasChannel(kSoundGroupBGM, 1));
}

// A SoundLoad in a ready block is loaded ahead into a channel of its own, which takes the
// target's place when the block runs; run twice, each run hands over its own channel.
TEST_F(SoundScriptTest, AReadyBlockLoadsItsSoundAheadOncePerRun) {
  Start("ReadyScene",
        "motion Main() { for (int $i = 0; $i < 2; $i++) {"
        " ready(time = 100) { SoundLoad(channel = \"SE1\", sound = \"Long.wav\", buffer = "
        "\"Static\"); }"
        " Note(v = \"ready\"); WaitKey(); } }",
        {{"Long.wav", Tones({{1000, 2500}})}});
  runner.RunFrames(kFrameMs, 8);
  ASSERT_EQ(runner.notes.size(), 1u);
  CSoundChannel* first = Sound().GetChannel(kSoundGroupSE, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->GetSound().IsStreamed());
  runner.PressKey(platform::VK_RETURN);
  runner.RunFrames(kFrameMs, 8);
  ASSERT_EQ(runner.notes.size(), 2u);
  CSoundChannel* second = Sound().GetChannel(kSoundGroupSE, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->GetSound().IsLoaded());
}

}  // namespace
