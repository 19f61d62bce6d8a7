// A small program for the sound test of the process's end. It takes the sound library's link
// first and the headless device after, in the order the program velmora does, plays the
// keep-alive while a thread of its own mixes as a device's thread does, and ends with exit(0)
// in the middle of that, as a library's error handler ends a process.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/sound_device_link.h"
#include "platform/audio_mixer.h"
#include "platform/headless/headless_platform.h"
#include "sound/sound_app_link.h"
#include "sound/sound_device.h"

int main() {
  InstallSoundLibrary();
  platform::headless::InstallHeadless();
  CSoundDeviceUse use;
  SoundDeviceLink().CreateKeepAlive();
  SoundDeviceLink().PlayKeepAlive();
  std::thread([] {
    std::vector<int16_t> block(2 * platform::CAudioMixer::kBlockFrames);
    for (;;) platform::AudioMixer().Mix(block.data(), platform::CAudioMixer::kBlockFrames);
  }).detach();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::exit(0);
}
