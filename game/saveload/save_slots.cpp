#include "game/saveload/save_slots.h"

#include <cstdio>

CFilePath GetSlotFileName(int index) {
  char name[32];
  if (index < kNumberedSlotCount) {
    std::snprintf(name, sizeof name, "UserData\\Play%04d.dat", index + 1);
  } else {
    std::snprintf(name, sizeof name, "UserData\\Quick%02d.dat", index - kNumberedSlotCount + 1);
  }
  return CFilePath(name);
}

std::string GetPanelName(int index) {
  char name[16];
  std::snprintf(name, sizeof name, "Panel%02d", index);
  return name;
}
