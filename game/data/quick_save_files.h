#pragma once
// The twenty rotating quick saves "UserData/Quick01.dat" .. "UserData/Quick20.dat": Quick01 is
// always the newest. A new quick save is written beside them first; only once it is whole does the
// oldest make room and every other move one number up, and a failure on the way puts every file
// back where it was. A rotation a kill interrupted is finished before any listing of the quick
// saves (the play screen's quick menu and quick load, the save and load screen's quick page), so
// each of them offers the newest save as Quick01. The quick menu and quick load offer only
// Quick01 .. Quick19.

#include "foundation/file_path.h"

class CPlayData;

inline constexpr int kQuickSaveCount = 20;
// The quick saves the quick menu and quick load look at.
inline constexpr int kQuickSavesOffered = 19;

// "UserData\QuickNN.dat" for a number 1..20.
CFilePath QuickSaveFile(int number);

// Why a quick save failed: the step (its report line), the errno or writer's code, the file.
// A play too large for a save has already said so (naming Quick01) and needs no other box.
struct CQuickSaveFailure {
  int line = 0;
  unsigned code = 0;
  CFilePath file;
  bool tooLarge = false;
};

// Writes the play as Quick01 and rotates the others, an interrupted rotation finished first: true,
// or false with the failure filled in, every earlier quick save still under its own name and no
// temporary left behind.
bool WriteQuickSave(CPlayData& play, CQuickSaveFailure& failure);

// Finishes a rotation that was interrupted (the process killed part-way): a whole new save left
// beside the others takes Quick01 with every save below the first free number moved one up, and
// the oldest save set aside goes back to Quick20 when the rotation had not begun, so the saves
// are in order and none is lost. Nothing when no rotation was interrupted.
void FinishQuickSaveRotation();

// The numbers of the existing quick saves among those offered, ascending, at most `limit`; an
// interrupted rotation is finished first.
int CollectQuickSaves(int limit, int* numbers);
