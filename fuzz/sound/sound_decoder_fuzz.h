#pragma once
// Drives one of the sound decoders over arbitrary bytes written to a scratch file: open, read
// everything in uneven pieces, seek about and read again. A decoder that opens must never
// deliver more than its data size.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "fuzz/scratch_folder.h"
#include "sound/sound_decoder.h"

namespace fuzz_support {

template <typename Decoder>
void FuzzSoundDecoder(const char* name, const std::uint8_t* data, std::size_t size) {
  static CScratchFolder folder("sound-fuzz");
  {
    std::ofstream out(folder.Path() + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Decoder decoder;
  if (decoder.Open(CFilePath(name)) != 0) return;
  std::vector<std::uint8_t> piece(4099);
  std::uint64_t total = 0;
  for (;;) {
    const unsigned read = decoder.Read(piece.data(), static_cast<unsigned>(piece.size()));
    total += read;
    if (read == 0) break;
  }
  if (total > decoder.GetDataSize()) abort();
  for (std::int64_t position :
       {std::int64_t{0}, static_cast<std::int64_t>(decoder.GetDataSize() / 2),
        static_cast<std::int64_t>(decoder.GetDataSize())}) {
    decoder.Seek(position);
    decoder.Read(piece.data(), 1000);
  }
  decoder.Rewind();
  decoder.Read(piece.data(), 64);
}

}  // namespace fuzz_support
