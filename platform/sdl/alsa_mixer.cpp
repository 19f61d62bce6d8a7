/*
 * Reads one mixer line by opening ALSA's mixer, looking up the simple element for that line, and
 * taking the volume and switch of its front left channel. Every call opens and closes a mixer of
 * its own, so no handle or cached value lasts between calls. The caller's state is written once,
 * at the end, so a failed read leaves it untouched.
 */
#include "platform/sdl/alsa_mixer.h"

#include <alsa/asoundlib.h>

#include <memory>

namespace platform::sdl {
namespace {

// ALSA prints every failure of its configuration to stderr; a machine without a card is no
// fault of the program's, so the reader asks with the printing off.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// The handler is global to ALSA, and null brings back ALSA's own printing. A copy's destructor
// would turn the printing on again too early, hence no copying.
struct CQuietAlsa {
  CQuietAlsa() { snd_lib_error_set_handler(&QuietAlsaErrors); }
  ~CQuietAlsa() { snd_lib_error_set_handler(nullptr); }
  CQuietAlsa(const CQuietAlsa&) = delete;
  CQuietAlsa& operator=(const CQuietAlsa&) = delete;
};

struct CMixerCloser {
  void operator()(snd_mixer_t* mixer) const { snd_mixer_close(mixer); }
};

const char* ElementOfLine(int kind) {
  switch (kind) {
    case kMixerSpeakers: return "Master";
    case kMixerWaveOut: return "PCM";
    default: return nullptr;
  }
}

}  // namespace

bool ReadAlsaMixerLine(int kind, MixerLineState& state) {
  const char* element = ElementOfLine(kind);
  if (element == nullptr) return false;
  // Declared before the mixer's owner and so destroyed after it: closing the mixer is still quiet.
  const CQuietAlsa quiet;
  snd_mixer_t* opened = nullptr;
  if (snd_mixer_open(&opened, 0) < 0) return false;
  const std::unique_ptr<snd_mixer_t, CMixerCloser> mixer(opened);
  if (snd_mixer_attach(opened, "default") < 0 ||
      snd_mixer_selem_register(opened, nullptr, nullptr) < 0 || snd_mixer_load(opened) < 0) {
    return false;
  }
  snd_mixer_selem_id_t* id = nullptr;
  // The id lies on this function's stack, so it needs no free and must not outlive the call.
  snd_mixer_selem_id_alloca(&id);
  snd_mixer_selem_id_set_index(id, 0);
  snd_mixer_selem_id_set_name(id, element);
  snd_mixer_elem_t* line = snd_mixer_find_selem(opened, id);
  if (line == nullptr) return false;

  MixerLineState read;
  long minimum = 0;
  long maximum = 0;
  long value = 0;
  if (snd_mixer_selem_has_playback_volume(line) != 0 &&
      snd_mixer_selem_get_playback_volume_range(line, &minimum, &maximum) == 0 &&
      snd_mixer_selem_get_playback_volume(line, SND_MIXER_SCHN_FRONT_LEFT, &value) == 0 &&
      minimum <= value && value <= maximum) {
    // The range moved to start at 0, so a range below zero reads as well.
    read.hasVolume = true;
    read.minimum = 0;
    // For example, a range of -10239 to 0 with the value -2000 gives a maximum of 10239 and a
    // volume of 8239.
    read.maximum = static_cast<uint32_t>(maximum - minimum);
    read.volume = static_cast<uint32_t>(value - minimum);
  }
  int on = 1;
  if (snd_mixer_selem_has_playback_switch(line) != 0 &&
      snd_mixer_selem_get_playback_switch(line, SND_MIXER_SCHN_FRONT_LEFT, &on) == 0) {
    read.hasSwitch = true;
    read.switchOn = on != 0;
  }
  // One of the two readings is enough; the has flags tell the caller which fields count.
  if (!read.hasVolume && !read.hasSwitch) return false;
  state = read;
  return true;
}

}  // namespace platform::sdl
