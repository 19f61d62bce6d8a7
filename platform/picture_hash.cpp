#include "platform/picture_hash.h"

#include <bit>
#include <cstddef>

namespace platform {

namespace {

// Odd factors: multiplying by one is one-to-one on 64-bit words.
constexpr uint64_t kWordFactor = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kLaneFactor = 0xD6E8FEB86659FD93ull;
constexpr uint64_t kMixFactors[2] = {0xFF51AFD7ED558CCDull, 0xC4CEB9FE1A85EC53ull};
constexpr uint64_t kLaneStarts[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull,
                                     0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};

// One word taken into a lane. Each of xor with the word's product, rotation and multiplication is
// one-to-one, so two words that differ leave the lane different, and so does every later step.
inline uint64_t TakeWord(uint64_t lane, uint64_t word) {
  return std::rotl(lane ^ (word * kWordFactor), 29) * kLaneFactor;
}

// Two neighbouring pixels as one word.
inline uint64_t WordAt(const uint32_t* pixels) {
  return uint64_t{pixels[0]} | (uint64_t{pixels[1]} << 32);
}

// Spreads every bit over the whole value, one-to-one.
inline uint64_t Avalanche(uint64_t value) {
  value ^= value >> 33;
  value *= kMixFactors[0];
  value ^= value >> 29;
  value *= kMixFactors[1];
  value ^= value >> 32;
  return value;
}

}  // namespace

uint64_t FingerprintPicture(const uint32_t* pixels, int width, int height) {
  uint64_t lanes[4] = {kLaneStarts[0], kLaneStarts[1], kLaneStarts[2], kLaneStarts[3]};
  if (pixels != nullptr && width > 0 && height > 0) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Eight pixels a step, a word into each lane; the words left over go to the lanes in turn,
    // and a last odd pixel goes in alone (the size, folded in below, tells it from a pair).
    const size_t whole = count / 8 * 8;
    size_t i = 0;
    for (; i < whole; i += 8) {
      lanes[0] = TakeWord(lanes[0], WordAt(pixels + i));
      lanes[1] = TakeWord(lanes[1], WordAt(pixels + i + 2));
      lanes[2] = TakeWord(lanes[2], WordAt(pixels + i + 4));
      lanes[3] = TakeWord(lanes[3], WordAt(pixels + i + 6));
    }
    for (int lane = 0; i + 2 <= count; i += 2, ++lane)
      lanes[lane] = TakeWord(lanes[lane], WordAt(pixels + i));
    if (i < count) lanes[3] = TakeWord(lanes[3], pixels[i]);
  }
  // Folding is one-to-one in each lane and in the size, given the others.
  uint64_t folded =
      (uint64_t{static_cast<uint32_t>(width)} | (uint64_t{static_cast<uint32_t>(height)} << 32)) *
      kWordFactor;
  for (const uint64_t lane : lanes) folded = (std::rotl(folded, 23) ^ lane) * kLaneFactor;
  return Avalanche(folded);
}

uint64_t HashPictureFnv1a(const uint32_t* pixels, int width, int height) {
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
