/*
 * Connects SDL's sound output and renderer details to the program's device interfaces. Once Open
 * has started the subsystem and unpaused the device, SDL calls MixCallback from its own audio
 * thread whenever it needs a block, so the mixer runs beside the main thread until Close.
 */
#include "platform/sdl/sdl_devices.h"

#include <SDL.h>

#include "platform/audio_device.h"
#include "platform/audio_mixer.h"
#include "platform/platform.h"
#include "platform/sdl/alsa_mixer.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/video_driver.h"

namespace platform::sdl {
namespace {

// The sound output through SDL's audio subsystem, which starts with the first Open. SDL's
// callback asks the mixer for each block (SDL converts when the hardware wants another format).
void MixCallback(void*, Uint8* stream, int bytes) {
  // A frame is two 16-bit samples, 4 bytes: a block of 4096 bytes asks the mixer for 1024 frames.
  AudioMixer().Mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 4);
}

class CSdlAudioDevice final : public IAudioDevice {
 public:
  bool StartAudio(std::string& error) override {
    // SDL counts the starts of a subsystem, so asking first keeps repeated calls from raising the
    // count.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
      return false;
    }
    return true;
  }
  bool Open(std::string& error) override {
    if (m_device != 0) return true;
    if (!StartAudio(error)) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = &MixCallback;
    SDL_AudioSpec obtained{};
    // The null name picks the default output. The last 0 allows no departure from the wanted
    // format, which the division by 4 in MixCallback relies on. SDL answers 0 on failure, so 0 in
    // m_device also means closed.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_device == 0) {
      error = SDL_GetError();
      return false;
    }
    // SDL opens a device paused; without this the callback would never run.
    SDL_PauseAudioDevice(m_device, 0);
    return true;
  }
  void Close() override {
    if (m_device != 0) SDL_CloseAudioDevice(m_device);
    // Back to 0, so a second Close does nothing and a later Open opens the device anew.
    m_device = 0;
  }
  std::string DriverName() const override {
    const char* name = SDL_GetCurrentAudioDriver();
    return name != nullptr ? name : "";
  }
  bool ReadMixerLine(int kind, MixerLineState& state) override {
    return ReadAlsaMixerLine(kind, state);
  }

 private:
  SDL_AudioDeviceID m_device = 0;
};

CSdlAudioDevice g_audio;

VideoDriverInfo QuerySdlVideoDriver() {
  VideoDriverInfo info;
  if (const char* driver = SDL_GetCurrentVideoDriver()) info.driver = driver;
  SDL_RendererInfo renderer{};
  SDL_Renderer* own = RendererOf(Windows().MainWindow());
  // Without a renderer the answer still carries the driver's name, and the renderer fields keep
  // their defaults.
  if (own != nullptr && SDL_GetRendererInfo(own, &renderer) == 0) {
    info.renderer = renderer.name != nullptr ? renderer.name : "";
    info.accelerated = (renderer.flags & SDL_RENDERER_ACCELERATED) != 0;
  }
  return info;
}

}  // namespace

void InstallSdlDevices() {
  InstallAudioDevice(&g_audio);
  InstallVideoDriverQuery(&QuerySdlVideoDriver);
}

void ShutdownSdlDevices() {
  // Closing comes first, so the callback has stopped before the device is withdrawn.
  g_audio.Close();
  InstallAudioDevice(nullptr);
  InstallVideoDriverQuery(nullptr);
}

}  // namespace platform::sdl
