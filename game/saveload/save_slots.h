#pragma once
// The slots of the save and load screen: the 80 save files shown on four pages of twenty panels
// named "Panel00" .. "Panel79", the quick saves on the last page. A slot keeps the summary of its
// file (section 1: the save time, the thumbnail, the scene title and variables), read when first
// needed.

#include <memory>
#include <string>

#include "game/data/play_data.h"
#include "game/data/save_files.h"

inline constexpr int kSlotsPerPage = 20;
inline constexpr int kSaveLoadPageCount = 4;
// The page of the quick saves (0-based).
inline constexpr int kQuickSavePage = 3;

// "Panel%02d" with the slot.
std::string GetPanelName(int index);

// One slot's summary: whether it has been read, whether that read failed (the summary is then a
// fresh play's), and what was read (announcing nothing). The summary is made when the slot's file
// is first read, so that empty slots cost no play data. A panel's picture takes the thumbnail of a
// summary read whole over, so a later panel of the slot reads the file again.
struct CSaveSlot {
  bool loaded = false;
  bool damaged = false;
  std::unique_ptr<CPlayData> data;
};
