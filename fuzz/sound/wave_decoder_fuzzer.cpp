// Feeds arbitrary bytes to the WAVE decoder.

#include "fuzz/sound/sound_decoder_fuzz.h"
#include "sound/wave_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::FuzzSoundDecoder<CSoundWaveDecoder>("in.wav", data, size);
  return 0;
}
