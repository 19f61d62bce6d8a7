#pragma once
// The save files of the player: 80 slots, the sixty numbered saves "UserData/Play0001.dat" ..
// "UserData/Play0060.dat" (slots 0-59) and the twenty quick saves "UserData/Quick01.dat" ..
// "UserData/Quick20.dat" (slots 60-79).

#include "foundation/file_path.h"

inline constexpr int kSaveSlotCount = 80;
inline constexpr int kNumberedSlotCount = 60;

// Slot types: a numbered save, a quick save.
inline constexpr int kSlotTypeNumbered = 0;
inline constexpr int kSlotTypeQuick = 1;

// The save file of a slot 0..79.
CFilePath GetSlotFileName(int index);
// 0 for a numbered save, 1 for a quick save.
inline int GetSlotType(int index) {
  return index < kNumberedSlotCount ? kSlotTypeNumbered : kSlotTypeQuick;
}
inline bool IsSlotIndex(int index) { return index >= 0 && index < kSaveSlotCount; }
