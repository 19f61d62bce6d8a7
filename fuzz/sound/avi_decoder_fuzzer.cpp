// Feeds arbitrary bytes to the AVI audio decoder.

#include "fuzz/sound/sound_decoder_fuzz.h"
#include "sound/avi_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::FuzzSoundDecoder<CSoundAviDecoder>("in.avi", data, size);
  return 0;
}
