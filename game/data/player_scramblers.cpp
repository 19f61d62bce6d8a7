#include "game/data/player_scramblers.h"

namespace {

// The state's own step before it takes in a plain byte: for the already-read record a rotation
// right by kPassageShiftRight bits (the shifted copies fill the mask's bits and the others).
uint32_t MixPassage(uint32_t state) {
  return ((state >> kPassageShiftRight) & kPassageMask) |
         ((state << kPassageShiftLeft) & ~kPassageMask);
}

uint32_t MixSave(uint32_t state) { return (state << kSaveShiftLeft) ^ (state >> kSaveShiftRight); }

// The value as it is, worked out where it stands: the compiler may not fold it into the
// instruction that uses it. Each state depends on the one before, so a pass runs at the speed of
// that chain of steps; the plain byte less the constant is worked out beside the chain, which
// keeps each step to the mix and one addition (folded, the addition of three terms costs a cycle
// more a byte).
inline uint32_t Beside(uint32_t value) {
#if defined(__GNUC__)
  asm("" : "+r"(value));
#endif
  return value;
}

// One scrambling pass in place: the state advances from the plain bytes, the input.
template <uint32_t (*Mix)(uint32_t), uint32_t kConstant>
uint32_t ScramblePass(char* data, size_t size, uint32_t state) {
  auto* bytes = reinterpret_cast<unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    const uint32_t taken = Beside(bytes[i] - kConstant);
    bytes[i] = static_cast<unsigned char>(bytes[i] ^ state);
    state = Mix(state) + taken;
  }
  return state;
}

// One unscrambling pass in place: the state advances from the plain bytes, the output.
template <uint32_t (*Mix)(uint32_t), uint32_t kConstant>
uint32_t UnscramblePass(char* data, size_t size, uint32_t state) {
  auto* bytes = reinterpret_cast<unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    const uint32_t plain = (bytes[i] ^ state) & 0xFFu;
    bytes[i] = static_cast<unsigned char>(plain);
    state = Mix(state) - kConstant + plain;
  }
  return state;
}

}  // namespace

uint32_t ScramblePassageBytes(char* data, size_t size, uint32_t seed) {
  return ScramblePass<MixPassage, kPassageConstant>(data, size, seed);
}

uint32_t UnscramblePassageBytes(char* data, size_t size, uint32_t seed) {
  return UnscramblePass<MixPassage, kPassageConstant>(data, size, seed);
}

uint32_t ScrambleSavePass(char* data, size_t size, uint32_t state) {
  return ScramblePass<MixSave, kSaveConstant>(data, size, state);
}

uint32_t ScrambleSaveSection(char* data, size_t size) {
  const uint32_t check = ScrambleSavePass(data, size, kSaveScrambleSeed);
  ScrambleSavePass(data, size, check);
  return check;
}

uint32_t UnscrambleSaveSection(char* data, size_t size, uint32_t check) {
  // The outer pass (from the check value) hands each byte it restores straight to the inner one
  // (from the seed): the two chains of states are independent, so the processor runs them side
  // by side and the section costs about one pass.
  auto* bytes = reinterpret_cast<unsigned char*>(data);
  uint32_t outer = check;
  uint32_t inner = kSaveScrambleSeed;
  for (size_t i = 0; i < size; ++i) {
    const uint32_t middle = (bytes[i] ^ outer) & 0xFFu;
    const uint32_t plain = (middle ^ inner) & 0xFFu;
    bytes[i] = static_cast<unsigned char>(plain);
    outer = MixSave(outer) - kSaveConstant + middle;
    inner = MixSave(inner) - kSaveConstant + plain;
  }
  return inner;
}
