#include "platform/picture_hash.h"

#include <cstddef>

namespace platform {

uint64_t HashPicture(const uint32_t* pixels, int width, int height) {
  uint64_t hash = 0xCBF29CE484222325ull;
  auto mix = [&hash](const unsigned char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      hash ^= bytes[i];
      hash *= 0x100000001B3ull;
    }
  };
  const int32_t size[2] = {width, height};
  mix(reinterpret_cast<const unsigned char*>(size), sizeof size);
  if (pixels != nullptr && width > 0 && height > 0) {
    mix(reinterpret_cast<const unsigned char*>(pixels), static_cast<size_t>(width) * height * 4);
  }
  return hash;
}

}  // namespace platform
