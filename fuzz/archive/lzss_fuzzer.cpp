// Feeds outside bytes to LzssDecode: the first two bytes give the original size, the rest is the
// stored stream. Whatever expands is compressed again and must come back unchanged.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t originalSize = size_t(data[0]) | size_t(data[1]) << 8;
  // Exact-size copies, so the sanitizer sees any access outside them.
  std::unique_ptr<unsigned char[]> stored(new unsigned char[size - 2]);
  if (size > 2) std::memcpy(stored.get(), data + 2, size - 2);
  std::unique_ptr<char[]> out(new char[originalSize]);
  if (LzssDecode(stored.get(), size - 2, out.get(), originalSize) != kLzssDone) return 0;

  const std::string again = LzssEncode(out.get(), originalSize);
  std::unique_ptr<char[]> back(new char[originalSize]);
  if (LzssDecode(reinterpret_cast<const unsigned char*>(again.data()), again.size(), back.get(),
                 originalSize) != kLzssDone ||
      std::memcmp(out.get(), back.get(), originalSize) != 0)
    std::abort();
  return 0;
}
