#pragma once
// The desktop's mixer as ALSA's default control device shows it: the speakers are its "Master"
// element and the wave output its "PCM" element (under PulseAudio or PipeWire the default device
// maps both onto the default sink's volume and mute).

#include "platform/audio_device.h"

namespace platform::sdl {

// Reads the element of that line kind from the default control device; false when ALSA has no
// default device (no sound card, no sound server), the element is missing or the read fails.
// ALSA's own error printing is kept quiet while it asks.
bool ReadAlsaMixerLine(int kind, MixerLineState& state);

}  // namespace platform::sdl
