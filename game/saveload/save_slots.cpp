/*
 * Turns a slot index into its zero-padded panel name, so 7 gives "Panel07".
 */
#include "game/saveload/save_slots.h"

#include <cstdio>

std::string GetPanelName(int index) {
  char name[16];
  std::snprintf(name, sizeof name, "Panel%02d", index);
  return name;
}
