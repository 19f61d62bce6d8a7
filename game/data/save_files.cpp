/*
 * Turns slot indexes into paths numbered from one: slot 59 gives Play0060.dat, slot 60 gives
 * Quick01.dat.
 */
#include "game/data/save_files.h"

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
