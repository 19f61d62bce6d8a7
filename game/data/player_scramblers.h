#pragma once
// The byte scramblers of the game's binary player files, with their fixed values in one place for
// the readers, the writers and the tests. Each combines a byte with the low 8 bits of a 32-bit
// state by XOR, then advances the state from the byte's plain value, so the final state depends
// on every plain byte and serves as a check value. A pass answers its final state; unscrambling
// from the state scrambling started from restores the bytes.

#include <cstddef>
#include <cstdint>

// The already-read record ("Passage.dat"): the state is rebuilt from a copy shifted right (the
// bits of the mask) and a copy shifted left (the others), then takes in the plain byte less a
// constant.
inline constexpr uint32_t kPassageScrambleSeed = 0x51A7E3C9u;
inline constexpr int kPassageShiftRight = 11;
inline constexpr int kPassageShiftLeft = 21;
inline constexpr uint32_t kPassageMask = 0x001FFFFFu;
inline constexpr uint32_t kPassageConstant = 0x2F6B9D13u;
uint32_t ScramblePassageBytes(char* data, size_t size, uint32_t seed);
uint32_t UnscramblePassageBytes(char* data, size_t size, uint32_t seed);

// The save files ("Play%04d.dat", "Quick%02d.dat"): the state becomes the XOR of a copy shifted
// left and a copy shifted right, then takes in the plain byte less a constant. Each section is
// scrambled twice: from the seed, then from the state the first pass ended in, which the file
// keeps as the section's check value. Both sections open with the marker.
inline constexpr uint32_t kSaveScrambleSeed = 0x7D3A91C5u;
inline constexpr int kSaveShiftLeft = 5;
inline constexpr int kSaveShiftRight = 3;
inline constexpr uint32_t kSaveConstant = 0x1B873593u;
inline constexpr uint32_t kSaveSectionMarker = 0x4C505644u;
// One scrambling pass in place from the state; answers the state it ends in.
uint32_t ScrambleSavePass(char* data, size_t size, uint32_t state);
// Scrambles a section in place, both passes; answers its check value.
uint32_t ScrambleSaveSection(char* data, size_t size);
// Restores a section's plain bytes in place from its check value, both passes in one walk over
// the bytes; answers the state the first pass ends in over the restored bytes, which is the check
// value only when every plain byte is the one written.
uint32_t UnscrambleSaveSection(char* data, size_t size, uint32_t check);
