/*
 * Hides and restores runs of 32-bit words by XOR with a key that changes after each word. Both
 * directions feed the plain word, not the stored one, to NextPackKey, so they pass through the
 * same key sequence. The two parameter sets live here behind one mutex and are handed out by copy.
 */
#include "foundation/pack_scramble.h"

#include <bit>
#include <mutex>

namespace {

// The shipped sets. They only have to agree with the writer in tools/pack_writer.
CPackScramble g_version4{0x5A3C96E1u, 0x13572468u, 0x9E3779B9u, 7, true, 0xA5};
CPackScramble g_version5{0xC0FFEE11u, 0x7F4A7C15u, 0x6C8E9CF5u, 11, false, 0x00};
std::mutex g_parametersMutex;

uint32_t LoadWord(const unsigned char* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
}

void StoreWord(unsigned char* bytes, uint32_t word) {
  bytes[0] = uint8_t(word);
  bytes[1] = uint8_t(word >> 8);
  bytes[2] = uint8_t(word >> 16);
  bytes[3] = uint8_t(word >> 24);
}

}  // namespace

// The copy is made under the lock, so a caller gets no half-replaced set; a copy taken earlier
// does not follow a later SetPackScramble.
CPackScramble GetPackScramble(int version) {
  std::lock_guard lock(g_parametersMutex);
  return version == 4 ? g_version4 : g_version5;
}

void SetPackScramble(int version, const CPackScramble& parameters) {
  std::lock_guard lock(g_parametersMutex);
  (version == 4 ? g_version4 : g_version5) = parameters;
}

uint32_t NextPackKey(uint32_t key, uint32_t plain, const CPackScramble& parameters) {
  const int count = int(parameters.rotation % 32);
  const uint32_t rotated =
      parameters.rotateLeft ? std::rotl(plain, count) : std::rotr(plain, count);
  // The step is XORed in before the addition, which wraps modulo 2^32: key 1, plain 1, step 0 and
  // a left rotation of 7 give 1 + 128 = 129.
  return key + (rotated ^ parameters.step);
}

void UnscrambleWords(unsigned char* bytes, unsigned byteCount, uint32_t key,
                     const CPackScramble& parameters) {
  for (unsigned at = 0; at + 4 <= byteCount; at += 4) {
    const uint32_t plain = LoadWord(bytes + at) ^ key;
    StoreWord(bytes + at, plain);
    key = NextPackKey(key, plain, parameters);
  }
}

void ScrambleWords(unsigned char* bytes, unsigned byteCount, uint32_t key,
                   const CPackScramble& parameters) {
  for (unsigned at = 0; at + 4 <= byteCount; at += 4) {
    const uint32_t plain = LoadWord(bytes + at);
    StoreWord(bytes + at, plain ^ key);
    key = NextPackKey(key, plain, parameters);
  }
}
