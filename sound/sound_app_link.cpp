#include "sound/sound_app_link.h"

#include "app/sound_device_link.h"
#include "sound/sound_device.h"

namespace {

class CSoundLibraryLink final : public CSoundDeviceLink {
 public:
  int AcquireDevice() override { return CSoundDevice::Acquire().GetResult(); }
  void ReleaseDevice() override { CSoundDevice::Release(); }
  void CreateKeepAlive() override {
    CSoundDevice* device = CSoundDevice::Shared();
    if (device != nullptr && device->GetMixer() != nullptr) m_keepAlive.Create(*device->GetMixer());
  }
  void PlayKeepAlive() override { m_keepAlive.Play(); }
  void StopKeepAlive() override { m_keepAlive.Stop(); }
  void ReleaseKeepAlive() override { m_keepAlive.Release(); }
  bool GetMixerVolume(int kind, int& percent) override {
    return CMixerControl(kind).GetVolume(percent);
  }
  bool GetMixerMute(int kind, int& muted) override { return CMixerControl(kind).GetMute(muted); }

 private:
  CSoundKeepAlive m_keepAlive;
};

}  // namespace

void InstallSoundLibrary() {
  // Never destroyed: stopping the keep-alive voice at the process's end would wait for the
  // mixer's lock, which the device's thread may hold (or have left held) by then. A run releases
  // the voice itself when its application ends.
  static CSoundLibraryLink* const link = new CSoundLibraryLink;
  SetSoundDeviceLink(link);
}
