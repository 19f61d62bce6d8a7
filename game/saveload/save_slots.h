#pragma once
// The slots of the save and load screen: 80 save files, the sixty numbered saves
// "UserData/Play0001.dat" .. "UserData/Play0060.dat" (slots 0-59) and the twenty quick saves
// "UserData/Quick01.dat" .. "UserData/Quick20.dat" (slots 60-79), shown on four pages of twenty
// panels named "Panel00" .. "Panel79". A slot keeps the summary of its file (section 1: the
// save time, the thumbnail, the scene title and variables), read when first needed.

#include <string>

#include "foundation/file_path.h"
#include "game/data/play_data.h"

inline constexpr int kSaveSlotCount = 80;
inline constexpr int kNumberedSlotCount = 60;
inline constexpr int kSlotsPerPage = 20;
inline constexpr int kSaveLoadPageCount = 4;
// The page of the quick saves (0-based).
inline constexpr int kQuickSavePage = 3;

// Slot types: a numbered save, a quick save.
inline constexpr int kSlotTypeNumbered = 0;
inline constexpr int kSlotTypeQuick = 1;

// The save file of a slot 0..79.
CFilePath GetSlotFileName(int index);
// "Panel%02d" with the slot.
std::string GetPanelName(int index);
// 0 for a numbered save, 1 for a quick save.
inline int GetSlotType(int index) {
  return index < kNumberedSlotCount ? kSlotTypeNumbered : kSlotTypeQuick;
}
inline bool IsSlotIndex(int index) { return index >= 0 && index < kSaveSlotCount; }

// One slot's summary: whether it has been read, and what was read (announcing nothing).
struct CSaveSlot {
  bool loaded = false;
  CPlayData data{false};
};
