#include "app/sound_device_link.h"

#include <string>
#include <utility>

#include "platform/audio_device.h"

namespace {

// The device opens with the first use and closes with the last; a refusal answers 3, no
// device, as the sound library's holder does.
class CPlatformDeviceLink final : public CSoundDeviceLink {
 public:
  int AcquireDevice() override {
    if (m_uses++ == 0) {
      std::string error;
      m_result = platform::AudioDevice().Open(error) ? 0 : 3;
    }
    return m_result;
  }
  void ReleaseDevice() override {
    if (m_uses == 0) return;
    if (--m_uses == 0 && m_result == 0) platform::AudioDevice().Close();
  }
  void CreateKeepAlive() override {}
  void PlayKeepAlive() override {}
  void StopKeepAlive() override {}
  void ReleaseKeepAlive() override {}

 private:
  int m_uses = 0;
  int m_result = 3;
};

CPlatformDeviceLink g_platformLink;
CSoundDeviceLink* g_link = nullptr;

}  // namespace

CSoundDeviceLink& SoundDeviceLink() { return g_link != nullptr ? *g_link : g_platformLink; }

CSoundDeviceLink* SetSoundDeviceLink(CSoundDeviceLink* link) {
  std::swap(g_link, link);
  return link;
}
