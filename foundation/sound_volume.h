#pragma once
// The volume scale of the sound output: a linear volume becomes an attenuation in hundredths of
// a decibel, the unit the sound buffers take.

// trunc(2000 x log10(volume)); -10000 (silence) for volumes at or below 2^-23. Volumes are not
// clamped: just above 2^-23 the answer goes below -10000 (down to -13847), above 1 it is
// positive; the callers clamp what they store.
int VolumeToAttenuation(float volume);
