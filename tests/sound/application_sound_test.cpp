// The application's sound device and keep-alive over the sound library's link.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/application.h"
#include "app/sound_device_link.h"
#include "app/system_config.h"
#include "platform/audio_device.h"
#include "platform/audio_mixer.h"
#include "sound/sound_app_link.h"
#include "sound/sound_device.h"
#include "sound/static_buffer.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/patience.h"

namespace {

class ApplicationSoundTest : public testing::Test {
 protected:
  void SetUp() override {
    m_headless = &platform::headless::InstallHeadless();
    InstallSoundLibrary();
  }
  void TearDown() override {
    SystemConfig().ResetToDefaults();
    SetSoundDeviceLink(nullptr);
  }
  // Runs `body` inside a started application with the given noise-cut setting.
  void RunApplication(bool noiseCut, const std::function<void(CApplication&)>& body) {
    CSystemConfigValues values;
    SystemConfig().GetValues(values);
    values.isDiagnosis = false;
    values.isNoiseCut = noiseCut;
    SystemConfig().Assign(values);
    shell_test::CTestApp app;
    app.body = [&](shell_test::CTestApp&) {
      CApplication application;
      ASSERT_TRUE(application.Startup());
      application.SetupScreen();
      body(application);
      application.Shutdown();
    };
    app.Run();
  }
  platform::headless::CHeadlessPlatform* m_headless = nullptr;
};

// The application holds a use for its life; each buffer holds another.
TEST_F(ApplicationSoundTest, TheApplicationAndItsBuffersShareTheDevice) {
  RunApplication(false, [](CApplication&) {
    EXPECT_TRUE(platform::SoundDeviceAvailable());
    CSoundStaticBuffer first;
    CSoundStaticBuffer second;
    EXPECT_EQ(CSoundDevice::UseCount(), 3);
  });
  EXPECT_EQ(CSoundDevice::UseCount(), 0);
  EXPECT_FALSE(m_headless->audio.IsOpen());
}

// A device that cannot open turns sound off for the run.
TEST_F(ApplicationSoundTest, ARefusedDeviceDisablesSound) {
  m_headless->audio.RefuseOpen(true);
  RunApplication(true, [](CApplication&) {
    EXPECT_FALSE(platform::SoundDeviceAvailable());
    EXPECT_EQ(platform::AudioMixer().VoiceCount(), 0u);
  });
}

// With IsNoiseCut on at start a silent 22050 Hz stereo second loops; code 1001 stops and plays
// it. Off at start, nothing is made and 1001 plays nothing.
TEST_F(ApplicationSoundTest, TheKeepAliveFollowsTheNoiseCutSetting) {
  RunApplication(true, [this](CApplication&) {
    platform::CAudioMixer& mixer = platform::AudioMixer();
    ASSERT_EQ(mixer.VoiceCount(), 1u);
    EXPECT_EQ(mixer.PlayingVoiceCount(), 1u);
    SendConfigMessage(kConfigIsNoiseCut, 0);
    EXPECT_EQ(mixer.PlayingVoiceCount(), 0u);
    SendConfigMessage(kConfigIsNoiseCut, 1);
    EXPECT_EQ(mixer.PlayingVoiceCount(), 1u);
    m_headless->audio.StartCapture();
    m_headless->clock.AdvanceMilliseconds(2500);
    EXPECT_EQ(mixer.PlayingVoiceCount(), 1u);  // it loops
    EXPECT_EQ(m_headless->audio.Capture(), std::vector<int16_t>(2 * 110250, 0));
  });
  EXPECT_EQ(platform::AudioMixer().VoiceCount(), 0u);
  RunApplication(false, [](CApplication&) {
    SendConfigMessage(kConfigIsNoiseCut, 1);
    EXPECT_EQ(platform::AudioMixer().VoiceCount(), 0u);
  });
}

// A library may end the process with exit() from anywhere (Xlib's error handler does) while a
// device's thread mixes and the keep-alive plays: the end runs no teardown of the sound, which
// would stop voices of a mixer already gone or wait for the lock the mixing thread holds. The
// process ends at once with its code.
TEST_F(ApplicationSoundTest, AnExitWhileADeviceThreadMixesEndsAtOnce) {
  char* argv[] = {const_cast<char*>(VELMORA_SOUND_EXIT_PROGRAM), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, VELMORA_SOUND_EXIT_PROGRAM, nullptr, nullptr, argv, environ), 0);
  int status = 0;
  test_support::CPatience waiting(pid, std::chrono::seconds(30), false);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (!waiting.Lasts()) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      FAIL() << "the process did not end: " << waiting.Where();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
