// Feeds arbitrary bytes to the Ogg Vorbis decoder: its own look at the last page, then
// vorbisfile's reading of the stream.

#include "fuzz/sound/sound_decoder_fuzz.h"
#include "sound/ogg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  fuzz_support::FuzzSoundDecoder<CSoundOggDecoder>("in.ogg", data, size);
  return 0;
}
