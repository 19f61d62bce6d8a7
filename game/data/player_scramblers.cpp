#include "game/data/player_scramblers.h"

namespace {

uint32_t AdvancePassage(uint32_t state, uint8_t plain) {
  state = ((state >> kPassageShiftRight) & kPassageMask) |
          ((state << kPassageShiftLeft) & ~kPassageMask);
  return state + plain - kPassageConstant;
}

uint32_t AdvanceSave(uint32_t state, uint8_t plain) {
  state = (state << kSaveShiftLeft) ^ (state >> kSaveShiftRight);
  return state + plain - kSaveConstant;
}

// One pass over the bytes in place; the state advances from the plain bytes (the input when
// scrambling, the output when unscrambling).
template <uint32_t (*Advance)(uint32_t, uint8_t), bool kScrambling>
uint32_t Pass(char* data, size_t size, uint32_t state) {
  for (size_t i = 0; i < size; ++i) {
    const uint8_t in = static_cast<uint8_t>(data[i]);
    const uint8_t out = in ^ static_cast<uint8_t>(state);
    data[i] = static_cast<char>(out);
    state = Advance(state, kScrambling ? in : out);
  }
  return state;
}

}  // namespace

uint32_t ScramblePassageBytes(char* data, size_t size, uint32_t seed) {
  return Pass<AdvancePassage, true>(data, size, seed);
}

uint32_t UnscramblePassageBytes(char* data, size_t size, uint32_t seed) {
  return Pass<AdvancePassage, false>(data, size, seed);
}

uint32_t ScrambleSaveBytes(char* data, size_t size, uint32_t seed) {
  return Pass<AdvanceSave, true>(data, size, seed);
}

uint32_t UnscrambleSaveBytes(char* data, size_t size, uint32_t seed) {
  return Pass<AdvanceSave, false>(data, size, seed);
}
