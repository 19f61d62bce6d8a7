/*
 * Keeps one device pointer and one sound flag for the whole program behind free functions; the
 * pointer starts at a built-in device whose Open fails.
 */
#include "platform/audio_device.h"

namespace platform {
namespace {

class CNoAudioDevice final : public IAudioDevice {
 public:
  bool Open(std::string& error) override {
    error = "no sound backend is installed";
    return false;
  }
  void Close() override {}
  std::string DriverName() const override { return std::string(); }
};

CNoAudioDevice g_noDevice;
IAudioDevice* g_device = &g_noDevice;
bool g_soundDeviceAvailable = false;

}  // namespace

bool IsSilentAudioDriver(const std::string& driverName) {
  return driverName == "dummy" || driverName == "disk";
}

IAudioDevice& AudioDevice() { return *g_device; }

void InstallAudioDevice(IAudioDevice* device) {
  // Null selects the built-in device, so AudioDevice can dereference g_device unchecked; nothing
  // here deletes an installed device.
  g_device = device != nullptr ? device : &g_noDevice;
}

bool SoundDeviceAvailable() { return g_soundDeviceAvailable; }

void SetSoundDeviceAvailable(bool available) { g_soundDeviceAvailable = available; }

}  // namespace platform
